// orbisk-render-module: plays a module file through the game's own module
// player and mixer and writes what they produce to a WAV file, listing where
// every row starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/Module.h"
#include "sound/ModulePlayer.h"
#include "sound/SoundSystem.h"
#include "tools/sound/WavFile.h"

namespace
{
// Options are parsed first, then the module is loaded and handed to a sound system opened without
// a device. The main loop pulls the mix one frame at a time, so a change in the player's row count
// can be tied to an exact output frame. The frames gather in memory and are written in one go at
// the end.
const char kUsage[] =
    "usage: orbisk-render-module [options] MODULE OUTPUT.wav\n"
    "\n"
    "Plays MODULE (4 channels, 31 samples, as in the game's PTMOD resources)\n"
    "through the game's own player and mixer and writes the output to\n"
    "OUTPUT.wav. Prints one line for every row start:\n"
    "    frame <output frame> order <order position> row <row>\n"
    "and a last line with the frame where playing ended and why.\n"
    "\n"
    "options:\n"
    "  --rate HZ        output rate, 11025 (default), 22050 or 44100; any other\n"
    "                   rate plays at 22050, as in the game\n"
    "  --bits 8|16      output sample size (default 16)\n"
    "  --stereo         two channels with the module's channel pans (default mono)\n"
    "  --loop           play looping, as the game plays its music; then --seconds\n"
    "                   decides the length (default 60)\n"
    "  --seconds S      stop after S seconds of output (default: at the end of the\n"
    "                   song, at most 600)\n"
    "  --volume V       module volume 0..64 (default 64)\n"
    "  --separation S   channel separation 0..255 (default 255)\n"
    "  --quiet          do not list the rows\n"
    "  --help           this text\n"
    "\n"
    "At 11025 Hz, speed 6 and 50 ticks a second a row lasts 1327 frames.\n";

// Accepts a decimal number only if the whole text is used and it lies in low..high; *value stays
// untouched otherwise. "12x" fails because strtol stops at the x. Empty text needs its own test,
// since it would otherwise read as 0. A number too big for long is clamped by strtol and then
// fails the range test.
bool ParseNumber(const char* text, long low, long high, long* value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < low || v > high)
        return false;
    *value = v;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // -1 means that --seconds was not given; the option itself accepts nothing below 1.
    long rate = 11025, bits = 16, seconds = -1, volume = 64, separation = 255;
    bool stereo = false, loop = false, quiet = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        // Tested before each argv[++i], so an option that comes last without its value is refused
        // instead of reading past the arguments.
        bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (arg == "--rate")
            ok = hasValue && ParseNumber(argv[++i], 1, 1000000, &rate);
        else if (arg == "--bits")
            ok = hasValue && ParseNumber(argv[++i], 8, 16, &bits) && (bits == 8 || bits == 16);
        else if (arg == "--seconds")
            ok = hasValue && ParseNumber(argv[++i], 1, 3600, &seconds);
        else if (arg == "--volume")
            ok = hasValue && ParseNumber(argv[++i], 0, 64, &volume);
        else if (arg == "--separation")
            ok = hasValue && ParseNumber(argv[++i], 0, 255, &separation);
        else if (arg == "--stereo")
            stereo = true;
        else if (arg == "--loop")
            loop = true;
        else if (arg == "--quiet")
            quiet = true;
        else if (!arg.empty() && arg[0] == '-')
            ok = false;
        else
            names.push_back(arg);
        // arg was copied before i moved on to the value, so the message names the option and not
        // its value.
        if (!ok)
        {
            std::fprintf(stderr, "orbisk-render-module: bad option %s\n\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (names.size() != 2)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Has to wait until all options are read, because --loop may come after the other arguments.
    if (seconds < 0)
        seconds = loop ? 60 : 600;

    // Declared before the sound system, which is given its address, so that it is destroyed after
    // it.
    CModuleData module;
    if (!module.LoadFromFile(AbsoluteWidePath(names[0]).c_str()))
    {
        std::fprintf(stderr, "orbisk-render-module: %s is not a module the game can play\n", names[0].c_str());
        return 1;
    }
    module.SetLoop(loop);
    module.SetVolume((DWORD)volume);
    module.SetSeparation((DWORD)separation);

    CSoundSystem system;
    if (!system.OpenWithoutDevice((DWORD)rate, (DWORD)bits, stereo ? 1 : 0, 1, 8) ||
        system.PlayModule(&module) != 0)
    {
        std::fprintf(stderr, "orbisk-render-module: the player refused %s\n", names[0].c_str());
        return 1;
    }
    CModulePlayer* player = system.GetModulePlayer(0);
    const DWORD frameBytes = system.GetBytesPerFrame();
    // Counts frames at the rate the system really uses, which may differ from the one asked for:
    // 10 seconds at 22050 Hz give 220500 frames.
    const uint64_t limit = (uint64_t)seconds * system.GetRate();
    std::printf("rate %u Hz, %d-bit, %s\n", system.GetRate(), system.Is16Bit() ? 16 : 8,
                system.IsStereo() ? "stereo" : "mono");

    std::vector<uint8_t> output;
    // Reserves at most 2646000 frames, one minute at 44100 Hz; a longer rendering lets the vector
    // grow.
    output.reserve((size_t)(limit < 44100 * 60 ? limit : 44100 * 60) * frameBytes);
    // Room for the largest frame, two channels of 16 bits.
    uint8_t frame[4];
    DWORD rows = 0;
    uint64_t f = 0;
    for (; f < limit && player->IsPlaying(); ++f)
    {
        system.MixBuffer(frame, frameBytes);
        // Every earlier frame was kept, so f is also this frame's position in the output file.
        if (player->GetRowsRead() != rows)
        {
            rows = player->GetRowsRead();
            if (!quiet)
                std::printf("frame %llu order %d row %d\n", (unsigned long long)f, player->GetLastOrder(),
                            player->GetLastRow());
        }
        // The frame on which the song ends is silence from the player.
        if (player->IsPlaying())
            output.insert(output.end(), frame, frame + frameBytes);
    }
    // Counts the frames kept, without the silent one. If the player is still playing here, only
    // the limit can have ended the loop.
    std::printf("end at frame %llu (%s)\n", (unsigned long long)output.size() / frameBytes,
                player->IsPlaying() ? "time limit" : "song ended");
    // The header is built from the system's own format, not from the options, so that it matches
    // the bytes mixed.
    if (!WriteWavFile(names[1], output, system.GetRate(), system.IsStereo() ? 2 : 1, system.Is16Bit() ? 16 : 8))
    {
        std::fprintf(stderr, "orbisk-render-module: cannot write %s\n", names[1].c_str());
        return 1;
    }
    return 0;
}
