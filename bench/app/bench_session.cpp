// How fast the harness plays a scripted session: one minute of virtual time
// (1800 frames, a tap every second) with a screen that fills the frame each
// frame. x_realtime is virtual seconds per second of wall time.
#include <benchmark/benchmark.h>

#include "app/Screen.h"
#include "gd205/gd205.h"
#include "tests/harness/Harness.h"

namespace
{
class CFillScreen : public CScreen
{
public:
    CFillScreen() : CScreen(SCREEN_FIRST, 1, 30, true, false) {}
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnUpdate(DWORD time) override { GetBackBuffer()->FillRect(nullptr, (time * 40503u) & 0xFFFFFF, 0, nullptr); }
    void OnStylusDown(int, int) override { ++taps; }
    int taps = 0;
};

void BM_MinuteSession(benchmark::State& state)
{
    for (auto _ : state)
    {
        CHarness h;
        CFillScreen* screen = new CFillScreen;
        RegisterScreen(screen);
        if (!h.Start())
        {
            state.SkipWithError("the harness did not start");
            return;
        }
        for (DWORD at = 500; at < 60000; at += 1000)
            h.Tap(at, 120, 160);
        h.RunUntilTime(60000);
        benchmark::DoNotOptimize(screen->taps);
        h.Finish();
    }
    state.counters["x_realtime"] = benchmark::Counter(60.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MinuteSession)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();
