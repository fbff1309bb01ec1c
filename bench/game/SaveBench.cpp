// What keeping the game after a turn costs. "Handover" is the game thread's
// part (taking the game, its bytes, handing them to the writer), as a share
// of the 33 ms frame period; "DurableWrite" is what the writer thread then
// spends to put it on disk (the registry's whole file written, forced to
// disk and renamed over the old one), in frame periods: the reason it is
// kept off the frame. "Removal" is the synchronous removal at game over and
// at the exit button. The registry file is a real one in a scratch folder,
// holding settings and a full high-score table beside the game.
#include "game/SavedGame.h"
#include "game/SavedGameStore.h"
#include "platform/testcontrol.h"
#include "support/RegKey.h"
#include "tests/game/TestGame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// A crowded game: every cell taken but one, bricks, displaced seeds.
void Crowd(CTestGame& g)
{
    g.ClearAll();
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            g.Put(c, r, (c + 2 * r) % 3 == 0 ? CELL_SEED_BASE + (c + r) % 5 : (c * 7 + r) % 5);
    g.Clear(7, 7);
    g.Put(3, 3, CELL_ROCKET);
    g.SetMission({1, 2, 3, 4, 0}, 2, 3);
    g.SetBricks({4, 1, 2});
}

// A registry file like a long-time player's: settings and eleven records.
std::string Registry()
{
    static std::string path;
    if (!path.empty())
        return path;
    std::string dir = std::filesystem::temp_directory_path() / ("orbisk-bench-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = dir + "/registry.reg";
    TestRegistryUseFile(path);
    CRegKey key;
    key.Create(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk");
    for (const char16_t* name : {u"SOUND_ONOFF", u"SOUND_VOLUME", u"MUSIC_ONOFF", u"MUSIC_VOLUME"})
        key.SetDword(name, 32);
    for (int i = 0; i <= 10; ++i)
    {
        std::u16string record = u"Software\\Velmora\\Orbisk\\Tournaments\\0\\" + std::u16string(1, u'0' + i % 10);
        if (i == 10)
            record += u"0";
        key.Create(HKEY_CURRENT_USER, record.c_str());
        key.SetString(u"PLAYER_NAME", u"Somebody");
        key.SetDword(u"RECORD_SCORE", 1000u * (DWORD)i);
        key.SetDword(u"RECORD_FINISH_DATE", 222999840u + (DWORD)i);
    }
    key.Close();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); });
    return path;
}

void Handover(benchmark::State& state)
{
    Registry();
    CTestGame g;
    Crowd(g);
    for (auto _ : state)
    {
        CSavedGame saved;
        g.CaptureGame(&saved);
        PostSavedGame(saved);
    }
    StopSavedGameWriter();
    state.counters["frame_share_%"] =
        benchmark::Counter((double)state.iterations() / 3000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The crowded game as it is kept.
CSavedGame CrowdedGame()
{
    Registry();
    CTestGame g;
    Crowd(g);
    CSavedGame saved;
    g.CaptureGame(&saved);
    return saved;
}

void DurableWrite(benchmark::State& state)
{
    CSavedGame saved = CrowdedGame();
    for (auto _ : state)
    {
        PostSavedGame(saved);
        WaitForSavedGame();
    }
    StopSavedGameWriter();
    state.counters["frames"] =
        benchmark::Counter((double)state.iterations() / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Removal(benchmark::State& state)
{
    CSavedGame saved = CrowdedGame();
    for (auto _ : state)
    {
        state.PauseTiming();
        PostSavedGame(saved);
        WaitForSavedGame();
        state.ResumeTiming();
        RemoveSavedGame();
    }
    StopSavedGameWriter();
    state.counters["frames"] =
        benchmark::Counter((double)state.iterations() / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(Handover)->UseRealTime();
BENCHMARK(DurableWrite)->UseRealTime();
BENCHMARK(Removal)->UseRealTime();
BENCHMARK_MAIN();
