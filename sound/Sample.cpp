#include "sound/Sample.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "sound/Module.h"
#include "sound/SoundFile.h"
#include "sound/SoundSystem.h"
#include "support/Helpers.h"

namespace
{
const int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                             768, 614, 512, 409, 307, 230, 230, 230};

// The mixer keeps positions as 24.8 fixed point in 32 bits; longer samples
// are cut to what it can address (about 25 minutes at 11025 Hz).
const DWORD kMaxSampleLength = 0xFF0000;

inline DWORD ReadLe32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

inline int ReadLe16(const BYTE* p)
{
    return p[0] | (p[1] << 8);
}

inline int ReadSigned16(const BYTE* p)
{
    return (int16_t)(uint16_t)ReadLe16(p);
}

inline bool TagIs(const BYTE* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}
} // namespace

CSampleData::CSampleData() = default;

CSampleData::~CSampleData()
{
    Release();
}

void CSampleData::Release()
{
    if (m_ownsData)
        std::free(m_data);
    m_ownsData = false;
    m_data = nullptr;
    m_length = 0;
}

bool CSampleData::LoadFromResource(HINSTANCE instance, int id)
{
    Release();
    const BYTE* image = nullptr;
    DWORD size = 0;
    return FindSoundResource(instance, id, u"WAVE", &image, &size) && Parse(image, size, true);
}

bool CSampleData::LoadFromFile(LPCWSTR name)
{
    Release();
    BYTE* image = nullptr;
    DWORD size = 0;
    if (!ReadProgramFile(name, &image, &size))
        return false;
    bool ok = Parse(image, size, false);
    std::free(image);
    return ok;
}

bool CSampleData::LoadFromMemory(const void* image, DWORD size)
{
    Release();
    return Parse(static_cast<const BYTE*>(image), size, true);
}

// Reads a RIFF WAVE image: the "fmt " chunk right after the RIFF header, then
// the first "data" chunk of the chunks that follow it. Every read stays inside
// the image. With inPlace, PCM data is used where it lies; otherwise it is
// copied into owned memory.
bool CSampleData::Parse(const BYTE* image, DWORD size, bool inPlace)
{
    if (!image || size < 20 || !TagIs(image + 12, "fmt "))
        return false;
    DWORD formatSize = ReadLe32(image + 16);
    const BYTE* format = image + 20;
    DWORD formatAvailable = size - 20 < formatSize ? size - 20 : formatSize;
    if (formatAvailable < 16)
        return false;
    int formatTag = ReadLe16(format);
    int channels = ReadLe16(format + 2);
    DWORD rate = ReadLe32(format + 4);
    int blockAlign = ReadLe16(format + 12);
    int bits = ReadLe16(format + 14);
    if ((bits != 4 && bits != 8 && bits != 16) || channels != 1)
        return false;
    // A rate of 0 would hold its voice for ever without moving.
    if (rate == 0)
        return false;

    uint64_t position = 20 + (uint64_t)formatSize;
    const BYTE* data = nullptr;
    DWORD dataSize = 0;
    while (position + 8 <= size)
    {
        const BYTE* chunk = image + position;
        DWORD chunkSize = ReadLe32(chunk + 4);
        if (TagIs(chunk, "data"))
        {
            data = chunk + 8;
            uint64_t available = size - (position + 8);
            dataSize = chunkSize < available ? chunkSize : (DWORD)available;
            break;
        }
        position += 8 + (uint64_t)chunkSize;
    }
    if (!data)
        return false;
    if (!inPlace && dataSize == 0)
        return false;

    m_rate = rate;
    if (bits == 4)
    {
        if (formatTag != 2 || formatAvailable < 22)
            return false;
        std::memcpy(m_format, format, 16);
        m_samplesPerBlock = ReadLe16(format + 18);
        m_coefficientCount = ReadLe16(format + 20);
        if (m_coefficientCount != 7 || formatAvailable < 22 + 7 * 4)
            return false;
        for (int i = 0; i < 7; ++i)
        {
            m_coefficients[i][0] = ReadSigned16(format + 22 + 4 * i);
            m_coefficients[i][1] = ReadSigned16(format + 24 + 4 * i);
        }
        // Two codes per byte: the codes of a block fill whole bytes, and the
        // block holds its 7-byte header and every code.
        if (m_samplesPerBlock < 2 || (m_samplesPerBlock - 2) % 2 != 0 ||
            blockAlign < 7 + (m_samplesPerBlock - 2) / 2)
            return false;
        return DecodeAdpcm(data, dataSize, blockAlign);
    }
    DWORD length = bits == 16 ? dataSize / 2 : dataSize;
    if (length > kMaxSampleLength)
        length = kMaxSampleLength;
    DWORD bytes = bits == 16 ? length * 2 : length;
    m_8bit = bits == 8;
    if (inPlace)
    {
        m_data = const_cast<BYTE*>(data);
        m_ownsData = false;
    }
    else
    {
        m_data = static_cast<BYTE*>(std::malloc(bytes));
        if (!m_data)
            return false;
        std::memcpy(m_data, data, bytes);
        m_ownsData = true;
    }
    m_length = length;
    return true;
}

// Microsoft ADPCM, mono: each block of blockAlign bytes is a predictor index,
// a delta and two samples, then 4-bit codes, high nibble first. Only whole
// blocks are decoded.
bool CSampleData::DecodeAdpcm(const BYTE* data, DWORD size, int blockAlign)
{
    DWORD blocks = size / (DWORD)blockAlign;
    uint64_t samples = (uint64_t)blocks * (DWORD)m_samplesPerBlock;
    if (samples > kMaxSampleLength)
    {
        blocks = kMaxSampleLength / (DWORD)m_samplesPerBlock;
        samples = (uint64_t)blocks * (DWORD)m_samplesPerBlock;
    }
    if (blocks == 0)
        return false;
    int16_t* out = static_cast<int16_t*>(std::malloc((size_t)samples * 2));
    if (!out)
        return false;
    int16_t* write = out;
    for (DWORD b = 0; b < blocks; ++b)
    {
        const BYTE* block = data + (size_t)b * (DWORD)blockAlign;
        m_predictor = block[0];
        if (m_predictor >= m_coefficientCount)
        {
            std::free(out);
            return false;
        }
        m_delta = ReadSigned16(block + 1);
        m_sample1 = ReadSigned16(block + 3);
        m_sample2 = ReadSigned16(block + 5);
        const int c1 = m_coefficients[m_predictor][0];
        const int c2 = m_coefficients[m_predictor][1];
        *write++ = (int16_t)m_sample2;
        *write++ = (int16_t)m_sample1;
        const BYTE* codes = block + 7;
        for (int i = 0; i < m_samplesPerBlock - 2; ++i)
        {
            int nibble = (i & 1) ? (codes[i >> 1] & 0x0F) : (codes[i >> 1] >> 4);
            int code = nibble >= 8 ? nibble - 16 : nibble;
            int64_t prediction = ((int64_t)m_sample1 * c1 + (int64_t)m_sample2 * c2) / 256;
            prediction += (int64_t)code * m_delta;
            if (prediction < -32768)
                prediction = -32768;
            else if (prediction > 32767)
                prediction = 32767;
            m_sample2 = m_sample1;
            m_sample1 = (int)prediction;
            *write++ = (int16_t)prediction;
            int64_t delta = (int64_t)m_delta * kAdaptation[nibble] / 256;
            if (delta < 16)
                delta = 16;
            // Runs of large codes would grow the delta without end.
            if (delta > INT_MAX / 768)
                delta = INT_MAX / 768;
            m_delta = (int)delta;
        }
    }
    m_data = reinterpret_cast<BYTE*>(out);
    m_ownsData = true;
    m_8bit = false;
    m_length = (DWORD)samples;
    return true;
}

CSample::CSample() = default;
CSample::~CSample() = default;

void CSample::OnVoiceEnd(void* user)
{
    static_cast<CSample*>(user)->m_handle = -1;
}

void CSample::Play(bool loop)
{
    if (!m_data)
        return;
    m_data->SetLoop(loop);
    // The handle is stored under the mixing lock: a short voice may end (and
    // its callback clear the handle) as soon as the lock is left.
    if (GetSoundSystem()->PlaySample(m_data, &CSample::OnVoiceEnd, this, &m_handle) < 0)
        m_handle = -1;
}
