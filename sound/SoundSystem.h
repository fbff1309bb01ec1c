// CSoundSystem: the program's audio output. A fixed pool of module players and
// sample voices, mixed by the mixing thread into a ring of three wave-out
// buffers, under two master volumes (sound effects and music).
//
// The game thread starts and stops sounds; the mixing thread mixes. Both take
// the one mixing lock. The program owns exactly one sound system, reached
// through GetSoundSystem and the functions at the end of this header.
#pragma once

#include <atomic>

#include "platform/wintypes.h"
#include "sound/ModulePlayer.h"
#include "sound/SoundVoice.h"

class CSampleData;
class CModuleData;

// The sound configuration record filled by the entry point.
struct SoundConfig
{
    DWORD rate;          // output rate in Hz; 0 = no sound at all
    DWORD bits;          // 8 or 16; 0 = try 16 bits, then 8
    DWORD channels;      // stereo output only when exactly 1
    DWORD modulePlayers; // limited to 1..3
    DWORD sampleVoices;  // limited to 8..64
};

constexpr int SOUND_MAX_MODULE_PLAYERS = 3;
constexpr int SOUND_MIN_SAMPLE_VOICES = 8;
constexpr int SOUND_MAX_SAMPLE_VOICES = 64;
constexpr int SOUND_BUFFER_COUNT = 3;

class CSoundSystem
{
  public:
    CSoundSystem();
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Opens the wave-out device and starts the mixing thread. A rate other
    // than 11025, 22050 or 44100 is played at 22050. False when already open
    // or when no device accepts the format.
    bool Open(DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices);
    // Sets up the pools, the tables and the mixing memory exactly as Open does,
    // but without a device or a mixing thread: the caller mixes with
    // MixBuffer. Used by the render tools and by tests.
    bool OpenWithoutDevice(DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices);
    // Always true; stops the thread and closes the device when open.
    bool Close();
    // Pauses the device; the mixing thread holds still between two buffers.
    void Pause();
    void Resume();
    // True from a Pause of the open system until the next Resume or Close.
    bool IsPaused() const { return m_paused; }

    // Starts a voice for the sample; the voice handle, or -1 when closed or
    // paused, when the sample has no data, when no voice is free or when the
    // sample's instance limit is reached.
    // With handle, the handle is also stored there under the mixing lock,
    // before the voice can end (and its callback clear it again).
    int PlaySample(const CSampleData* sample, SoundEndCallback callback, void* user,
                   std::atomic<int>* handle = nullptr);
    // Starts a module player; handle 0 .. players - 1, or -1.
    int PlayModule(const CModuleData* module);

    void StopAllSamples();
    void StopAllModules();
    // Stops every voice that plays the given sample or module data (called
    // before the data is destroyed).
    void StopVoicesOf(const void* data);

    void SetSampleMasterVolume(DWORD volume);
    void SetMusicMasterVolume(DWORD volume);
    DWORD GetSampleMasterVolume() const { return m_sampleMaster; }
    DWORD GetMusicMasterVolume() const { return m_musicMaster; }

    // The voice of a handle (module players first, then sample voices), or
    // null for a handle outside both ranges.
    CSoundVoice* GetVoice(int handle);

    // Mixes whole output frames into the buffer (bytes / bytes per frame of
    // them) under the mixing lock.
    void MixBuffer(void* buffer, DWORD bytes);

    bool IsOpen() const { return m_open; }
    DWORD GetRate() const { return m_rate; }
    bool IsStereo() const { return m_stereo; }
    bool Is16Bit() const { return m_16bit; }
    DWORD GetBytesPerFrame() const { return m_bytesPerFrame; }
    DWORD GetBufferSize() const { return m_bufferSize; }
    int GetModulePlayerCount() const { return m_playerCount; }
    int GetSampleVoiceCount() const { return m_voiceCount; }
    CModulePlayer* GetModulePlayer(int index);
    CSampleVoice* GetSampleVoice(int index);

    // How long the output must be silent or paused before the device is
    // closed (3000 ms; tests shorten it).
    static void SetQuietCloseDelay(DWORD milliseconds);

    // The buffer size in bytes for a rate and frame size: about 45 ms, a
    // multiple of 8.
    static DWORD ComputeBufferSize(DWORD rate, DWORD bytesPerFrame);

    struct Device; // the wave-out device, the mixing thread and the lock

  private:
    bool OpenOn(bool withoutDevice, DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices);
    bool Setup(DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices);
    void FreePools();
    void MixLocked(BYTE* buffer, DWORD bytes);
    void MixVoice(CSampleVoice& voice, DWORD frames);
    // A voice stopped while it was heard goes on for a few milliseconds,
    // fading to nothing, so that the wave is not cut in one sample. These
    // render that fade into the tail ring; the caller holds the lock.
    void TakeTails();
    void TakeTail(CSampleVoice& voice);
    void TakeTail(CModulePlayer& player);
    void AddTail(int* ring, const int* scratch);
    void MixTails(int* musicLeft, int* musicRight, int* sampleLeft, int* sampleRight, DWORD frames);
    // Whether any module player or sample voice plays. The caller holds the lock.
    bool AnyVoicePlaying() const;
    void Lock();
    void Unlock();
    // Sets a master volume and gives its voices their new effective volumes.
    template <typename TVoice>
    void SetMaster(DWORD& master, DWORD volume, TVoice* voices, int count);

    Device* m_device = nullptr;
    bool m_open = false;
    std::atomic<bool> m_paused{false};
    DWORD m_rate = 0;
    bool m_stereo = false;
    bool m_16bit = false;
    DWORD m_bytesPerFrame = 0;
    int m_playerCount = 0;
    CModulePlayer* m_players = nullptr;
    int m_voiceCount = 0;
    CSampleVoice* m_voices = nullptr;
    const DWORD* m_stepTable = nullptr;
    BYTE* m_mixingBlock = nullptr;
    DWORD m_bufferSize = 0;
    DWORD m_totalSize = 0;
    DWORD m_musicMaster = 64;
    DWORD m_sampleMaster = 64;
    // Accumulators of one chunk of frames: music left/right, effects
    // left/right.
    int* m_mixLeft = nullptr;
    int* m_mixRight = nullptr;
    int* m_sampleLeft = nullptr;
    int* m_sampleRight = nullptr;
    // The fades of stopped voices still to be heard: rings of music and
    // effect accumulator values (left, right), from the next frame mixed on.
    int* m_tails = nullptr;
    int* m_tailScratch = nullptr;
    DWORD m_tailFrames = 0; // length of one fade
    DWORD m_tailRead = 0;
    DWORD m_tailPending = 0; // frames until every ring is zero again

    friend struct Device;
};

// The program's one sound system.
CSoundSystem* GetSoundSystem();
// Opens the program's sound output from the configuration. Succeeds at once
// without sound when the rate is 0; bits 0 tries 16 bits first, then 8.
bool OpenSound(const SoundConfig& config);
// Both master volumes to 0, then Close.
void CloseSound();
// Pauses nest: the output plays again at the ResumeSound that answers the
// first PauseSound still open. A ResumeSound with none open is harmless.
void PauseSound();
void ResumeSound();
// Whether the sound output is paused: from PauseSound until its ResumeSound,
// CloseSound or the next OpenSound. Running without sound (rate 0) there is
// no output, and the answer follows those calls alone.
bool IsSoundPaused();
// Master volumes 0..64 (values outside are limited).
void SetSoundVolume(int volume);
void SetMusicVolume(int volume);
int GetSoundVolume();
int GetMusicVolume();
