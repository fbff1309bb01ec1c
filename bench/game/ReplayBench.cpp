// Replays: watching one at 8x on the game screen, and loading the longest
// one a record can hold.
//
// WatchAt8x plays a bot's game back at 8x on the real screen (the harness's
// virtual clock, so no frame waits) and divides the time taken by the frames
// shown: "frame_us" a frame's cost with the rules' work of that frame in it,
// "budget_x" how many times it fits into the budget of 2 % of the 33 ms
// frame period (above 1 = within budget).
//
// LoadLongestBytes and LoadLongestCode read the longest replay a record keeps
// (REPLAY_MAX_ACTIONS actions) from its bytes and from its shared code;
// "frames_x" is how many such loads fit into one 33 ms frame.
//
// CheckPerAction runs a whole bot game through the rules without a window,
// as a pasted code is checked; "actions_per_frame" is how many actions of a
// replay are checked in one frame's time.
#include "tests/game/GameSession.h"

#include <benchmark/benchmark.h>

#include "game/Replay.h"
#include "game/ReplayRun.h"
#include "game/ReplayWatch.h"

#include <chrono>

namespace
{
CReplay BotGame(GameSession& s, int moves)
{
    CGameScreen* g = s.Game();
    for (int i = 0; i < moves && s.ScreenId() == SCREEN_GAME && !g->IsGameOver(); ++i)
    {
        BotMove m;
        if (!BotMissionMove(g->MissionColour(g->MissionPosition() % MISSION_LENGTH), &m))
            break;
        s.Move(m);
    }
    CReplay replay;
    g->GetReplay(&replay);
    return replay;
}

void WatchAt8x(benchmark::State& state)
{
    GameSession s;
    if (!s.Start() || !s.EnterGame())
    {
        state.SkipWithError("the game did not start");
        return;
    }
    CReplay replay = BotGame(s, 40);
    s.Tap(kExitButton);
    s.WaitFor(SCREEN_MENU);
    uint64_t frames = 0;
    s.h.OnFrameShown([&] { ++frames; });
    double seconds = 0;
    uint64_t counted = 0;
    for (auto _ : state)
    {
        SetReplayToWatch(replay, SCREEN_MENU);
        s.Tap(kMenuPlay);
        s.WaitFor(SCREEN_GAME);
        CGameScreen* g = s.Game();
        s.Key('8', 10);
        s.h.RunUntil([&] { return g->WatchSpeed() == 8; }, 2000);
        frames = 0;
        auto start = std::chrono::steady_clock::now();
        s.h.RunUntil([&] { return g->WatchPosition() >= replay.actions.size(); }, 600000);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += took;
        counted += frames;
        state.SetIterationTime(took);
        s.Key(VK_ESCAPE, 100);
        s.WaitFor(SCREEN_MENU);
    }
    double perFrame = counted ? seconds / (double)counted : 0;
    state.counters["frames"] = (double)counted / (double)state.iterations();
    state.counters["frame_us"] = perFrame * 1e6;
    state.counters["budget_x"] = perFrame > 0 ? 0.02 * (1.0 / 30.0) / perFrame : 0;
}

CReplay Longest()
{
    CReplay replay;
    replay.mode = 224038080u;
    replay.seed = 12345;
    replay.score = 99999;
    replay.name = u"ABCDEFGHIJ";
    // Taps over the whole field, as a long game's are.
    for (size_t i = 0; i < REPLAY_MAX_ACTIONS; ++i)
        replay.actions.push_back((BYTE)((i * 37 + i / 64) % 64));
    return replay;
}

void LoadLongestBytes(benchmark::State& state)
{
    std::vector<BYTE> bytes;
    EncodeReplay(Longest(), &bytes);
    for (auto _ : state)
    {
        CReplay replay;
        benchmark::DoNotOptimize(DecodeReplay(bytes.data(), bytes.size(), &replay, nullptr));
    }
    state.counters["frames_x"] = benchmark::Counter((double)state.iterations() / 30.0, benchmark::Counter::kIsRate);
}

void LoadLongestCode(benchmark::State& state)
{
    std::string code = EncodeReplayCode(Longest());
    for (auto _ : state)
    {
        CReplay replay;
        benchmark::DoNotOptimize(DecodeReplayCode(code, &replay, nullptr));
    }
    state.counters["frames_x"] = benchmark::Counter((double)state.iterations() / 30.0, benchmark::Counter::kIsRate);
    state.counters["code_chars"] = (double)code.size();
}

void CheckPerAction(benchmark::State& state)
{
    GameSession s;
    if (!s.Start() || !s.EnterGame())
    {
        state.SkipWithError("the game did not start");
        return;
    }
    CReplay replay = BotGame(s, 200);
    replay.score = (DWORD)s.Game()->Score();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunReplay(replay));
    state.counters["actions"] = (double)replay.actions.size();
    state.counters["actions_per_frame"] =
        benchmark::Counter((double)state.iterations() * (double)replay.actions.size() / 30.0,
                           benchmark::Counter::kIsRate);
}

BENCHMARK(WatchAt8x)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadLongestBytes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(LoadLongestCode)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(CheckPerAction)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();
