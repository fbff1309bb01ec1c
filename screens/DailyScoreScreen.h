// The table of a day's challenge: the high-score screen showing the records
// of one challenge day under its date. It follows a challenge game (through
// the name entry when the score entered the table); its PLAY button plays
// today's challenge again.
#pragma once

#include "screens/HighScoreScreen.h"

class CDailyScoreScreen : public CHighScoreScreen
{
public:
    CDailyScoreScreen();

    void OnActivate() override;

    // The challenge day shown while the screen is active.
    DWORD ShownDay() const { return m_day; }

protected:
    int ReadTable(CHighScoreTable& table) override;
    ScreenEntry PlayEntry() override;

private:
    DWORD m_day = 0;
};
