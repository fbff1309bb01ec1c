/*
 * Holds two single replay slots in file-level variables: one waiting to be watched, emptied when
 * taken, and the last finished one, which lookups copy and leave in place.
 */
#include "game/ReplayWatch.h"

namespace
{
CReplay g_replay;
int g_returnScreen = 0;
bool g_waiting = false;
CReplay g_finished;
bool g_hasFinished = false;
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
    // A moved-from object's contents are unspecified, so the slot gets a fresh one.
    g_replay = CReplay();
    *returnScreen = g_returnScreen;
    return true;
}

void KeepFinishedReplay(const CReplay& replay)
{
    g_finished = replay;
    g_hasFinished = true;
}

bool FinishedReplay(DWORD mode, DWORD score, CReplay* replay)
{
    if (!g_hasFinished || g_finished.mode != mode || g_finished.score != score)
        return false;
    *replay = g_finished;
    return true;
}

bool FinishedReplayOf(DWORD mode, CReplay* replay)
{
    // Passing the kept score makes the score test match itself, leaving flag and mode to decide.
    return FinishedReplay(mode, g_finished.score, replay);
}
