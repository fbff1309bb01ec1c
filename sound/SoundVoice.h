// CSoundVoice: one voice of the sound system's pool, and CSampleVoice, the
// voice that plays one sound effect.
//
// Voices are set up and mixed under the mixing lock. Stop and IsPlaying may be
// called from the game thread without the lock: the paused and stopped flags
// are single words read and written whole.
#pragma once

#include <atomic>

#include "platform/wintypes.h"

// Called once when a started voice stops, with the user value given to Start.
// For sample voices that end by themselves it runs on the mixing thread.
typedef void (*SoundEndCallback)(void* user);

class CSoundVoice
{
  public:
    CSoundVoice();
    virtual ~CSoundVoice();
    CSoundVoice(const CSoundVoice&) = delete;
    CSoundVoice& operator=(const CSoundVoice&) = delete;

    // volume = min(v, 64), then the effective volume = volume x master / 64.
    virtual void SetVolume(DWORD volume);
    // pan = min(p, 255); 128 is the centre.
    virtual void SetPan(DWORD pan);

    // Playback frequency in Hz; the mixer recomputes the step before it next
    // mixes this voice.
    void SetFrequency(DWORD frequency);
    // Pitch 0..255, 128 = the base frequency.
    void SetPitch(DWORD pitch);
    // Clears stopped and paused; the callback runs when the voice stops.
    void Start(SoundEndCallback callback, void* user);
    // Sets stopped, clears paused, and runs the end callback of the latest
    // Start (once: a voice that is already stopped calls nothing).
    void Stop();
    bool IsPlaying() const;
    // A voice is free when it is stopped and not paused.
    bool IsFree() const;

    // Binds the voice to the master volume that governs it (0..64).
    void SetMaster(const DWORD* master) { m_master = master; }

    DWORD GetVolume() const { return m_volume; }
    DWORD GetEffectiveVolume() const { return m_effectiveVolume; }
    DWORD GetPan() const { return m_pan; }
    DWORD GetPitch() const { return m_pitch; }
    DWORD GetFrequency() const { return m_frequency; }
    DWORD GetBaseFrequency() const { return m_baseFrequency; }
    bool GetLoop() const { return m_loop; }

  protected:
    SoundEndCallback m_callback = nullptr;
    void* m_user = nullptr;
    const DWORD* m_master = nullptr;
    DWORD m_volume = 64;
    DWORD m_effectiveVolume = 64;
    DWORD m_pan = 128;
    bool m_loop = false;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopped{true};
    DWORD m_baseFrequency = 0;
    DWORD m_frequency = 0;
    bool m_frequencyChanged = false;
    DWORD m_pitch = 128;
    // Mixer state, under the mixing lock: the voice was heard in the last
    // frame mixed, so a stop that has not been faded out yet is pending.
    bool m_live = false;

    friend class CSoundSystem;
};

class CSampleData;

class CSampleVoice : public CSoundVoice
{
  public:
    CSampleVoice();
    ~CSampleVoice() override;

    // The sample data this voice plays (or played last), for instance counts.
    const CSampleData* GetSampleData() const { return m_sample; }

  protected:
    const CSampleData* m_sample = nullptr;
    const BYTE* m_data = nullptr;
    DWORD m_step = 0;     // 24.8 samples per output frame
    DWORD m_position = 0; // 24.8 samples
    DWORD m_length = 0;   // samples x 256
    bool m_8bit = false;

    friend class CSoundSystem;
};
