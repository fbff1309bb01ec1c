// The table of a day's challenge: the high-score screen showing the records
// of one challenge day under its date. It follows a challenge game (through
// the name entry when the score entered the table); its PLAY button plays
// today's challenge again.
//
// S shares the result of the chosen row, or of the challenge game just
// played (ShareReplay); Ctrl+V checks a code that someone shared, says what
// it found, and Enter then watches it.
#pragma once

#include "game/Replay.h"
#include "screens/HighScoreScreen.h"

class CDailyScoreScreen : public CHighScoreScreen
{
public:
    CDailyScoreScreen();

    void OnActivate() override;
    void OnDeactivate() override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    // The table's keys, and S (share) and Ctrl+V (paste); Enter watches a
    // code checked while no row is chosen.
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;

    // Shares the chosen row, else the game just played; false when there is
    // nothing to share.
    bool Share();
    // Checks the text of a paste; a code that adds up waits to be watched.
    void CheckPastedText(const std::string& text);

    // The challenge day shown while the screen is active.
    DWORD ShownDay() const { return m_day; }

protected:
    int ReadTable(CHighScoreTable& table) override;
    ScreenEntry PlayEntry() override;

private:
    DWORD m_day = 0;
    CReplay m_pasted;
    bool m_pastedWaits = false;
};
