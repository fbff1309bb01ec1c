// Starting the program to watch a shared replay: orbisk --replay CODE-OR-FILE.
#pragma once

#include <string>

struct CReplay;

// Reads the code (or the file that holds it), checks it and says so in one
// line: on standard output when it adds up ("orbisk: checked: ..."), on
// standard error when it is refused ("orbisk: refused: ..."). A code that
// adds up is handed to the game screen, which the program then opens on.
// Returns 0 when it did, else 1: the program then ends without a window and
// nothing of the player's is changed.
int PrepareReplayStart(const std::string& codeOrFile);

// What checking a shared code says, and the replay it holds; true when it
// adds up. A challenge replay is checked against its day (today the day
// of the local date, or 0 to leave the day unchecked); an ordinary game
// must play to the score it claims.
bool CheckReplayText(const std::string& text, unsigned long today, CReplay* replay, std::string* line);
