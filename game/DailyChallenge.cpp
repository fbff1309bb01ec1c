#include "game/DailyChallenge.h"

#include "records/HighScoreRecords.h"

CWideString ChallengeCaption(DWORD challengeDay)
{
    CWideString caption(u"Daily ");
    caption.Append(RecordDateText(challengeDay));
    return caption;
}
