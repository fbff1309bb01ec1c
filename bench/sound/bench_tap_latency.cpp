// How long the click of a tap takes to reach the audio device: from the
// moment the game starts the click to the moment the first sample of it is
// handed to SDL's output (SDL's dummy driver, which takes sound at the real
// rate), counted to that sample's place inside the piece handed over.
//
// Each iteration starts one click and waits for it: at a moment spread over
// a quarter second, or after four seconds of silence; the counters give the
// median, the mean and the slowest of all taps in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::atomic<int64_t> g_heardAt{0}; // steady clock, microseconds; 0 = not yet
std::atomic<bool> g_listening{false};
DWORD g_bytesPerSecond = 0;

int64_t Micros(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// Output is 16-bit mono: silence is 0, the click is the first other value.
void OnPlayed(const BYTE* data, DWORD bytes)
{
    if (!g_listening.load() || g_heardAt.load() != 0)
        return;
    const int64_t now = Micros(Clock::now());
    for (DWORD i = 0; i + 1 < bytes; i += 2)
        if (data[i] != 0 || data[i + 1] != 0)
        {
            g_heardAt = now + (int64_t)i * 1000000 / g_bytesPerSecond;
            return;
        }
}

// Taps spread over a quarter second (pause before each one, in
// microseconds, from the seed), or, with quietMs, each after that long a
// silence.
void MeasureTaps(benchmark::State& state, int quietMs)
{
    std::ifstream in(std::string(SOUND_BENCH_EFFECTS) + "/141_click.wav", std::ios::binary);
    std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
    CSampleData click;
    if (!click.LoadFromMemory(image.data(), (DWORD)image.size()))
    {
        state.SkipWithError("click missing");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundConfig config = {11025, 16, 0, 16, 32};
    if (!OpenSound(config) || TestWaveOutDeviceKind() != "sdl")
    {
        state.SkipWithError("no SDL output");
        return;
    }
    g_bytesPerSecond = GetSoundSystem()->GetRate() * GetSoundSystem()->GetBytesPerFrame();
    TestWaveOutSetPlayedHook(&OnPlayed);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<double> taps;
    unsigned seed = 12345;
    for (auto _ : state)
    {
        seed = seed * 1103515245u + 12345u;
        std::this_thread::sleep_for(quietMs ? std::chrono::microseconds(quietMs * 1000 + (seed >> 8) % 100000)
                                            : std::chrono::microseconds(50000 + (seed >> 8) % 250000));
        g_heardAt = 0;
        g_listening = true;
        const int64_t start = Micros(Clock::now());
        int handle = GetSoundSystem()->PlaySample(&click, nullptr, nullptr);
        while (g_heardAt.load() == 0 && handle >= 0 && Micros(Clock::now()) - start < 2000000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        g_listening = false;
        const double ms = g_heardAt.load() ? (double)(g_heardAt.load() - start) / 1000.0 : 2000.0;
        taps.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        // Let the click end before the next tap.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    TestWaveOutSetPlayedHook(nullptr);
    CloseSound();
    std::sort(taps.begin(), taps.end());
    double sum = 0;
    for (double t : taps)
        sum += t;
    state.counters["median_ms"] = taps[taps.size() / 2];
    state.counters["mean_ms"] = sum / (double)taps.size();
    state.counters["max_ms"] = taps.back();
}

void BM_TapToDevice(benchmark::State& state)
{
    MeasureTaps(state, 0);
}
BENCHMARK(BM_TapToDevice)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// The first tap after four seconds of silence, when the output may have let
// the device go and opens it again.
void BM_TapAfterQuiet(benchmark::State& state)
{
    MeasureTaps(state, 4000);
}
BENCHMARK(BM_TapAfterQuiet)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
