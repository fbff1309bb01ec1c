#include "game/DailyChallenge.h"

#include "records/HighScoreRecords.h"
#include "support/Translate.h"

CWideString ChallengeCaption(DWORD challengeDay)
{
    // TRANSLATORS: game, top right over the title while the day's challenge is played,
    // before its date (D/M/Y as the tables show it): the whole caption at most 92 pixels,
    // light-blue font; keep the blank at the end.
    CWideString caption(Tr(u"Daily "));
    caption.Append(RecordDateText(challengeDay));
    return caption;
}
