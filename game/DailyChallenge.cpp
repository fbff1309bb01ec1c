#include "game/DailyChallenge.h"

#include "screens/HighScoreRecords.h"
#include "support/Helpers.h"
#include "support/Translate.h"

namespace
{
DWORD g_nextGameMode = ORDINARY_GAME;
}

DWORD ChallengeDayOf(DWORD stamp) { return stamp - stamp % MINUTES_PER_DAY; }

DWORD TodaysChallengeDay() { return ChallengeDayOf(NowAsMinutes()); }

CWideString ChallengeCaption(DWORD challengeDay)
{
    // TRANSLATORS: game, top right over the title while the day's challenge is played,
    // before its date (D/M/Y as the tables show it): the whole caption at most 92 pixels,
    // light-blue font; keep the blank at the end.
    CWideString caption(Tr(u"Daily "));
    caption.Append(RecordDateText(challengeDay));
    return caption;
}

void SetNextGameMode(DWORD challengeDay) { g_nextGameMode = ChallengeDayOf(challengeDay); }

DWORD TakeNextGameMode()
{
    DWORD mode = g_nextGameMode;
    g_nextGameMode = ORDINARY_GAME;
    return mode;
}
