// Playing a replay through the rules alone, without a window or a sound: to
// check that its actions are a game and give the score it claims, and to know
// its final score and length before it is watched.
#pragma once

#include "game/Replay.h"

#include <functional>
#include <string>

struct ReplayOutcome
{
    // Every action was one the game could take, the game ended with the last
    // one, and its score is the one the replay claims.
    bool ok = false;
    // Why not: "action 12 is not a legal move", "the score is 1200, not the
    // 5000 it claims", ...
    std::string reason;
    DWORD score = 0;        // the score the actions gave
    size_t played = 0;      // actions played before the first illegal one
    bool ended = false;     // the game reached its end
    int moves = 0;          // completed moves
};

// Plays the replay from its opening. The shared field and the generators are
// as they were when it returns, so that a game in play is not disturbed.
// afterAction, when given, is called after each action with its index.
ReplayOutcome RunReplay(const CReplay& replay, const std::function<void(size_t)>& afterAction = nullptr);

struct CGameState;
// Whether the replay's actions, played from its opening, give exactly the
// state (the hi-score shown aside): the replay kept with an interrupted game
// is only taken back when it is that game's.
bool ReplayLeadsTo(const CReplay& replay, const CGameState& state);

// A shared result, as the daily table takes it: a replay of the challenge of
// a day no later than tomorrow (the day after today), which RunReplay finds
// whole and true. The line says so ("checked: ...") or says why it is
// refused.
bool CheckSharedReplay(const CReplay& replay, DWORD today, std::string* line);
