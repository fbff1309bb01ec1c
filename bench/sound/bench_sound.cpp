// Speed of the mixer and the module player, as multiples of real time.
//
//   mixer: 32 sample voices and one module at 11025 Hz, 16-bit mono
//          (budget: at least 500 x real time; counter budget_ratio = x / 500);
//   player: the module player alone against libopenmpt rendering the same
//          module at the same rate, mono, without interpolation or volume
//          ramping (counter ratio = libopenmpt's time / ours; above 1 means
//          ours is faster).
#include <benchmark/benchmark.h>

#include <libopenmpt/libopenmpt.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"

namespace
{
const DWORD kRate = 11025;
const std::string kMusic = SOUND_BENCH_MUSIC;
const char* const kModules[] = {"139_front_end.mod", "196_in_game.mod"};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A looping 8-bit effect of 0.2 s with a changing waveform.
std::vector<uint8_t> EffectImage(int voice)
{
    std::vector<uint8_t> data(2205);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(128 + ((int)(i * (3 + voice)) % 200) - 100);
    std::vector<uint8_t> image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  1,   0,   1,   0,   0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0,
                                  'd', 'a', 't', 'a'};
    uint32_t size = (uint32_t)data.size();
    for (int i = 0; i < 4; ++i)
        image.push_back((uint8_t)(size >> (8 * i)));
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

// One of the game's modules, looping; false (and the benchmark skipped) when
// it is missing.
bool LoadMusic(const std::string& name, benchmark::State& state, std::vector<uint8_t>& bytes, CModuleData& music)
{
    bytes = ReadFile(kMusic + "/" + name);
    if (!music.LoadFromMemory(bytes.data(), (DWORD)bytes.size()))
    {
        state.SkipWithError("module missing");
        return false;
    }
    music.SetLoop(true);
    return true;
}

void BM_Mixer32VoicesAndModule(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    CModuleData music;
    if (!LoadMusic("196_in_game.mod", state, bytes, music))
        return;
    CSoundSystem system;
    system.OpenWithoutDevice(kRate, 16, 0, 3, 32);
    std::vector<std::vector<uint8_t>> images;
    std::vector<CSampleData> effects(32);
    for (int v = 0; v < 32; ++v)
    {
        images.push_back(EffectImage(v));
        effects[(size_t)v].LoadFromMemory(images.back().data(), (DWORD)images.back().size());
        effects[(size_t)v].SetLoop(true);
        effects[(size_t)v].SetPitch((DWORD)(96 + 2 * v)); // steps that are not whole samples
        system.PlaySample(&effects[(size_t)v], nullptr, nullptr);
    }
    system.PlayModule(&music);
    std::vector<uint8_t> buffer(system.GetBufferSize());
    const DWORD frames = system.GetBufferSize() / system.GetBytesPerFrame();
    for (auto _ : state)
    {
        system.MixBuffer(buffer.data(), (DWORD)buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    double seconds = (double)state.iterations() * frames / kRate;
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["budget_ratio"] = benchmark::Counter(seconds / 500.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer32VoicesAndModule);

// Renders the same module with both players, one buffer of each per
// iteration, and times each side on its own.
void BM_PlayerVersusLibopenmpt(benchmark::State& state)
{
    const char* name = kModules[state.range(0)];
    std::vector<uint8_t> bytes;
    CModuleData music;
    if (!LoadMusic(name, state, bytes, music))
        return;
    CSoundSystem system;
    system.OpenWithoutDevice(kRate, 16, 0, 1, 8);
    system.PlayModule(&music);

    openmpt_module* peer = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (!peer)
    {
        state.SkipWithError("libopenmpt refused the module");
        return;
    }
    openmpt_module_set_repeat_count(peer, -1);
    openmpt_module_set_render_param(peer, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    openmpt_module_set_render_param(peer, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, 0);

    const size_t frames = 4096;
    std::vector<int16_t> ours(frames), theirs(frames);
    double oursSeconds = 0, theirsSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        system.MixBuffer(ours.data(), (DWORD)(frames * 2));
        auto t1 = Clock::now();
        openmpt_module_read_mono(peer, (int32_t)kRate, frames, theirs.data());
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double audio = (double)state.iterations() * frames / kRate;
    state.counters["ours_x_realtime"] = audio / oursSeconds;
    state.counters["libopenmpt_x_realtime"] = audio / theirsSeconds;
    state.counters["ratio"] = theirsSeconds / oursSeconds;
    state.SetLabel(name);
    openmpt_module_destroy(peer);
}
BENCHMARK(BM_PlayerVersusLibopenmpt)->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
