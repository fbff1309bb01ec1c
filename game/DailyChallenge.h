// The daily challenge: one game a day that is the same for everyone who plays
// it that day, with a table of its own.
//
// The mode of a game is one number, the challenge day: 0 (ORDINARY_GAME) for
// an ordinary game, otherwise 00:00 of the day whose challenge the game plays,
// as the daily table counts days (records/DailyRecords.h). It comes with the
// switch to the game screen (ScreenEntry::mode), which holds it for the whole
// game (CGameRules::ChallengeDay); the random generator of a challenge game is
// seeded from it instead of from the tick count. The game's end hands the
// mode and the final score on the same way, to the name entry or the table.
#pragma once

#include "platform/wintypes.h"
#include "records/DailyRecords.h"
#include "support/WideString.h"

// "Daily 12/21/2026": what the game screen shows in place of its title
// during a challenge game.
CWideString ChallengeCaption(DWORD challengeDay);
