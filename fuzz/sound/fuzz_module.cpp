// A module from arbitrary bytes: loaded, then played looping for three
// seconds of output, mono and stereo, with every effect the bytes ask for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/Module.h"
#include "sound/SoundSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CModuleData module;
    if (!module.LoadFromMemory(data, (DWORD)size))
        return 0;
    module.SetLoop(size % 2 == 0);
    module.SetPitch(data[0]);
    bool stereo = size % 3 == 0;
    CSoundSystem system;
    if (!system.OpenWithoutDevice(11025, 16, stereo ? 1 : 0, 1, 8))
        return 0;
    if (system.PlayModule(&module) != 0)
        return 0;
    std::vector<uint8_t> buffer(system.GetBufferSize());
    for (int i = 0; i < 3 * 11025 / 496 && system.GetVoice(0)->IsPlaying(); ++i)
        system.MixBuffer(buffer.data(), (DWORD)buffer.size());
    system.Close();
    return 0;
}
