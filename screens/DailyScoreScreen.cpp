#include "screens/DailyScoreScreen.h"

#include "game/DailyChallenge.h"
#include "game/GameRules.h"
#include "game/ReplayWatch.h"
#include "screens/DailyRecords.h"
#include "ui/Label.h"

CDailyScoreScreen::CDailyScoreScreen() : CHighScoreScreen(SCREEN_DAILY_SCORES) {}

void CDailyScoreScreen::OnActivate()
{
    // The day of the replay just watched, or of the challenge game just
    // played; today's otherwise.
    m_day = TakeWatchedDay();
    if (m_day == ORDINARY_GAME)
        m_day = GetFinalChallengeDay();
    if (m_day == ORDINARY_GAME)
        m_day = TodaysChallengeDay();
    CHighScoreScreen::OnActivate();

    CLabel* caption = new CLabel(ChallengeCaption(m_day), RECT{0, 0, 0, 0}, 4, 1, true);
    caption->SetFont(GetFont(FONT_FRONT));
    caption->SetPosition(120, 91, ALIGN_CENTER, ALIGN_CENTER);
    caption->Attach(this, 0);
}

int CDailyScoreScreen::ReadTable(CHighScoreTable& table) { return ReadDailyTable(m_day, table); }

void CDailyScoreScreen::OnWidgetPressed(CWidget* widget, int x, int y)
{
    if (widget && widget->GetId() == HIGH_SCORE_ID_PLAY)
    {
        DWORD today = TodaysChallengeDay();
        if (today != ORDINARY_GAME)
            SetNextGameMode(today);
    }
    CHighScoreScreen::OnWidgetPressed(widget, x, y);
}
