// A WAVE image from arbitrary bytes, read as a resource (in place) and as a
// file (copied), then played through the mixer until it ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/Sample.h"
#include "sound/SoundSystem.h"

namespace
{
// Builds a mixer of its own for each sample, and the local system goes away on return, so nothing
// carries over between the two loads of one input.
void Play(const CSampleData& sample)
{
    CSoundSystem system;
    // An odd length opens stereo and an even one mono, so inputs reach both mixes.
    if (!system.OpenWithoutDevice(11025, 16, sample.GetLength() % 2, 3, 8))
        return;
    if (system.PlaySample(&sample, nullptr, nullptr) < 0)
        return;
    std::vector<uint8_t> buffer(system.GetBufferSize());
    // The limit of fifty buffers keeps a very long sample from holding up the run.
    for (int i = 0; i < 50 && system.GetVoice(3)->IsPlaying(); ++i)
        system.MixBuffer(buffer.data(), (DWORD)buffer.size());
}

std::u16string ScratchFile()
{
    std::string path = "/tmp/orbisk-fuzz-wave-" + std::to_string(getpid()) + ".wav";
    return std::u16string(path.begin(), path.end());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSampleData resource;
    if (resource.LoadFromMemory(data, (DWORD)size))
        Play(resource);

    static const std::u16string path = ScratchFile();
    std::string narrow(path.begin(), path.end());
    if (FILE* file = std::fopen(narrow.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        // Closed before the load, so that the buffered bytes are in the file when LoadFromFile
        // opens it.
        std::fclose(file);
        CSampleData copy;
        if (copy.LoadFromFile(path.c_str()))
            Play(copy);
        std::remove(narrow.c_str());
    }
    return 0;
}
