// Where the game in play is kept between two runs of the program: one
// REG_BINARY value under a key of its own beside the settings, written by the
// registry's atomic save (so the file is whole whenever the program is
// killed) on a thread of its own, so that a turn never waits for the disk.
//
// Between two turns the file holds the game of the last completed turn or of
// the one before it: a turn that starts first waits until the turn before it
// is on disk (WaitForSavedGame), which costs nothing unless the disk is
// slower than the player.
#pragma once

#include "game/SavedGame.h"
#include "support/RegistryLayout.h"

#include <vector>

// The game is kept in SAVED_GAME_VALUE_NAME under SAVED_GAME_KEY_PATH.

// Hands the game to the writer and returns at once; a game not written yet
// is replaced by a later one.
void PostSavedGame(const CSavedGame& game);
// Returns once every game handed over is written (or its write failed).
void WaitForSavedGame();
// Forgets the kept game: a game not written yet is dropped, and the value is
// removed from the file before this returns.
void RemoveSavedGame();
// Writes what is still to be written and ends the writer's thread (a later
// PostSavedGame starts a new one).
void StopSavedGameWriter();

// The kept game. False when there is none; a value that is not a game this
// program keeps is removed, and one line on standard error says why.
bool ReadSavedGame(CSavedGame* game);

// At the start of the program: whether a game waits to go on. It is read
// once and kept for the game screen, which takes it with TakeInterruptedGame.
bool FindInterruptedGame();
bool TakeInterruptedGame(CSavedGame* game);

// For tests: called on the game thread with the bytes of every game as it is
// handed to the writer, and with null before a removal.
void SetSavedGameObserver(void (*observer)(const std::vector<BYTE>* bytes));
