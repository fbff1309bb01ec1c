// A whole frame of the game screen in the middle of a game: input, tweens
// (a selection ring turning, trail ghosts gone), every widget drawn into the
// back buffer, the update hook, the flip. "frame_share_%" is the frame's share
// of the 33 ms frame period; "budget_x" is how many times it fits into the
// budget of 2 % of that period (above 1 = within budget).
//
// GameScreenFrame draws every pixel of every frame; GameScreenFrameAsShown is
// the frame as the program runs it, where the back buffer draws again only
// what changed since the frame before.
#include "tests/game/GameSession.h"

#include <benchmark/benchmark.h>

#include "gd205/gd205.h"

namespace
{
void Frames(benchmark::State& state, bool whole)
{
    GameSession s;
    if (!s.Start() || !s.EnterGame())
    {
        state.SkipWithError("the game did not start");
        return;
    }
    CGameScreen* g = s.Game();
    // A field well filled with planets and seeds, and a planet selected.
    for (int i = 0; i < 20 && s.ScreenId() == SCREEN_GAME; ++i)
    {
        BotMove m;
        if (!BotMissionMove(g->MissionColour(g->MissionPosition() % MISSION_LENGTH), &m))
            break;
        s.Move(m);
    }
    for (const BotMove& m : BotLegalMoves())
        if (IsPlanet(CPlanetField::Cell(m.sc, m.sr)))
        {
            s.TapCell(m.sc, m.sr);
            break;
        }
    s.h.RunFor(1000);
    int widgets = g->GetDrawList().Count();
    DWORD tick = GetTickCount();
    CGapiSurface* back = g_app->GetBackBuffer();
    CGapiDisplay* display = g_app->GetDisplay();
    for (auto _ : state)
    {
        if (whole)
            back->GetBuffer(); // pixels open to writing: the next frame is drawn whole
        g->Frame(tick += 33);
        display->Flip();
    }
    state.counters["frame_share_%"] =
        benchmark::Counter((double)state.iterations() / 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["budget_x"] =
        benchmark::Counter((double)state.iterations() * 0.02 / 30.0, benchmark::Counter::kIsRate);
    state.counters["widgets"] = widgets;
}
void GameScreenFrame(benchmark::State& state)
{
    Frames(state, true);
}

void GameScreenFrameAsShown(benchmark::State& state)
{
    Frames(state, false);
}

BENCHMARK(GameScreenFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GameScreenFrameAsShown)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();
