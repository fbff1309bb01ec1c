// Where the game in play is kept between two runs of the program: one
// REG_BINARY value under a key of its own beside the settings, written by the
// registry's atomic save (so the file is whole whenever the program is
// killed) on a thread of its own, so that nothing of the game waits for the
// disk.
//
// The game thread hands over every change and goes on at once: a game, a
// removal, or a finished game whose score still waits for its record. The
// writer always writes the newest thing handed over, after the write under
// way; what it had not begun is replaced. While saves are quicker than the
// player's turns (on any disk that is not failing), the file between two
// turns holds the game of the last completed turn or of the one before it.
//
// A finished game that earns a place in a table takes the game's place, in
// one save, with its score and its mode, until the name entry has stored its
// record or been cancelled: a close, a logout or a kill on the "Game Over!"
// caption or the name entry does not lose the score, and the next start goes
// to the name entry with it.
#pragma once

#include "game/SavedGame.h"
#include "support/RegistryLayout.h"

#include <vector>

// The game is kept in SAVED_GAME_VALUE_NAME under SAVED_GAME_KEY_PATH: the
// bytes of a game (game/SavedGame.h) or of a finished game (SavedGameStore.cpp).

// A finished game's score waiting for its record.
struct CFinishedGame
{
    int score = 0;
    DWORD mode = 0;  // 0 ordinary, else the challenge day

    bool operator==(const CFinishedGame&) const = default;
};

// Hands the game to the writer, with the bytes of its replay so far (none
// when empty), and returns at once; both are written in one save.
void PostSavedGame(const CGameState& game, const std::vector<BYTE>& replay = std::vector<BYTE>());
// Hands a removal of the kept game to the writer and returns at once: the
// game does not come back at the next start.
void PostSavedGameRemoval();
// The game has ended with a score for a table: the writer replaces the kept
// game with it, in one save; returns at once.
void PostFinishedGame(const CFinishedGame& finished);
// Hands the end of the finished game's wait to the writer (its record is
// stored, or the player did not want one); returns at once.
void PostFinishedGameRecorded();
// Returns once everything handed over is written (or its write failed).
// Nothing of the game calls it; for tests and the end of the program.
void WaitForSavedGame();
// Forgets the kept game at once: what was not written yet is dropped, and
// the value is removed from the file before this returns (after a write
// under way). For the start, before anything is handed over.
void RemoveSavedGame();
// Writes what is still to be written and ends the writer's thread (a later
// hand-over starts a new one).
void StopSavedGameWriter();

// The kept game. False when there is none (or a finished game is kept); a
// value that is neither a game nor a finished game this program keeps is
// removed, and one line on standard error says why.
bool ReadSavedGame(CGameState* game);

// At the start of the program: whether a game waits to go on, or a finished
// game's score for its record. It is read once and kept for the game screen,
// which takes it with TakeInterruptedGame or TakeFinishedGame.
bool FindInterruptedGame();
bool TakeInterruptedGame(CGameState* game);
// The bytes of the interrupted game's replay, kept with it; false when it
// has none.
bool TakeInterruptedReplay(std::vector<BYTE>* replay);
bool TakeFinishedGame(CFinishedGame* finished);

// For tests: called on the game thread with the bytes of every game as it is
// handed to the writer, and with null for a removal or a finished game.
void SetSavedGameObserver(void (*observer)(const std::vector<BYTE>* bytes));
// For tests: called on the writer's thread before each write it begins.
void SetSavedGameWriteHook(void (*hook)());
