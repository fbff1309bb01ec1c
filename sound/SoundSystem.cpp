#include "sound/SoundSystem.h"

#include <cstdlib>
#include <cstring>

#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundDevice.h"

namespace
{
// Frames mixed in one go into the accumulators.
const DWORD kChunkFrames = 512;
// The fade of a stopped voice: 5 ms (55 frames at 11025 Hz), in a ring that
// holds the longest fade, 220 frames at 44100 Hz.
const DWORD kTailRing = 256;
const DWORD kTailMask = kTailRing - 1;

inline int Clip16(int value)
{
    return value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
}

inline BYTE Clip8(int value)
{
    value = value < -128 ? -128 : (value > 127 ? 127 : value);
    return (BYTE)(value + 128);
}

CSoundSystem g_soundSystem;
// How many PauseSound calls no ResumeSound has answered yet. Pauses nest:
// the game's mute and a minimise each pause the output, and the return from
// the minimise must not end the mute. Kept without output as well.
std::atomic<int> g_pauseDepth{0};
} // namespace

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem()
{
    Close();
}

DWORD CSoundSystem::ComputeBufferSize(DWORD rate, DWORD bytesPerFrame)
{
    DWORD size = ((rate * bytesPerFrame * 135) / 1000) / 3;
    return (size + 7) & ~7u;
}

bool CSoundSystem::Setup(DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices)
{
    if (rate != 11025 && rate != 22050 && rate != 44100)
        rate = 22050;
    m_rate = rate;
    m_stepTable = GetModuleStepTable(rate);
    m_stereo = stereo != 0;
    m_16bit = bits == 16;
    m_bytesPerFrame = (m_stereo ? 2 : 1) * (m_16bit ? 2 : 1);

    m_playerCount = players < 1 ? 1 : (players > SOUND_MAX_MODULE_PLAYERS ? SOUND_MAX_MODULE_PLAYERS : (int)players);
    m_voiceCount = voices < SOUND_MIN_SAMPLE_VOICES
                       ? SOUND_MIN_SAMPLE_VOICES
                       : (voices > SOUND_MAX_SAMPLE_VOICES ? SOUND_MAX_SAMPLE_VOICES : (int)voices);
    m_players = new CModulePlayer[m_playerCount];
    m_voices = new CSampleVoice[m_voiceCount];
    for (int i = 0; i < m_playerCount; ++i)
        m_players[i].SetMaster(&m_musicMaster);
    for (int i = 0; i < m_voiceCount; ++i)
        m_voices[i].SetMaster(&m_sampleMaster);
    m_musicMaster = 64;
    m_sampleMaster = 64;

    m_bufferSize = ComputeBufferSize(m_rate, m_bytesPerFrame);
    m_totalSize = m_bufferSize * SOUND_BUFFER_COUNT;
    m_mixingBlock = static_cast<BYTE*>(std::malloc(m_totalSize));
    m_mixLeft = static_cast<int*>(std::malloc(sizeof(int) * kChunkFrames * 4));
    if (!m_mixingBlock || !m_mixLeft)
    {
        FreePools();
        return false;
    }
    m_mixRight = m_mixLeft + kChunkFrames;
    m_sampleLeft = m_mixLeft + 2 * kChunkFrames;
    m_sampleRight = m_mixLeft + 3 * kChunkFrames;
    std::memset(m_mixingBlock, m_16bit ? 0 : 0x80, m_totalSize);
    m_tails = static_cast<int*>(std::calloc(6 * kTailRing, sizeof(int)));
    if (!m_tails)
    {
        FreePools();
        return false;
    }
    m_tailScratch = m_tails + 4 * kTailRing;
    m_tailFrames = m_rate / 200;
    m_tailRead = 0;
    m_tailPending = 0;
    return true;
}

void CSoundSystem::FreePools()
{
    delete[] m_players;
    delete[] m_voices;
    m_players = nullptr;
    m_voices = nullptr;
    m_playerCount = 0;
    m_voiceCount = 0;
    std::free(m_mixingBlock);
    std::free(m_mixLeft);
    m_mixingBlock = nullptr;
    m_mixLeft = m_mixRight = m_sampleLeft = m_sampleRight = nullptr;
    std::free(m_tails);
    m_tails = m_tailScratch = nullptr;
    m_tailPending = 0;
    m_bufferSize = 0;
    m_totalSize = 0;
}

bool CSoundSystem::Open(DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices)
{
    return OpenOn(false, rate, bits, stereo, players, voices);
}

bool CSoundSystem::OpenWithoutDevice(DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices)
{
    return OpenOn(true, rate, bits, stereo, players, voices);
}

bool CSoundSystem::OpenOn(bool withoutDevice, DWORD rate, DWORD bits, DWORD stereo, DWORD players, DWORD voices)
{
    if (m_open)
        return false;
    if (!Setup(rate, bits, stereo, players, voices))
        return false;
    m_device = Device::Create(this, withoutDevice);
    if (!m_device)
    {
        FreePools();
        return false;
    }
    m_open = true;
    return true;
}

bool CSoundSystem::Close()
{
    if (!m_open)
        return true;
    Device::Destroy(m_device);
    m_device = nullptr;
    FreePools();
    m_open = false;
    m_paused = false;
    return true;
}

void CSoundSystem::Pause()
{
    if (!m_open)
        return;
    m_device->Pause();
    m_paused = true;
}

void CSoundSystem::Resume()
{
    if (!m_open)
        return;
    m_paused = false;
    m_device->Resume();
}

void CSoundSystem::Lock()
{
    m_device->Lock();
}

void CSoundSystem::Unlock()
{
    m_device->Unlock();
}

int CSoundSystem::PlaySample(const CSampleData* sample, SoundEndCallback callback, void* user,
                             std::atomic<int>* handle)
{
    // While the output is paused nothing is heard, and an effect started
    // now would only wait to sound together with every other one at the
    // resume: it is not started at all.
    if (!m_open || m_paused || !sample || !sample->GetData())
        return -1;
    Lock();
    int limit = sample->GetInstanceLimit();
    int chosen = -1;
    int instances = 0;
    for (int i = 0; i < m_voiceCount; ++i)
    {
        CSampleVoice& voice = m_voices[i];
        if (voice.IsFree())
        {
            chosen = i;
            if (limit == -1)
                break;
        }
        else if (voice.m_sample == sample)
        {
            ++instances;
        }
    }
    if (chosen < 0 || (limit != -1 && instances >= limit))
    {
        Unlock();
        return -1;
    }
    CSampleVoice& voice = m_voices[chosen];
    TakeTail(voice);
    voice.m_sample = sample;
    voice.m_data = sample->GetData();
    voice.m_baseFrequency = sample->GetRate();
    voice.m_frequencyChanged = true;
    voice.SetPitch(sample->GetPitch());
    voice.m_position = 0;
    voice.m_length = sample->GetLength() * 256;
    voice.m_loop = sample->GetLoop();
    voice.m_pan = sample->GetPan();
    voice.m_8bit = sample->Is8Bit();
    voice.SetVolume(sample->GetVolume());
    voice.Start(callback, user);
    if (handle)
        *handle = chosen + m_playerCount;
    m_device->Started();
    Unlock();
    return chosen + m_playerCount;
}

int CSoundSystem::PlayModule(const CModuleData* module)
{
    if (!m_open || !module || !module->GetBytes())
        return -1;
    Lock();
    int chosen = -1;
    for (int i = 0; i < m_playerCount; ++i)
        if (m_players[i].IsFree())
        {
            chosen = i;
            break;
        }
    if (chosen >= 0)
        TakeTail(m_players[chosen]);
    if (chosen < 0 || !m_players[chosen].Begin(module, m_stepTable, m_rate))
    {
        Unlock();
        return -1;
    }
    m_players[chosen].Start(nullptr, nullptr);
    m_device->Started();
    Unlock();
    return chosen;
}

void CSoundSystem::StopAllSamples()
{
    if (!m_open)
        return;
    Lock();
    // The fades are rendered now: the data may be gone by the next mix.
    for (int i = 0; i < m_voiceCount; ++i)
    {
        m_voices[i].Stop();
        TakeTail(m_voices[i]);
    }
    Unlock();
}

void CSoundSystem::StopAllModules()
{
    if (!m_open)
        return;
    Lock();
    for (int i = 0; i < m_playerCount; ++i)
    {
        m_players[i].Stop();
        TakeTail(m_players[i]);
    }
    Unlock();
}

void CSoundSystem::StopVoicesOf(const void* data)
{
    if (!m_open || !data)
        return;
    Lock();
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voices[i].m_sample == data)
        {
            // The fade is rendered now, while the data still exists.
            m_voices[i].Stop();
            TakeTail(m_voices[i]);
            m_voices[i].m_sample = nullptr;
            m_voices[i].m_data = nullptr;
        }
    for (int i = 0; i < m_playerCount; ++i)
        if (m_players[i].GetModuleData() == data)
        {
            m_players[i].Stop();
            TakeTail(m_players[i]);
        }
    Unlock();
}

// The master setters run on the game thread while the mixer reads the
// effective volumes; they take the mixing lock so that the two never cross.
template <typename TVoice>
void CSoundSystem::SetMaster(DWORD& master, DWORD volume, TVoice* voices, int count)
{
    if (!m_open)
    {
        master = volume > 64 ? 64 : volume;
        return;
    }
    Lock();
    master = volume > 64 ? 64 : volume;
    for (int i = 0; i < count; ++i)
        voices[i].SetVolume(voices[i].GetVolume());
    Unlock();
}

void CSoundSystem::SetSampleMasterVolume(DWORD volume)
{
    SetMaster(m_sampleMaster, volume, m_voices, m_voiceCount);
}

void CSoundSystem::SetMusicMasterVolume(DWORD volume)
{
    SetMaster(m_musicMaster, volume, m_players, m_playerCount);
}

bool CSoundSystem::AnyVoicePlaying() const
{
    for (int i = 0; i < m_playerCount; ++i)
        if (m_players[i].IsPlaying())
            return true;
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voices[i].IsPlaying())
            return true;
    return false;
}

CSoundVoice* CSoundSystem::GetVoice(int handle)
{
    if (handle >= 0 && handle < m_playerCount)
        return &m_players[handle];
    if (handle >= m_playerCount && handle < m_playerCount + m_voiceCount)
        return &m_voices[handle - m_playerCount];
    return nullptr;
}

CModulePlayer* CSoundSystem::GetModulePlayer(int index)
{
    return index >= 0 && index < m_playerCount ? &m_players[index] : nullptr;
}

CSampleVoice* CSoundSystem::GetSampleVoice(int index)
{
    return index >= 0 && index < m_voiceCount ? &m_voices[index] : nullptr;
}

void CSoundSystem::MixBuffer(void* buffer, DWORD bytes)
{
    if (!m_open || !buffer)
        return;
    Lock();
    MixLocked(static_cast<BYTE*>(buffer), bytes);
    Unlock();
}

// Mixes whole frames into the buffer, a chunk of frames at a time: every
// module player into the music accumulators, every sample voice into the
// effect accumulators, then both together into the output format.
void CSoundSystem::MixLocked(BYTE* buffer, DWORD bytes)
{
    DWORD frames = bytes / m_bytesPerFrame;
    while (frames > 0)
    {
        DWORD n = frames < kChunkFrames ? frames : kChunkFrames;
        TakeTails();
        std::memset(m_mixLeft, 0, sizeof(int) * n);
        std::memset(m_sampleLeft, 0, sizeof(int) * n);
        if (m_stereo)
        {
            std::memset(m_mixRight, 0, sizeof(int) * n);
            std::memset(m_sampleRight, 0, sizeof(int) * n);
        }
        int* musicRight = m_stereo ? m_mixRight : nullptr;
        for (int i = 0; i < m_playerCount; ++i)
        {
            CModulePlayer& player = m_players[i];
            if (!player.m_stopped && !player.m_paused)
            {
                player.MixFrames(m_mixLeft, musicRight, n);
                // A song that ended by itself needs no fade.
                player.m_live = !player.m_stopped;
            }
        }
        for (int i = 0; i < m_voiceCount; ++i)
            MixVoice(m_voices[i], n);
        if (m_tailPending)
            MixTails(m_mixLeft, musicRight, m_sampleLeft, m_stereo ? m_sampleRight : nullptr, n);
        if (m_16bit)
        {
            int16_t value;
            for (DWORD f = 0; f < n; ++f)
            {
                value = (int16_t)Clip16((m_sampleLeft[f] >> 6) + 2 * m_mixLeft[f]);
                std::memcpy(buffer, &value, 2);
                buffer += 2;
                if (m_stereo)
                {
                    value = (int16_t)Clip16((m_sampleRight[f] >> 6) + 2 * m_mixRight[f]);
                    std::memcpy(buffer, &value, 2);
                    buffer += 2;
                }
            }
        }
        else
        {
            for (DWORD f = 0; f < n; ++f)
            {
                *buffer++ = Clip8((m_mixLeft[f] + (m_sampleLeft[f] >> 7)) >> 7);
                if (m_stereo)
                    *buffer++ = Clip8((m_mixRight[f] + (m_sampleRight[f] >> 7)) >> 7);
            }
        }
        frames -= n;
    }
}

namespace
{
enum class Pan
{
    Mono,
    Centre,
    Side
};

// What the mixer reads of one sample voice while it mixes it: its data, the
// 24.8 length and step, the loop flag, and the factors of its effective
// volume for mono or centre (volume) and for a side pan (left and right).
struct VoiceMix
{
    const BYTE* data;
    DWORD length;
    DWORD step;
    bool loop;
    int volume;
    int leftFactor;
    int rightFactor;
};

// Adds frames of one sample voice to the effect accumulators, from position
// (24.8) on, until the frames are done or the sample ends (a looping sample
// wraps once it reaches its length). Returns false when the voice ended.
template <bool k8Bit, Pan kPan>
bool MixSamples(const VoiceMix voice, DWORD& position, int* left, int* right, DWORD frames)
{
    DWORD f = 0;
    while (f < frames)
    {
        if (voice.loop && position >= voice.length)
            position -= voice.length;
        if (position >= voice.length)
            return false;
        // Frames until the position reaches the length.
        DWORD run = frames - f;
        if (voice.step != 0)
        {
            uint64_t reads = ((uint64_t)voice.length - position + voice.step - 1) / voice.step;
            if (reads < run)
                run = (DWORD)reads;
        }
        for (DWORD i = 0; i < run; ++i, ++f)
        {
            DWORD index = position >> 8;
            int s = k8Bit ? ((int)voice.data[index] - 128) * 256
                          : (int)(int16_t)(uint16_t)(voice.data[2 * index] | (voice.data[2 * index + 1] << 8));
            if (kPan == Pan::Side)
            {
                left[f] += voice.leftFactor * s;
                right[f] += voice.rightFactor * s;
            }
            else
            {
                left[f] += s * voice.volume;
                if (kPan == Pan::Centre)
                    right[f] += s * voice.volume;
            }
            position += voice.step;
        }
    }
    return true;
}

template <bool k8Bit>
bool MixSamplesPanned(Pan pan, const VoiceMix& voice, DWORD& position, int* left, int* right, DWORD frames)
{
    switch (pan)
    {
    case Pan::Mono:
        return MixSamples<k8Bit, Pan::Mono>(voice, position, left, right, frames);
    case Pan::Centre:
        return MixSamples<k8Bit, Pan::Centre>(voice, position, left, right, frames);
    default:
        return MixSamples<k8Bit, Pan::Side>(voice, position, left, right, frames);
    }
}
} // namespace

void CSoundSystem::MixVoice(CSampleVoice& voice, DWORD frames)
{
    if (voice.m_stopped || voice.m_paused)
        return;
    if (voice.m_frequencyChanged)
    {
        voice.m_step = (DWORD)(((uint64_t)voice.m_frequency * 65536) / ((uint64_t)m_rate * 256));
        voice.m_frequencyChanged = false;
    }
    const int e = (int)voice.m_effectiveVolume;
    const int pan = (int)voice.m_pan;
    const int t = 2 * e;
    const int r = (pan * t) >> 8;
    Pan mode = !m_stereo ? Pan::Mono : (pan == 128 ? Pan::Centre : Pan::Side);
    const VoiceMix mix = {voice.m_data, voice.m_length, voice.m_step, voice.m_loop, e, t - r, r};
    DWORD position = voice.m_position;
    bool playing = voice.m_8bit ? MixSamplesPanned<true>(mode, mix, position, m_sampleLeft, m_sampleRight, frames)
                                : MixSamplesPanned<false>(mode, mix, position, m_sampleLeft, m_sampleRight, frames);
    voice.m_position = position;
    voice.m_live = playing;
    if (!playing)
        voice.Stop();
}

void CSoundSystem::TakeTails()
{
    for (int i = 0; i < m_playerCount; ++i)
        TakeTail(m_players[i]);
    for (int i = 0; i < m_voiceCount; ++i)
        TakeTail(m_voices[i]);
}

// The voice's next frames as they would have sounded, fading from full to
// nothing over the fade's length, go into the tail rings.
void CSoundSystem::TakeTail(CSampleVoice& voice)
{
    if (!voice.m_live || (!voice.m_stopped && !voice.m_paused))
        return;
    voice.m_live = false;
    if (!voice.m_data)
        return;
    int* left = m_tailScratch;
    int* right = m_tailScratch + kTailRing;
    std::memset(m_tailScratch, 0, sizeof(int) * 2 * kTailRing);
    const int e = (int)voice.m_effectiveVolume;
    const int pan = (int)voice.m_pan;
    const int t = 2 * e;
    const int r = (pan * t) >> 8;
    Pan mode = !m_stereo ? Pan::Mono : (pan == 128 ? Pan::Centre : Pan::Side);
    const VoiceMix mix = {voice.m_data, voice.m_length, voice.m_step, voice.m_loop, e, t - r, r};
    DWORD position = voice.m_position;
    if (voice.m_8bit)
        MixSamplesPanned<true>(mode, mix, position, left, right, m_tailFrames);
    else
        MixSamplesPanned<false>(mode, mix, position, left, right, m_tailFrames);
    AddTail(m_tails + 2 * kTailRing, left);
    if (m_stereo)
        AddTail(m_tails + 3 * kTailRing, right);
}

void CSoundSystem::TakeTail(CModulePlayer& player)
{
    if (!player.m_live || (!player.m_stopped && !player.m_paused))
        return;
    player.m_live = false;
    int* left = m_tailScratch;
    int* right = m_tailScratch + kTailRing;
    std::memset(m_tailScratch, 0, sizeof(int) * 2 * kTailRing);
    player.MixFrames(left, m_stereo ? right : nullptr, m_tailFrames);
    AddTail(m_tails, left);
    if (m_stereo)
        AddTail(m_tails + kTailRing, right);
}

// Adds one rendered fade to a ring, aligned with the next frame mixed.
void CSoundSystem::AddTail(int* ring, const int* scratch)
{
    const int64_t frames = m_tailFrames;
    for (DWORD i = 0; i < m_tailFrames; ++i)
        ring[(m_tailRead + i) & kTailMask] += (int)((int64_t)scratch[i] * (frames - i) / frames);
    if (m_tailPending < m_tailFrames)
        m_tailPending = m_tailFrames;
}

// Adds what the rings hold for the next frames to the accumulators and
// clears it there.
void CSoundSystem::MixTails(int* musicLeft, int* musicRight, int* sampleLeft, int* sampleRight, DWORD frames)
{
    DWORD n = frames < m_tailPending ? frames : m_tailPending;
    int* rings[4] = {m_tails, m_tails + kTailRing, m_tails + 2 * kTailRing, m_tails + 3 * kTailRing};
    int* targets[4] = {musicLeft, musicRight, sampleLeft, sampleRight};
    for (int k = 0; k < 4; ++k)
    {
        if (!targets[k])
            continue;
        for (DWORD f = 0; f < n; ++f)
        {
            int& value = rings[k][(m_tailRead + f) & kTailMask];
            targets[k][f] += value;
            value = 0;
        }
    }
    m_tailRead = (m_tailRead + n) & kTailMask;
    m_tailPending -= n;
}

CSoundSystem* GetSoundSystem()
{
    return &g_soundSystem;
}

bool OpenSound(const SoundConfig& config)
{
    static SoundConfig s_config;
    s_config = config;
    g_pauseDepth = 0;
    if (s_config.rate == 0)
        return true;
    CSoundSystem* system = GetSoundSystem();
    if (s_config.bits != 0)
        return system->Open(s_config.rate, s_config.bits, s_config.channels == 1,
                            s_config.modulePlayers, s_config.sampleVoices);
    return system->Open(s_config.rate, 16, s_config.channels == 1, s_config.modulePlayers,
                        s_config.sampleVoices) ||
           system->Open(s_config.rate, 8, s_config.channels == 1, s_config.modulePlayers,
                        s_config.sampleVoices);
}

void CloseSound()
{
    CSoundSystem* system = GetSoundSystem();
    system->SetSampleMasterVolume(0);
    system->SetMusicMasterVolume(0);
    system->Close();
    g_pauseDepth = 0;
}

void PauseSound()
{
    g_pauseDepth.fetch_add(1);
    GetSoundSystem()->Pause();
}

void ResumeSound()
{
    int depth = g_pauseDepth.load();
    if (depth > 0)
        g_pauseDepth.store(--depth);
    // The last one plays again; a resume of an output that is not paused
    // changes nothing.
    if (depth == 0)
        GetSoundSystem()->Resume();
}

// Reads only atomic flags: tests ask from their own thread while the game
// thread runs the sound.
bool IsSoundPaused()
{
    return g_pauseDepth.load() > 0 || GetSoundSystem()->IsPaused();
}

void SetSoundVolume(int volume)
{
    GetSoundSystem()->SetSampleMasterVolume(volume < 0 ? 0 : (volume > 64 ? 64 : (DWORD)volume));
}

void SetMusicVolume(int volume)
{
    GetSoundSystem()->SetMusicMasterVolume(volume < 0 ? 0 : (volume > 64 ? 64 : (DWORD)volume));
}

int GetSoundVolume()
{
    return (int)GetSoundSystem()->GetSampleMasterVolume();
}

int GetMusicVolume()
{
    return (int)GetSoundSystem()->GetMusicMasterVolume();
}
