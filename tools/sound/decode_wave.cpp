// orbisk-decode-wave: reads a WAVE file as the game reads its sound effects
// (8-bit and 16-bit PCM, Microsoft ADPCM) and writes the samples it got as a
// 16-bit PCM WAV file.
#include <cstdio>
#include <string>
#include <vector>

#include "sound/Sample.h"
#include "tools/sound/WavFile.h"

namespace
{
// The samples take one path: CSampleData loads and decodes the input, main widens each sample to a
// signed 16-bit value and packs it into a byte buffer, and WriteWavFile puts a mono header before
// it. The exit code is 2 for bad arguments and 1 when reading or writing fails.
const char kUsage[] =
    "usage: orbisk-decode-wave INPUT.wav OUTPUT.wav\n"
    "\n"
    "Reads INPUT.wav with the game's own WAVE reader (mono; 8-bit or 16-bit\n"
    "PCM, or 4-bit Microsoft ADPCM, which is decoded whole blocks only) and\n"
    "writes the samples as 16-bit mono PCM at the input's rate. 8-bit values\n"
    "become (value - 128) x 256, as the game's mixer hears them. Prints the\n"
    "rate and the number of samples; fails when the game would refuse the file.\n";
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A leading dash counts as an unknown option, so a file named that way has to be given as
    // ./-name.
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CSampleData sample;
    if (!sample.LoadFromFile(AbsoluteWidePath(argv[1]).c_str()))
    {
        std::fprintf(stderr, "orbisk-decode-wave: the game would refuse %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> out;
    out.reserve((size_t)sample.GetLength() * 2);
    const BYTE* data = sample.GetData();
    for (DWORD i = 0; i < sample.GetLength(); ++i)
    {
        // GetLength counts samples, not bytes, hence the 2 * i for 16-bit data. Bytes 0, 128 and
        // 255 become -32768, 0 and 32512; the pair FF FF joins to 65535, which the int16_t cast
        // turns into -1.
        int value = sample.Is8Bit() ? ((int)data[i] - 128) * 256 : (int)(int16_t)(data[2 * i] | (data[2 * i + 1] << 8));
        out.push_back((uint8_t)value);
        out.push_back((uint8_t)(value >> 8));
    }
    std::printf("%u Hz, %s, %u samples\n", sample.GetRate(), sample.Is8Bit() ? "8-bit" : "16-bit",
                sample.GetLength());
    if (!WriteWavFile(argv[2], out, sample.GetRate(), 1, 16))
    {
        std::fprintf(stderr, "orbisk-decode-wave: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
