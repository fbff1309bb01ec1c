#include "screens/DailyScoreScreen.h"

#include "game/DailyChallenge.h"
#include "records/DailyRecords.h"
#include "ui/Label.h"

CDailyScoreScreen::CDailyScoreScreen() : CHighScoreScreen(SCREEN_DAILY_SCORES) {}

void CDailyScoreScreen::OnActivate()
{
    // The day the switch here named (the challenge game just played); today's
    // otherwise.
    m_day = ChallengeDayOf(GetEntry().mode);
    if (m_day == ORDINARY_GAME)
        m_day = TodaysChallengeDay();
    CHighScoreScreen::OnActivate();

    CLabel* caption = new CLabel(ChallengeCaption(m_day), RECT{0, 0, 0, 0}, 4, 1, true);
    caption->SetFont(GetFont(FONT_FRONT));
    caption->SetPosition(120, 91, ALIGN_CENTER, ALIGN_CENTER);
    caption->Attach(this, 0);
}

int CDailyScoreScreen::ReadTable(CHighScoreTable& table) { return ReadDailyTable(m_day, table); }

ScreenEntry CDailyScoreScreen::PlayEntry()
{
    // Today's challenge; without a readable date, an ordinary game.
    ScreenEntry entry;
    entry.mode = TodaysChallengeDay();
    return entry;
}
