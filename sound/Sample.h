// Sound effects: the loaded WAVE sample with its playback settings
// (CSampleData) and the handle that plays it (CSample).
//
// Samples are mono PCM, 8-bit unsigned or 16-bit signed little-endian; 4-bit
// Microsoft ADPCM is decoded to 16 bits when it is loaded.
#pragma once

#include <atomic>

#include "platform/wintypes.h"
#include "sound/SoundResource.h"

class CSampleData
{
  public:
    CSampleData();
    virtual ~CSampleData();
    CSampleData(const CSampleData&) = delete;
    CSampleData& operator=(const CSampleData&) = delete;

    // The resource WAVE id of the instance. PCM data stays in the resource.
    bool LoadFromResource(HINSTANCE instance, int id);
    // A WAVE file resolved with GetProgramPath; the data is read into owned
    // memory.
    bool LoadFromFile(LPCWSTR name);
    // Reads a WAVE image in memory as a resource is read: PCM data stays in
    // the image, which must outlive the sample.
    bool LoadFromMemory(const void* image, DWORD size);
    // Frees owned data; data inside a resource is left alone.
    void Release();

    const BYTE* GetData() const { return m_data; }
    bool Is8Bit() const { return m_8bit; }
    DWORD GetRate() const { return m_rate; }
    DWORD GetLength() const { return m_length; }
    bool OwnsData() const { return m_ownsData; }

    void SetVolume(DWORD volume) { m_volume = volume > 64 ? 64 : volume; }
    DWORD GetVolume() const { return m_volume; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop; }
    // Pan 0..255, 128 the centre; larger values are limited to 255.
    void SetPan(DWORD pan) { m_pan = pan > 255 ? 255 : pan; }
    DWORD GetPan() const { return m_pan; }
    // -1 = any number of voices may play the sample at once.
    void SetInstanceLimit(int limit) { m_instanceLimit = limit; }
    int GetInstanceLimit() const { return m_instanceLimit; }
    void SetPitch(DWORD pitch) { m_pitch = pitch > 255 ? 255 : pitch; }
    DWORD GetPitch() const { return m_pitch; }

  private:
    bool Parse(const BYTE* image, DWORD size, bool inPlace);
    bool DecodeAdpcm(const BYTE* data, DWORD size, int blockAlign);

    BYTE* m_data = nullptr;
    bool m_8bit = false;
    DWORD m_rate = 0;
    DWORD m_length = 0;
    DWORD m_volume = 64;
    bool m_loop = false;
    DWORD m_pan = 128;
    int m_instanceLimit = -1;
    // Microsoft ADPCM: the start of the format block and the decoder's tables
    // and state.
    BYTE m_format[16] = {};
    int m_samplesPerBlock = 0;
    int m_coefficientCount = 0;
    int m_coefficients[7][2] = {};
    int m_predictor = 0;
    int m_delta = 0;
    int m_sample1 = 0;
    int m_sample2 = 0;
    DWORD m_pitch = 128;
    bool m_ownsData = false;
};

class CSample : public CSoundResource
{
  public:
    CSample();
    ~CSample() override;

    // Volume 0..64 for the next Play.
    virtual void SetVolume(int volume);
    virtual int GetVolume();
    virtual bool LoadFromFile(LPCWSTR name);
    virtual bool LoadFromResource(int id);
    // Plays the sample once or looped on a free sample voice.
    virtual void Play(bool loop);
    // Stops the voice of the latest Play.
    virtual void Stop();
    virtual bool IsPlaying();

    CSampleData* GetData() const { return m_data; }
    int GetHandle() const { return m_handle.load(); }

  private:
    static void OnVoiceEnd(void* user);
    void DropData();

    std::atomic<int> m_handle{-1};
    CSampleData* m_data = nullptr;
};
