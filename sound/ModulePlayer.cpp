#include "sound/ModulePlayer.h"

#include <cmath>
#include <cstring>

#include "sound/Module.h"

namespace
{
// Periods of row 0 (finetune 0), notes 0..83. Notes 12..47 are the classic
// three octaves.
const int kBasePeriods[MODULE_NOTES] = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907, 856, 808, 762, 720, 678,
    640,  604,  570,  538,  508,  480,  453,  428,  404,  381,  360, 339, 320, 302, 285, 269, 254,
    240,  226,  214,  202,  190,  180,  170,  160,  151,  143,  135, 127, 120, 113, 107, 101, 95,
    90,   85,   80,   76,   71,   67,   64,   60,   57,   53,   50,  47,  45,  42,  40,  37,  35,
    33,   31,   30,   28,   26,   25,   23,   22,   20,   19,   18,  17,  16,  15,  14,  13};

const int kVibrato[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                          224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                          212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

const DWORD kRates[3] = {11025, 22050, 44100};

struct Tables
{
    int periods[MODULE_FINETUNES * MODULE_NOTES];
    unsigned char noteIndex[MODULE_PERIOD_LIMIT + 1];
    DWORD steps[3][MODULE_PERIOD_LIMIT + 1];

    Tables()
    {
        for (int row = 0; row < MODULE_FINETUNES; ++row)
        {
            int finetune = row < 8 ? row : row - 16;
            double scale = std::pow(2.0, -finetune / 96.0);
            for (int note = 0; note < MODULE_NOTES; ++note)
            {
                int period = kBasePeriods[note];
                if (row != 0)
                    period = (int)std::floor(period * scale);
                periods[row * MODULE_NOTES + note] = period;
            }
        }
        for (int period = 0; period <= MODULE_PERIOD_LIMIT; ++period)
        {
            int best = MODULE_NOTES - 1;
            int bestDistance = -1;
            for (int note = 0; note < MODULE_NOTES; ++note)
            {
                int distance = std::abs(kBasePeriods[note] - period);
                if (bestDistance < 0 || distance < bestDistance)
                {
                    best = note;
                    bestDistance = distance;
                }
            }
            noteIndex[period] = (unsigned char)best;
        }
        for (int r = 0; r < 3; ++r)
        {
            steps[r][0] = 0;
            steps[r][MODULE_PERIOD_LIMIT] = 0;
            for (int period = 1; period < MODULE_PERIOD_LIMIT; ++period)
            {
                float step = 3579545.0f / ((float)period * (float)kRates[r]) * 65536.0f;
                steps[r][period] = (DWORD)step;
            }
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

inline int LimitPeriod(int period)
{
    return period < 0 ? 0 : (period > MODULE_PERIOD_LIMIT ? MODULE_PERIOD_LIMIT : period);
}

inline int ReadWord(const BYTE* p)
{
    return (p[0] << 8) | p[1];
}
} // namespace

int GetModulePeriod(int row, int note)
{
    if (row < 0 || row >= MODULE_FINETUNES || note < 0 || note >= MODULE_NOTES)
        return 0;
    return GetTables().periods[row * MODULE_NOTES + note];
}

int GetModuleNoteIndex(int period)
{
    return GetTables().noteIndex[LimitPeriod(period)];
}

const DWORD* GetModuleStepTable(DWORD rate)
{
    for (int r = 0; r < 3; ++r)
        if (kRates[r] == rate)
            return GetTables().steps[r];
    return nullptr;
}

uint64_t GetModuleSampleStart(const BYTE* bytes, int songLength)
{
    int patternCount = 0;
    for (int i = 0; i < songLength; ++i)
        if (bytes[952 + i] + 1 > patternCount)
            patternCount = bytes[952 + i] + 1;
    return MODULE_HEADER_SIZE + (uint64_t)MODULE_PATTERN_SIZE * patternCount;
}

int GetModuleVibrato(int index)
{
    return kVibrato[index & 31];
}

CModulePlayer::CModulePlayer()
{
    std::memset(m_samples, 0, sizeof(m_samples));
    std::memset(m_channels, 0, sizeof(m_channels));
    for (Channel& channel : m_channels)
    {
        channel.vibratoSpeed = 9;
        channel.vibratoDepth = 2;
        channel.delayCounter = -2;
        channel.pan = 128;
    }
}

CModulePlayer::~CModulePlayer() = default;

void CModulePlayer::SetVolume(DWORD volume)
{
    CSoundVoice::SetVolume(volume);
    for (Channel& channel : m_channels)
        UpdateChannelVolume(channel);
}

void CModulePlayer::SetPan(DWORD separation)
{
    CSoundVoice::SetPan(separation);
    int b = (16320 - 64 * (int)m_pan) >> 8;
    m_channels[0].pan = 64 + b;
    m_channels[3].pan = 64 + b;
    m_channels[1].pan = 192 - b;
    m_channels[2].pan = 192 - b;
}

void CModulePlayer::UpdateChannelVolume(Channel& channel)
{
    channel.effectiveVolume = (int)m_effectiveVolume * channel.volume / 64;
}

DWORD CModulePlayer::StepOf(int period) const
{
    return m_stepTable[LimitPeriod(period)];
}

bool CModulePlayer::Begin(const CModuleData* module, const DWORD* stepTable, DWORD rate)
{
    if (!module || !stepTable)
        return false;
    const BYTE* bytes = module->GetBytes();
    DWORD size = module->GetSize();
    if (!bytes || size < (DWORD)MODULE_HEADER_SIZE)
        return false;

    int songLength = bytes[950];
    if (songLength == 0)
        return false;
    if (songLength > 128)
        songLength = 128;
    uint64_t sampleStart = GetModuleSampleStart(bytes, songLength);
    if (sampleStart > size)
        return false;

    m_module = module;
    m_bytes = bytes;
    m_size = size;
    m_patterns = bytes + MODULE_HEADER_SIZE;
    m_stepTable = stepTable;
    m_rate = rate;
    m_songLength = songLength;

    std::memset(m_samples, 0, sizeof(m_samples));
    uint64_t offset = sampleStart;
    for (int n = 1; n < MODULE_SAMPLES; ++n)
    {
        const BYTE* record = bytes + 20 + 30 * (n - 1);
        SampleInfo& sample = m_samples[n];
        uint64_t length = (uint64_t)ReadWord(record + 22) * 2;
        sample.finetune = record[24] & 0x0F;
        sample.volume = record[25];
        int loopWords = ReadWord(record + 28);
        sample.loopStart = ((uint64_t)ReadWord(record + 26) * 2) << 16;
        sample.loopLength = loopWords > 1 ? ((uint64_t)loopWords * 2) << 16 : 0;
        if (length == 0)
            continue;
        // A sample that reaches past the end of the module keeps what is there.
        uint64_t available = offset < size ? size - offset : 0;
        uint64_t kept = length < available ? length : available;
        if (kept > 0)
        {
            sample.data = reinterpret_cast<const signed char*>(bytes + offset);
            sample.length = kept << 16;
        }
        offset += length;
    }

    m_baseFrequency = 44100;
    m_frameCounter = 0;
    m_tickRate = 50;
    m_frequencyChanged = true;
    SetPitch(module->GetPitch());

    m_speed = 6;
    m_tick = 6;
    m_order = 0;
    m_pattern = bytes[952];
    m_row = 0;
    int restart = bytes[951];
    m_restart = (restart == 127 || restart >= songLength) ? 0 : restart;
    m_patternDelay = 0;
    m_jumpOrder = -1;
    m_jumpRow = 0;
    m_songEnded = false;
    m_rowsRead = 0;
    m_lastOrder = 0;
    m_lastRow = 0;

    SetPan(module->GetSeparation());

    for (Channel& channel : m_channels)
    {
        channel.sample = 0;
        channel.period = 0;
        channel.offsetMemory = 0;
        channel.vibratoPosition = 0;
        channel.loopState = 0;
        channel.loopRow = 0;
    }

    m_loop = module->GetLoop();
    SetVolume(module->GetVolume());
    return true;
}

void CModulePlayer::MixFrames(int* left, int* right, DWORD frames)
{
    DWORD f = 0;
    while (f < frames)
    {
        // Frames inside a tick only count up: the channels mix them in one run.
        DWORD run = 1;
        if (!m_frequencyChanged && m_tick != m_speed && m_frameCounter < m_samplesPerTick)
        {
            run = m_samplesPerTick - m_frameCounter;
            if (run > frames - f)
                run = frames - f;
            m_frameCounter += run;
        }
        else if (!StepFrame())
        {
            return;
        }
        MixChannels(left + f, right ? right + f : nullptr, run);
        f += run;
    }
}

namespace
{
// Adds one channel to the accumulators for the frames. Each frame: a looping
// sample wraps by its loop length once its position passes the loop's end;
// a position inside the sample is heard and moves by the step. Runs of frames
// that neither wrap nor end go without checks.
template <bool kStereo>
void MixChannel(const signed char* data, uint64_t length, uint64_t loopStart, uint64_t loopLength, uint64_t step,
                int leftFactor, int rightFactor, uint64_t& position, int* left, int* right, DWORD frames)
{
    const uint64_t loopEnd = loopStart + loopLength;
    const uint64_t limit = loopLength != 0 && loopEnd < length ? loopEnd : length;
    DWORD f = 0;
    while (f < frames)
    {
        if (loopLength != 0 && position >= loopEnd)
            position -= loopLength;
        DWORD run = 0;
        if (position < limit)
        {
            run = frames - f;
            if (step != 0)
            {
                uint64_t reads = (limit - position + step - 1) / step;
                if (reads < run)
                    run = (DWORD)reads;
            }
        }
        if (run == 0)
        {
            // One frame at a time: past the end, or still above the loop's
            // end after wrapping once.
            if (position < length)
            {
                int s = data[position >> 16];
                left[f] += leftFactor * s;
                if (kStereo)
                    right[f] += rightFactor * s;
                position += step;
            }
            else if (loopLength == 0 || position < loopEnd)
            {
                return; // silent until a new note
            }
            ++f;
            continue;
        }
        for (DWORD i = 0; i < run; ++i)
        {
            int s = data[position >> 16];
            left[f + i] += leftFactor * s;
            if (kStereo)
                right[f + i] += rightFactor * s;
            position += step;
        }
        f += run;
    }
}
} // namespace

void CModulePlayer::MixChannels(int* left, int* right, DWORD frames)
{
    for (Channel& channel : m_channels)
    {
        const SampleInfo& sample = m_samples[channel.sample];
        if (!sample.data)
            continue;
        const int e = channel.effectiveVolume;
        if (right)
        {
            const int h = (e * channel.pan) >> 8;
            MixChannel<true>(sample.data, sample.length, sample.loopStart, sample.loopLength, channel.step,
                             (e - h) * 2, h * 2, channel.position, left, right, frames);
        }
        else
        {
            MixChannel<false>(sample.data, sample.length, sample.loopStart, sample.loopLength, channel.step, e, 0,
                              channel.position, left, nullptr, frames);
        }
    }
}

// Output frames per tick, from the tick rate and the playback frequency (the
// pitch: 44100 Hz plays at the tick rate as written).
void CModulePlayer::UpdateSamplesPerTick()
{
    DWORD k = ((m_frequency * 256) / 44100) * (DWORD)m_tickRate;
    if (k == 0)
        k = 1;
    m_samplesPerTick = (DWORD)((((int64_t)m_rate * 65536) / (int64_t)k) / 256);
}

// The sequencer's work for one output frame; false when the song has ended and
// the player stopped.
bool CModulePlayer::StepFrame()
{
    if (m_frequencyChanged)
    {
        UpdateSamplesPerTick();
        m_frequencyChanged = false;
    }
    if (m_tick == m_speed)
    {
        if (m_patternDelay != 0)
        {
            --m_patternDelay;
        }
        else
        {
            ReadRow();
            Advance();
            if (m_songEnded)
            {
                Stop();
                return false;
            }
        }
        m_tick = 0;
    }
    else if (m_frameCounter < m_samplesPerTick)
    {
        ++m_frameCounter;
    }
    else
    {
        m_frameCounter = 0;
        ++m_tick;
        if (m_tick != m_speed)
            for (Channel& channel : m_channels)
                TickEffects(channel);
    }
    return true;
}

void CModulePlayer::ReadRow()
{
    const Tables& tables = GetTables();
    m_lastOrder = m_order;
    m_lastRow = m_row;
    ++m_rowsRead;
    const BYTE* cell = m_patterns + (size_t)m_pattern * MODULE_PATTERN_SIZE + (size_t)m_row * 16;
    for (int c = 0; c < MODULE_CHANNELS; ++c, cell += 4)
    {
        Channel& channel = m_channels[c];
        int period = ((cell[0] & 0x0F) << 8) | cell[1];
        int sampleNumber = (cell[0] & 0xF0) | (cell[2] >> 4);
        channel.effect = cell[2] & 0x0F;
        channel.param = cell[3];
        channel.x = cell[3] >> 4;
        channel.y = cell[3] & 0x0F;

        if (sampleNumber != 0)
        {
            // Sample numbers above 31 do not exist; such a cell keeps silence.
            channel.sample = sampleNumber < MODULE_SAMPLES ? sampleNumber : 0;
            channel.volume = m_samples[channel.sample].volume;
            UpdateChannelVolume(channel);
        }
        bool delayed = channel.effect == 14 && channel.x == 13;
        if (period != 0 && channel.effect != 3 && channel.effect != 5 && !delayed)
        {
            channel.position = 0;
            channel.noteIndex = m_samples[channel.sample].finetune * MODULE_NOTES +
                                tables.noteIndex[LimitPeriod(period)];
            channel.period = LimitPeriod(tables.periods[channel.noteIndex]);
        }
        if (channel.sample != 0)
            channel.step = StepOf(channel.period);
        RowEffect(channel, period);
    }
}

// The row effects, one small function per effect number (0..F); E has a
// table of its own for its sub-effects (E0..EF). Each runs once, when the
// row is read, after the cell's note.
const CModulePlayer::RowEffectFn CModulePlayer::s_rowEffects[16] = {
    &CModulePlayer::RowArpeggio,     &CModulePlayer::RowSlide,       &CModulePlayer::RowSlide,
    &CModulePlayer::RowPortamento,   &CModulePlayer::RowVibrato,     &CModulePlayer::RowVolumeSlide,
    &CModulePlayer::RowVolumeSlide,  &CModulePlayer::RowNothing,     &CModulePlayer::RowNothing,
    &CModulePlayer::RowSampleOffset, &CModulePlayer::RowVolumeSlide, &CModulePlayer::RowPositionJump,
    &CModulePlayer::RowSetVolume,    &CModulePlayer::RowPatternBreak, &CModulePlayer::RowExtended,
    &CModulePlayer::RowSpeed};

const CModulePlayer::RowEffectFn CModulePlayer::s_extendedEffects[16] = {
    &CModulePlayer::RowNothing,     &CModulePlayer::RowNothing,      &CModulePlayer::RowNothing,
    &CModulePlayer::RowNothing,     &CModulePlayer::RowNothing,      &CModulePlayer::RowNothing,
    &CModulePlayer::RowPatternLoop, &CModulePlayer::RowNothing,      &CModulePlayer::RowNothing,
    &CModulePlayer::RowNothing,     &CModulePlayer::RowFineVolumeUp, &CModulePlayer::RowFineVolumeDown,
    &CModulePlayer::RowNoteCut,     &CModulePlayer::RowNoteDelay,    &CModulePlayer::RowPatternDelay,
    &CModulePlayer::RowNothing};

void CModulePlayer::RowEffect(Channel& channel, int cellPeriod)
{
    (this->*s_rowEffects[channel.effect & 0x0F])(channel, cellPeriod);
}

void CModulePlayer::RowNothing(Channel&, int) {}

// 0xy: the steps of the note and of the notes x and y semitones above it, in
// the note's finetune row (limited to its last note).
void CModulePlayer::RowArpeggio(Channel& channel, int)
{
    if (channel.param == 0)
        return;
    const Tables& tables = GetTables();
    int rowStart = channel.noteIndex - channel.noteIndex % MODULE_NOTES;
    int note = channel.noteIndex % MODULE_NOTES;
    int noteX = note + channel.x < MODULE_NOTES ? note + channel.x : MODULE_NOTES - 1;
    int noteY = note + channel.y < MODULE_NOTES ? note + channel.y : MODULE_NOTES - 1;
    channel.arpeggioSteps[0] = channel.step;
    channel.arpeggioCounter = 0;
    channel.arpeggioSteps[1] = StepOf(tables.periods[rowStart + noteX]);
    channel.arpeggioSteps[2] = StepOf(tables.periods[rowStart + noteY]);
}

// 1xx, 2xx: the slides start from the current period.
void CModulePlayer::RowSlide(Channel& channel, int)
{
    channel.slidePeriod = channel.period;
}

// 3xx: the cell's note (or, without one, the channel's note when there is no
// target yet) becomes the target; a speed of 0 keeps the last one.
void CModulePlayer::RowPortamento(Channel& channel, int cellPeriod)
{
    const Tables& tables = GetTables();
    if (cellPeriod != 0)
        channel.portaTarget =
            LimitPeriod(tables.periods[m_samples[channel.sample].finetune * MODULE_NOTES +
                                       tables.noteIndex[LimitPeriod(cellPeriod)]]);
    else if (channel.portaTarget == 0)
        channel.portaTarget = LimitPeriod(tables.periods[channel.noteIndex]);
    if (channel.param != 0)
        channel.portaSpeed = channel.param;
}

// 4xy: a new speed and depth restart the vibrato; 400 keeps it going.
void CModulePlayer::RowVibrato(Channel& channel, int)
{
    if (channel.param == 0)
        return;
    channel.vibratoSpeed = channel.x;
    channel.vibratoDepth = channel.y;
    channel.vibratoPosition = 0;
}

// 5xy, 6xy, Axy: the amount of the volume slide, up by x or down by y.
void CModulePlayer::RowVolumeSlide(Channel& channel, int)
{
    channel.volumeSlide = channel.param == 0 ? 0 : (channel.x != 0 ? channel.x : -channel.y);
}

// 9xx: the note starts xx x 256 bytes in; 900 uses the last offset again.
void CModulePlayer::RowSampleOffset(Channel& channel, int)
{
    if (channel.param == 0)
        return;
    channel.offsetMemory = ((uint64_t)channel.param * 256) << 16;
    channel.position = channel.offsetMemory;
}

// Bxx: a jump to order xx; without the loop flag a jump back ends the song.
void CModulePlayer::RowPositionJump(Channel& channel, int)
{
    m_jumpOrder = m_loop || channel.param > m_order ? channel.param : m_songLength;
    m_jumpRow = 0;
}

// Cxx: the volume, not limited to 64.
void CModulePlayer::RowSetVolume(Channel& channel, int)
{
    channel.volume = channel.param;
    UpdateChannelVolume(channel);
}

// Dxy: the next order at row 10x + y (row 0 past the pattern's end); at the
// last order the song loops to its restart position or ends.
void CModulePlayer::RowPatternBreak(Channel& channel, int)
{
    m_jumpRow = 10 * channel.x + channel.y;
    if (m_jumpRow > 63)
        m_jumpRow = 0;
    if (m_order + 1 < m_songLength)
        m_jumpOrder = m_order + 1;
    else if (m_loop)
        m_jumpOrder = m_restart;
    else
        m_jumpOrder = m_songLength;
}

void CModulePlayer::RowExtended(Channel& channel, int cellPeriod)
{
    (this->*s_extendedEffects[channel.x & 0x0F])(channel, cellPeriod);
}

// E6y: E60 marks the loop's start; E6y (y > 0) plays the loop body y + 1
// times in all.
void CModulePlayer::RowPatternLoop(Channel& channel, int)
{
    if (channel.y == 0)
    {
        if (channel.loopState == 0)
            channel.loopRow = m_row;
        return;
    }
    int remaining = channel.loopState == 0 ? channel.y : (channel.loopState & 0x0F) - 1;
    if (remaining != 0)
    {
        m_jumpOrder = m_order;
        m_jumpRow = channel.loopRow;
        channel.loopState = 0xF0 + remaining;
    }
    else
    {
        channel.loopState = 0;
    }
}

// EAy, EBy: the volume once up or down by y, within 0..64.
void CModulePlayer::RowFineVolumeUp(Channel& channel, int)
{
    channel.volume = channel.volume + channel.y > 64 ? 64 : channel.volume + channel.y;
    UpdateChannelVolume(channel);
}

void CModulePlayer::RowFineVolumeDown(Channel& channel, int)
{
    channel.volume = channel.volume - channel.y < 0 ? 0 : channel.volume - channel.y;
    UpdateChannelVolume(channel);
}

// ECy: the note is cut at tick y.
void CModulePlayer::RowNoteCut(Channel& channel, int)
{
    channel.cutCounter = channel.y;
}

// EDy: the cell's period takes effect at tick y + 1.
void CModulePlayer::RowNoteDelay(Channel& channel, int cellPeriod)
{
    channel.delayedPeriod = cellPeriod;
    channel.delayCounter = channel.y - 1;
}

// EEy: the row is held for y more rows.
void CModulePlayer::RowPatternDelay(Channel& channel, int)
{
    m_patternDelay = channel.y;
}

// Fxx: above 32 a tick rate of 2 x xx / 5 Hz, at once; 1..32 the speed.
void CModulePlayer::RowSpeed(Channel& channel, int)
{
    if (channel.param > 32)
    {
        m_tickRate = (2 * channel.param) / 5;
        UpdateSamplesPerTick();
    }
    else if (channel.param != 0)
    {
        m_speed = channel.param;
    }
}

void CModulePlayer::VolumeSlide(Channel& channel)
{
    int volume = channel.volume + channel.volumeSlide;
    channel.volume = volume < 0 ? 0 : (volume > 64 ? 64 : volume);
    UpdateChannelVolume(channel);
}

void CModulePlayer::TonePortamento(Channel& channel)
{
    if (channel.period > channel.portaTarget)
    {
        channel.period -= channel.portaSpeed;
        if (channel.period < channel.portaTarget)
            channel.period = channel.portaTarget;
    }
    if (channel.period < channel.portaTarget)
    {
        channel.period += channel.portaSpeed;
        if (channel.period > channel.portaTarget)
            channel.period = channel.portaTarget;
    }
    channel.step = StepOf(channel.period);
}

void CModulePlayer::Vibrato(Channel& channel)
{
    int d = (kVibrato[channel.vibratoPosition & 31] * channel.vibratoDepth) >> 7;
    if (channel.vibratoPosition < 32)
        channel.step = StepOf(channel.period + d);
    else
        channel.step = StepOf(channel.period - d);
    channel.vibratoPosition += channel.vibratoSpeed;
    if (channel.vibratoPosition >= 64)
        channel.vibratoPosition -= 64;
}

void CModulePlayer::TickEffects(Channel& channel)
{
    switch (channel.effect)
    {
    case 0:
        if (channel.param != 0)
        {
            channel.arpeggioCounter = channel.arpeggioCounter == 2 ? 0 : channel.arpeggioCounter + 1;
            channel.step = channel.arpeggioSteps[channel.arpeggioCounter];
        }
        break;
    case 1:
    case 2:
    {
        channel.slidePeriod += channel.effect == 1 ? -channel.param : channel.param;
        channel.slidePeriod = LimitPeriod(channel.slidePeriod);
        channel.period = channel.slidePeriod;
        DWORD step = StepOf(channel.period);
        if (step != 0)
            channel.step = step;
        break;
    }
    case 3:
        TonePortamento(channel);
        break;
    case 4:
        Vibrato(channel);
        break;
    case 5:
        TonePortamento(channel);
        VolumeSlide(channel);
        break;
    case 6:
        Vibrato(channel);
        VolumeSlide(channel);
        break;
    case 10:
        VolumeSlide(channel);
        break;
    case 14:
        if (channel.x == 12)
        {
            // The note is cut at tick y (EC0 and EC1 at the first tick).
            if (channel.cutCounter > 0)
                --channel.cutCounter;
            if (channel.cutCounter == 0)
                channel.effectiveVolume = 0;
        }
        else if (channel.x == 13)
        {
            if (channel.delayCounter == -1)
            {
                channel.period = LimitPeriod(channel.delayedPeriod);
                channel.step = StepOf(channel.period);
                channel.delayCounter = -2;
            }
            else if (channel.delayCounter >= 0)
            {
                --channel.delayCounter;
            }
        }
        break;
    default:
        break;
    }
}

void CModulePlayer::Advance()
{
    if (m_jumpOrder >= 0)
    {
        int target = m_jumpOrder;
        int row = m_jumpRow;
        m_jumpOrder = -1;
        if (target >= m_songLength)
        {
            // A looping song goes on at its restart position.
            if (!m_loop)
            {
                m_songEnded = true;
                return;
            }
            target = m_restart;
            row = 0;
        }
        m_order = target;
        m_row = row;
        m_pattern = m_bytes[952 + m_order];
        return;
    }
    if (++m_row == 64)
    {
        m_row = 0;
        if (++m_order >= m_songLength)
        {
            if (!m_loop)
            {
                m_songEnded = true;
                return;
            }
            m_order = m_restart;
        }
    }
    m_pattern = m_bytes[952 + m_order];
}
