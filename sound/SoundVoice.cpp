#include "sound/SoundVoice.h"

CSoundVoice::CSoundVoice() = default;
CSoundVoice::~CSoundVoice() = default;

void CSoundVoice::SetVolume(DWORD volume)
{
    m_volume = volume > 64 ? 64 : volume;
    DWORD master = m_master ? *m_master : 64;
    m_effectiveVolume = m_volume * master / 64;
}

void CSoundVoice::SetPan(DWORD pan)
{
    m_pan = pan > 255 ? 255 : pan;
}

void CSoundVoice::SetFrequency(DWORD frequency)
{
    m_frequency = frequency;
    m_frequencyChanged = true;
}

void CSoundVoice::SetPitch(DWORD pitch)
{
    m_pitch = pitch;
    uint64_t base = m_baseFrequency;
    DWORD frequency;
    if (pitch == 128)
        frequency = m_baseFrequency;
    else if (pitch > 128)
        frequency = (DWORD)((base * (pitch * 512)) >> 16);
    else
        frequency = (DWORD)(base * 65536 / (131072 - 512 * (uint64_t)pitch));
    SetFrequency(frequency);
}

void CSoundVoice::Start(SoundEndCallback callback, void* user)
{
    m_callback = callback;
    m_user = user;
    m_paused = false;
    m_stopped = false;
}

void CSoundVoice::Stop()
{
    bool wasStopped = m_stopped.exchange(true);
    m_paused = false;
    // The callback belongs to the latest Start; a voice stopped twice (by its
    // end and by a stop call, or by a stop-all over free voices) must not
    // call it again, since its owner may be gone by then.
    if (!wasStopped && m_callback)
        m_callback(m_user);
}

bool CSoundVoice::IsPlaying() const
{
    return !m_paused && !m_stopped;
}

bool CSoundVoice::IsFree() const
{
    return m_stopped && !m_paused;
}

CSampleVoice::CSampleVoice() = default;
CSampleVoice::~CSampleVoice() = default;
