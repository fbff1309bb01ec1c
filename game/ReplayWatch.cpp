#include "game/ReplayWatch.h"

namespace
{
CReplay g_replay;
int g_returnScreen = 0;
bool g_waiting = false;
}  // namespace

void SetReplayToWatch(const CReplay& replay, int returnScreen)
{
    g_replay = replay;
    g_returnScreen = returnScreen;
    g_waiting = true;
}

bool HasReplayToWatch() { return g_waiting; }

bool TakeReplayToWatch(CReplay* replay, int* returnScreen)
{
    if (!g_waiting)
        return false;
    g_waiting = false;
    *replay = std::move(g_replay);
    g_replay = CReplay();
    *returnScreen = g_returnScreen;
    return true;
}
