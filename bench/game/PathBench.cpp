// The path search at its worst: an empty field, one planet, the pair of
// cells that makes the depth-first search visit the most cells. Reported as
// a share of the 33 ms frame period and of the 1 ms budget.
#include "tests/game/TestGame.h"

#include <benchmark/benchmark.h>

namespace
{
class CCountingGame : public CTestGame
{
public:
    long calls = 0;
    bool SearchPath(int column, int row, int distance) override
    {
        ++calls;
        return CTestGame::SearchPath(column, row, distance);
    }
};

struct Pair
{
    int sc, sr, dc, dr;
    long calls;
};

Pair WorstPair(CCountingGame& g)
{
    Pair worst{0, 0, 0, 0, -1};
    for (int s = 0; s < FIELD_CELLS; ++s)
        for (int d = 0; d < FIELD_CELLS; ++d)
        {
            if (s == d)
                continue;
            int sc = s / 8, sr = s % 8, dc = d / 8, dr = d % 8;
            g.ClearAll();
            g.Put(sc, sr, 1);
            g.PrepareSearch(sc, sr, dc, dr);
            g.calls = 0;
            g.SearchPath(sc, sr, 1);
            if (g.calls > worst.calls)
                worst = {sc, sr, dc, dr, g.calls};
        }
    return worst;
}

void SearchPathWorstCase(benchmark::State& state)
{
    CCountingGame g;
    Pair worst = WorstPair(g);
    g.ClearAll();
    g.Put(worst.sc, worst.sr, 1);
    for (auto _ : state)
    {
        g.PrepareSearch(worst.sc, worst.sr, worst.dc, worst.dr);
        bool found = g.SearchPath(worst.sc, worst.sr, 1);
        g.BuildPath();
        benchmark::DoNotOptimize(found);
    }
    double n = (double)state.iterations();
    // seconds per search / frame period (1/30 s), in percent
    state.counters["frame_share_%"] = benchmark::Counter(n / 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // how many times the search fits into its budget of 1 ms
    state.counters["budget_x"] = benchmark::Counter(n * 0.001, benchmark::Counter::kIsRate);
    state.counters["search_calls"] = (double)worst.calls;
    state.SetLabel("from " + std::to_string(worst.sc) + "," + std::to_string(worst.sr) + " to " +
                   std::to_string(worst.dc) + "," + std::to_string(worst.dr));
}
BENCHMARK(SearchPathWorstCase)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();
