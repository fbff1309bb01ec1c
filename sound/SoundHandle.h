// CSoundHandle: what a sample (CSample) and a piece of music (CModule) have in
// common, and CSoundSettings, what their loaded data have in common. Each owns its loaded data and keeps the voice handle of its latest
// Play; before its data goes, every voice that plays it lets go of it.
#pragma once

#include <atomic>

#include "platform/wintypes.h"
#include "sound/SoundResource.h"
#include "sound/SoundSystem.h"
#include "support/Helpers.h"

// The playback settings that loaded samples and modules both carry: volume
// 0..64, the loop flag and the pitch 0..255 (128 = as recorded).
class CSoundSettings
{
  public:
    void SetVolume(DWORD volume) { m_volume = volume > 64 ? 64 : volume; }
    DWORD GetVolume() const { return m_volume; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop; }
    void SetPitch(DWORD pitch) { m_pitch = pitch > 255 ? 255 : pitch; }
    DWORD GetPitch() const { return m_pitch; }

  private:
    DWORD m_volume = 64;
    bool m_loop = false;
    DWORD m_pitch = 128;
};

template <typename TData>
class CSoundHandle : public CSoundResource
{
  public:
    CSoundHandle() = default;
    ~CSoundHandle() override { DropData(); }

    // Volume 0..64 for the next Play.
    virtual void SetVolume(int volume)
    {
        if (m_data)
            m_data->SetVolume(volume < 0 ? 0 : (DWORD)volume);
    }
    virtual int GetVolume() { return m_data ? (int)m_data->GetVolume() : 0; }
    virtual bool LoadFromFile(LPCWSTR name) { return NewData()->LoadFromFile(name); }
    virtual bool LoadFromResource(int id) { return NewData()->LoadFromResource(g_instance, id); }
    // Plays once or looped on a free voice of the kind.
    virtual void Play(bool loop) = 0;
    // Stops the voice of the latest Play.
    virtual void Stop()
    {
        int handle = m_handle;
        if (!m_data || handle == -1)
            return;
        if (CSoundVoice* voice = GetSoundSystem()->GetVoice(handle))
            voice->Stop();
    }
    virtual bool IsPlaying()
    {
        int handle = m_handle;
        if (!m_data || handle == -1)
            return false;
        CSoundVoice* voice = GetSoundSystem()->GetVoice(handle);
        return voice && voice->IsPlaying();
    }

    TData* GetData() const { return m_data; }
    int GetHandle() const { return m_handle.load(); }

  protected:
    // Fresh data in place of the old, which every voice lets go of first.
    TData* NewData()
    {
        DropData();
        m_data = new TData;
        return m_data;
    }
    void DropData()
    {
        if (m_data)
        {
            GetSoundSystem()->StopVoicesOf(m_data);
            delete m_data;
            m_data = nullptr;
        }
        m_handle = -1;
    }

    std::atomic<int> m_handle{-1};
    TData* m_data = nullptr;
};
