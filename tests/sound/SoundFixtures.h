// Small builders for module and WAVE images used by the sound tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A 4-channel, 31-sample module assembled in memory.
struct ModuleImage
{
    // Lengths and loop points count 16-bit words, so 64 bytes of data are 32 words.
    struct SampleRecord
    {
        int lengthWords = 0;
        int finetune = 0;
        int volume = 64;
        int loopStartWords = 0;
        int loopLengthWords = 0;
        std::vector<int8_t> data; // 2 x lengthWords bytes (shorter cuts the module)
    };

    int songLength = 1;
    int restart = 127;
    // Build stores at most 128 entries and takes songLength as it is, so the two have to be set
    // together.
    std::vector<int> orders{0};
    int patternCount = 1; // patterns stored
    std::vector<uint8_t> patterns = std::vector<uint8_t>(1024);
    // Slots are numbered from 1; Build skips samples[0].
    SampleRecord samples[32];

    // Clears every pattern, so it has to come before SetCell.
    void SetPatterns(int count)
    {
        patternCount = count;
        patterns.assign(1024 * (size_t)count, 0);
    }

    void SetCell(int pattern, int row, int channel, int period, int sample, int effect, int param)
    {
        // Rows take 16 bytes and cells 4: pattern 1, row 2, channel 1 starts at 1024 + 32 + 4 =
        // 1060. The pattern must already be stored.
        uint8_t* cell = &patterns[(size_t)pattern * 1024 + row * 16 + channel * 4];
        // The sample number is split over two bytes around the 12-bit period: sample 1 at period
        // 428 (0x1AC) without effect gives 01 AC 10 00.
        cell[0] = (uint8_t)((sample & 0xF0) | ((period >> 8) & 0x0F));
        cell[1] = (uint8_t)(period & 0xFF);
        cell[2] = (uint8_t)(((sample & 0x0F) << 4) | (effect & 0x0F));
        cell[3] = (uint8_t)param;
    }

    // A sample of the given bytes, looping when loopLengthWords > 1.
    void SetSample(int n, std::vector<int8_t> data, int volume = 64, int loopStartWords = 0,
                   int loopLengthWords = 0, int finetune = 0)
    {
        SampleRecord& s = samples[n];
        // Has to run before the move empties data. An odd byte is not counted: 5 bytes give 2
        // words.
        s.lengthWords = (int)(data.size() / 2);
        s.data = std::move(data);
        s.volume = volume;
        s.loopStartWords = loopStartWords;
        s.loopLengthWords = loopLengthWords;
        s.finetune = finetune;
    }

    std::vector<uint8_t> Build() const
    {
        // The header is 20 bytes of title, 31 records of 30, the length and restart bytes, 128
        // orders and a 4-byte tag: 1084 in all.
        std::vector<uint8_t> out(1084, 0);
        std::memcpy(out.data(), "test module", 11);
        for (int n = 1; n <= 31; ++n)
        {
            uint8_t* r = &out[20 + 30 * (n - 1)];
            const SampleRecord& s = samples[n];
            // Module words are stored high byte first, unlike the WAVE fields below.
            r[22] = (uint8_t)(s.lengthWords >> 8);
            r[23] = (uint8_t)s.lengthWords;
            r[24] = (uint8_t)s.finetune;
            r[25] = (uint8_t)s.volume;
            r[26] = (uint8_t)(s.loopStartWords >> 8);
            r[27] = (uint8_t)s.loopStartWords;
            r[28] = (uint8_t)(s.loopLengthWords >> 8);
            r[29] = (uint8_t)s.loopLengthWords;
        }
        out[950] = (uint8_t)songLength;
        out[951] = (uint8_t)restart;
        // A 129th order would land on the tag at 1080.
        for (size_t i = 0; i < orders.size() && i < 128; ++i)
            out[952 + i] = (uint8_t)orders[i];
        std::memcpy(&out[1080], "M.K.", 4);
        out.insert(out.end(), patterns.begin(), patterns.end());
        for (int n = 1; n <= 31; ++n)
            out.insert(out.end(), samples[n].data.begin(), samples[n].data.end());
        return out;
    }
};

// A RIFF WAVE image: the "fmt " chunk, then any chunks in order.
struct WaveImage
{
    std::vector<uint8_t> bytes;

    // Low byte first. Negative values keep their two's complement bits: -256 becomes 00 FF.
    static void Put16(std::vector<uint8_t>& v, int x)
    {
        v.push_back((uint8_t)x);
        v.push_back((uint8_t)(x >> 8));
    }
    static void Put32(std::vector<uint8_t>& v, uint32_t x)
    {
        for (int i = 0; i < 4; ++i)
            v.push_back((uint8_t)(x >> (8 * i)));
    }

    WaveImage()
    {
        bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    }

    // A PCM format chunk; extra bytes of zeros follow the 16-byte body.
    WaveImage& Format(int tag, int channels, uint32_t rate, int bits, int extra = 0, int blockAlign = -1)
    {
        std::vector<uint8_t> body;
        Put16(body, tag);
        Put16(body, channels);
        Put32(body, rate);
        // A blockAlign from 0 up replaces the computed frame size, which is 2 for 16-bit mono.
        int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
        Put32(body, rate * (uint32_t)align);
        Put16(body, align);
        Put16(body, bits);
        body.resize(body.size() + (size_t)extra, 0);
        return Chunk("fmt ", body);
    }

    // Microsoft ADPCM format chunk with the standard coefficient pairs.
    WaveImage& AdpcmFormat(uint32_t rate, int blockAlign, int samplesPerBlock, int coefficientCount = 7)
    {
        static const int kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64},
                                                {240, 0}, {460, -208}, {392, -232}};
        std::vector<uint8_t> body;
        Put16(body, 2);
        Put16(body, 1);
        Put32(body, rate);
        Put32(body, rate * (uint32_t)blockAlign / (uint32_t)samplesPerBlock);
        Put16(body, blockAlign);
        Put16(body, 4);
        // The extension holds two 16-bit counts and seven pairs of 4 bytes: 2 + 2 + 28 = 32. It
        // stays so when coefficientCount differs.
        Put16(body, 32);
        Put16(body, samplesPerBlock);
        Put16(body, coefficientCount);
        for (int i = 0; i < 7; ++i)
        {
            Put16(body, kCoefficients[i][0]);
            Put16(body, kCoefficients[i][1]);
        }
        return Chunk("fmt ", body);
    }

    // A declaredSize from 0 up is written in place of the real size, so a header can disagree with
    // its body. No pad byte follows an odd body.
    WaveImage& Chunk(const char* tag, const std::vector<uint8_t>& body, int64_t declaredSize = -1)
    {
        bytes.insert(bytes.end(), tag, tag + 4);
        Put32(bytes, declaredSize >= 0 ? (uint32_t)declaredSize : (uint32_t)body.size());
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out = bytes;
        // The RIFF size leaves out the tag and the size field themselves, 8 bytes. Working on a
        // copy lets more chunks be added and Build be called again.
        uint32_t riffSize = (uint32_t)out.size() - 8;
        for (int i = 0; i < 4; ++i)
            out[4 + i] = (uint8_t)(riffSize >> (8 * i));
        return out;
    }
};

inline std::string ScratchPath(const std::string& name)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    return std::string(scratch ? scratch : "/tmp") + "/" + name;
}

// Widens byte by byte with no decoding, so the text should be plain ASCII.
inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}
