#include "game/DailyChallenge.h"

#include "screens/HighScoreRecords.h"
#include "support/Helpers.h"

namespace
{
DWORD g_nextGameMode = ORDINARY_GAME;
}

DWORD ChallengeDayOf(DWORD stamp) { return stamp - stamp % MINUTES_PER_DAY; }

DWORD TodaysChallengeDay() { return ChallengeDayOf(NowAsMinutes()); }

CWideString ChallengeCaption(DWORD challengeDay)
{
    CWideString caption(u"Daily ");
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
