// The high-score table: the records of the registry, best first, in a
// scrollable list, with MENU and PLAY buttons.
#pragma once

#include "screens/FrontEnd.h"
#include "screens/ScrollingScreen.h"
#include "records/HighScoreRecords.h"

class CCanvasWidget;
class CGapiBitmapFont;

// Geometry of the list.
const int TABLE_WIDTH = 200;
const int TABLE_WINDOW_HEIGHT = 152;
const int TABLE_ROW_PITCH = 18;
const int TABLE_HEIGHT_PER_SUBKEY = 20;
const DWORD TABLE_KEY_COLOR = 0xFF6DFF;

// The id of the PLAY button.
const int HIGH_SCORE_ID_PLAY = SCROLLING_ID_PLAY;

class CHighScoreScreen : public CScrollingScreen
{
public:
    explicit CHighScoreScreen(int id = SCREEN_HIGHSCORES);
    ~CHighScoreScreen() override;

    // The list canvas while the screen is active (null with no records).
    CCanvasWidget* GetList() const { return m_list; }
    const CHighScoreTable& GetTable() const { return m_table; }
    // Height of the list in pixels.
    int GetListHeight() const { return m_listHeight; }

    // Renders the table into a new canvas widget of width TABLE_WIDTH and
    // the given height (rows past it are cut); null when height is 0.
    static CCanvasWidget* BuildList(const CHighScoreTable& table, int height, CGapiBitmapFont* font);
    // The first row of the list shown for a slider value 0..100.
    static int ScrollTop(int listHeight, unsigned sliderValue);

protected:
    // Reads the records the screen shows; the list is 20 pixels high for
    // every subkey the result counts.
    virtual int ReadTable(CHighScoreTable& table) { return table.Read(); }
    CWidget* BuildContent(int* height, int* line) override;
    void ForgetContent() override;

private:
    CHighScoreTable m_table;
    CCanvasWidget* m_list = nullptr;
    int m_listHeight = 0;
};
