// CModulePlayer: the voice that plays one 4-channel, 31-sample tracker module,
// and the read-only tables it plays from.
//
// Everything here runs on the mixing thread under the mixing lock, once per
// output frame; PlayModule of the sound system starts a player under the same
// lock. Nothing is allocated and no floating point is used while playing.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"
#include "sound/SoundVoice.h"

class CModuleData;

// Periods 0 .. MODULE_PERIOD_LIMIT index the note-index and step tables.
constexpr int MODULE_PERIOD_LIMIT = 1713;
constexpr int MODULE_NOTES = 84;
constexpr int MODULE_FINETUNES = 16;
constexpr int MODULE_CHANNELS = 4;
constexpr int MODULE_SAMPLES = 32; // sample 0 is always absent
constexpr int MODULE_HEADER_SIZE = 1084;
constexpr int MODULE_PATTERN_SIZE = 1024;

// Period of note n at finetune row r (the finetune byte selects the row).
int GetModulePeriod(int row, int note);
// The note 0..83 whose row-0 period is nearest to the period 0..1713.
int GetModuleNoteIndex(int period);
// Step (16.16 bytes per output frame) of a period 0..1713 at 11025, 22050 or
// 44100 Hz; null for any other rate.
const DWORD* GetModuleStepTable(DWORD rate);
// Where the sample data of a module begins: after the header and every
// pattern the first songLength entries of its order table name.
uint64_t GetModuleSampleStart(const BYTE* bytes, int songLength);
// Entry 0..31 of the vibrato sine.
int GetModuleVibrato(int index);

class CModulePlayer : public CSoundVoice
{
  public:
    CModulePlayer();
    ~CModulePlayer() override;

    // Volume of the whole player; the channels follow it.
    void SetVolume(DWORD volume) override;
    // Here the channel separation 0..255, turned into the four channel pans.
    void SetPan(DWORD separation) override;

    // Prepares the player for the module (the steps of PlayModule that read
    // the module and reset the sequencer). False when the module cannot be
    // played. The caller holds the mixing lock.
    bool Begin(const CModuleData* module, const DWORD* stepTable, DWORD rate);

    // Output frames one by one: each advances the sequencer and adds the four
    // channels' contributions to the music accumulators, left (or mono) and
    // right (null for mono output). Stops early when the song ends.
    void MixFrames(int* left, int* right, DWORD frames);

    // The module this player plays (or played last).
    const CModuleData* GetModuleData() const { return m_module; }

    // Where the sequencer stands, for tools and tests.
    int GetOrder() const { return m_order; }
    int GetRow() const { return m_row; }
    int GetSpeed() const { return m_speed; }
    int GetTickRate() const { return m_tickRate; }
    DWORD GetSamplesPerTick() const { return m_samplesPerTick; }
    // Rows read since Begin, and the order position and row of the latest one.
    DWORD GetRowsRead() const { return m_rowsRead; }
    int GetLastOrder() const { return m_lastOrder; }
    int GetLastRow() const { return m_lastRow; }

    struct Channel
    {
        int noteIndex;
        int period;
        int sample;
        DWORD step;        // 16.16 bytes per output frame
        uint64_t position; // 16.16 bytes
        int volume;
        int effectiveVolume;
        int pan;
        int effect, param, x, y;
        int volumeSlide;
        int slidePeriod;
        int portaTarget, portaSpeed;
        int arpeggioCounter;
        DWORD arpeggioSteps[3];
        int vibratoPosition, vibratoSpeed, vibratoDepth;
        int cutCounter;
        int delayCounter; // -2 = inactive
        int delayedPeriod;
        uint64_t offsetMemory; // 16.16 bytes
        int loopState;
        int loopRow;
    };
    const Channel& GetChannel(int index) const { return m_channels[index]; }

  private:
    struct SampleInfo
    {
        uint64_t length;     // 16.16 bytes
        uint64_t loopStart;  // 16.16 bytes
        uint64_t loopLength; // 16.16 bytes, 0 = no loop
        int volume;
        int finetune;
        const signed char* data;
    };

    bool StepFrame();
    void UpdateSamplesPerTick();
    void MixChannels(int* left, int* right, DWORD frames);
    void ReadRow();
    void Advance();
    void TickEffects(Channel& channel);
    void RowEffect(Channel& channel, int cellPeriod);
    // The row effects, one per effect number, and E's sub-effects.
    typedef void (CModulePlayer::*RowEffectFn)(Channel& channel, int cellPeriod);
    static const RowEffectFn s_rowEffects[16];
    static const RowEffectFn s_extendedEffects[16];
    void RowNothing(Channel& channel, int cellPeriod);
    void RowArpeggio(Channel& channel, int cellPeriod);
    void RowSlide(Channel& channel, int cellPeriod);
    void RowPortamento(Channel& channel, int cellPeriod);
    void RowVibrato(Channel& channel, int cellPeriod);
    void RowVolumeSlide(Channel& channel, int cellPeriod);
    void RowSampleOffset(Channel& channel, int cellPeriod);
    void RowPositionJump(Channel& channel, int cellPeriod);
    void RowSetVolume(Channel& channel, int cellPeriod);
    void RowPatternBreak(Channel& channel, int cellPeriod);
    void RowExtended(Channel& channel, int cellPeriod);
    void RowPatternLoop(Channel& channel, int cellPeriod);
    void RowFineVolumeUp(Channel& channel, int cellPeriod);
    void RowFineVolumeDown(Channel& channel, int cellPeriod);
    void RowNoteCut(Channel& channel, int cellPeriod);
    void RowNoteDelay(Channel& channel, int cellPeriod);
    void RowPatternDelay(Channel& channel, int cellPeriod);
    void RowSpeed(Channel& channel, int cellPeriod);
    void VolumeSlide(Channel& channel);
    void TonePortamento(Channel& channel);
    void Vibrato(Channel& channel);
    void UpdateChannelVolume(Channel& channel);
    DWORD StepOf(int period) const;

    const CModuleData* m_module = nullptr;
    const BYTE* m_bytes = nullptr;
    DWORD m_size = 0;
    const BYTE* m_patterns = nullptr;
    const DWORD* m_stepTable = nullptr;
    DWORD m_rate = 0;

    int m_songLength = 0;
    int m_order = 0;
    int m_pattern = 0;
    int m_row = 0;
    int m_restart = 0;
    bool m_songEnded = false;

    int m_speed = 6;
    int m_tick = 6;
    DWORD m_samplesPerTick = 0;
    DWORD m_frameCounter = 0;
    int m_tickRate = 50;

    int m_jumpOrder = -1; // -1 = no pending jump
    int m_jumpRow = 0;
    int m_patternDelay = 0;

    DWORD m_rowsRead = 0;
    int m_lastOrder = 0;
    int m_lastRow = 0;

    SampleInfo m_samples[MODULE_SAMPLES];
    Channel m_channels[MODULE_CHANNELS];
};
