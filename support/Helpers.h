// Program-wide helpers: the module instance, texts of the string table, the
// millisecond tick count and the date stamps of the high-score records.
#pragma once

#include "platform/wintypes.h"
#include "support/WideString.h"

// The module instance from which pictures, fonts, sounds and texts are
// loaded. Set when the game thread starts, before anything is loaded.
extern HINSTANCE g_instance;

// The text of that id from the program's string table (at most 255
// characters), or "" when the table has no such id.
CWideString LoadResourceString(UINT id);

// Milliseconds since the system started; 32 bits, wraps after about 49.7 days.
DWORD GetTicks();

// The current local time as a date stamp: whole minutes since 00:00 on
// 1 January 1601, counted in local time.
DWORD NowAsMinutes();

// The date and time of a stamp as "month/day/year hour:minute", without
// leading zeros ("6/14/2004 15:5").
CWideString FormatMinutes(DWORD stamp);
// The date of a stamp in the order of the player's language ("6/14/2004" in
// English, "14.6.2004" in German), without the time.
CWideString FormatDate(DWORD stamp);
