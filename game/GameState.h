// CGameState: everything of a game that its next turn reads, as one plain
// value. The rules (CGameRules) own the one state of the game in play and
// change it turn by turn; a saved game is a copy of it, and two games are the
// same when their states compare equal.
//
// Adding an item to the game means adding it here and to the codec's table
// in game/SavedGame.cpp (with the first format version that holds it and its
// range); taking, restoring and comparing a game follow from this struct.
#pragma once

#include "game/PlanetField.h"
#include "platform/wintypes.h"

#include <vector>

const int MISSION_LENGTH = 5;
const int MAX_BRICKS = 5;

// Counters that grow by at most one a move (moves played, seeds per turn,
// the multiplier) stop here, so that no game, however long, runs them over;
// a game of that many moves would take a player years.
const int GAME_COUNTER_MAX = 1 << 24;
// The score and the hi-score stop at the largest number the display and the
// records hold.
const int GAME_SCORE_MAX = 0x7FFFFFFF;

struct CGameState
{
    // 0 for an ordinary game, else its challenge day (game/DailyChallenge.h).
    DWORD mode = 0;
    // The game's generator (game/Random.h), 1 .. 2^31 - 2.
    DWORD randomState = 1;
    int score = 0;
    // The hi-score shown beside the score: the best record of the game's
    // table when it started, raised with the score.
    int hiScore = 0;
    int seedsPerTurn = 3;
    int movesSinceMission = 0;
    // Completed moves of this game.
    int movesPlayed = 0;
    int multiplier = 1;
    int rocketBonus = 0;
    int missionPosition = 0;
    int missionColours[MISSION_LENGTH] = {};
    int bricksHeld = 0;
    // In the order earned; slots beyond those held are 0.
    int brickColours[MAX_BRICKS] = {};
    // The field, [column][row] (game/PlanetField.h). A state made here holds
    // 0 in every cell; the rules empty the field as a game starts.
    int cells[FIELD_COLUMNS][FIELD_ROWS] = {};
    // The cell numbers drawn for the last batch of seeds.
    int cellDraws[FIELD_CELLS] = {};
    // Colours of the seeds that moved planets landed on, in order; they come
    // back as planets after the next move that destroys nothing.
    std::vector<int> displacedSeeds;

    bool operator==(const CGameState&) const = default;
};
