// Sound effects: the loaded WAVE sample with its playback settings
// (CSampleData) and the handle that plays it (CSample).
//
// Samples are mono PCM, 8-bit unsigned or 16-bit signed little-endian; 4-bit
// Microsoft ADPCM is decoded to 16 bits when it is loaded.
#pragma once

#include <atomic>

#include "platform/wintypes.h"
#include "sound/SoundHandle.h"

class CSampleData : public CSoundSettings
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

    // Pan 0..255, 128 the centre; larger values are limited to 255.
    void SetPan(DWORD pan) { m_pan = pan > 255 ? 255 : pan; }
    DWORD GetPan() const { return m_pan; }
    // -1 = any number of voices may play the sample at once.
    void SetInstanceLimit(int limit) { m_instanceLimit = limit; }
    int GetInstanceLimit() const { return m_instanceLimit; }

  private:
    bool Parse(const BYTE* image, DWORD size, bool inPlace);
    bool DecodeAdpcm(const BYTE* data, DWORD size, int blockAlign);

    BYTE* m_data = nullptr;
    bool m_8bit = false;
    DWORD m_rate = 0;
    DWORD m_length = 0;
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
    bool m_ownsData = false;
};

class CSample : public CSoundHandle<CSampleData>
{
  public:
    CSample();
    ~CSample() override;

    // Plays the sample once or looped on a free sample voice.
    void Play(bool loop) override;

  private:
    static void OnVoiceEnd(void* user);
};
