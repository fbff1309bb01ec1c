// The daily challenge: one game a day that is the same for everyone who plays
// it that day, with a table of its own.
//
// The mode of a game is one number, the challenge day: 0 for an ordinary game,
// otherwise the date stamp (minutes since 00:00 on 1 January 1601, local time,
// as the high-score records count them) of 00:00 of the day whose challenge
// the game plays. The game screen holds it for the whole game
// (CGameRules::ChallengeDay); the random generator of a challenge game is
// seeded from it instead of from the tick count.
#pragma once

#include "platform/wintypes.h"
#include "support/WideString.h"

const DWORD ORDINARY_GAME = 0;
const DWORD MINUTES_PER_DAY = 24 * 60;

// The challenge day of a date stamp: 00:00 of its day. 0 (no challenge) for
// the stamps of the first day of the calendar, which no clock shows.
DWORD ChallengeDayOf(DWORD stamp);

// The challenge day of the local date now; 0 when the local time cannot be
// read as a date.
DWORD TodaysChallengeDay();

// "Daily 12/21/2026": what the game screen shows in place of its title
// during a challenge game.
CWideString ChallengeCaption(DWORD challengeDay);

// The mode the game screen plays its next game in. The screen takes it when
// it is entered (TakeNextGameMode gives it and sets it back to an ordinary
// game), so whoever switches to the game screen for a challenge sets it just
// before; every other way into the game starts an ordinary game.
void SetNextGameMode(DWORD challengeDay);
DWORD TakeNextGameMode();
