// The high-score table: the records of the registry, best first, in a
// scrollable list, with MENU and PLAY buttons.
#pragma once

#include "screens/FrontEnd.h"
#include "screens/ScrollingScreen.h"
#include "records/HighScoreRecords.h"

class CCanvasWidget;
class CGapiBitmapFont;
class CBoxWidget;
class CLabel;

// Geometry of the list.
const int TABLE_WIDTH = 200;
const int TABLE_WINDOW_HEIGHT = 152;
const int TABLE_ROW_PITCH = 18;
const int TABLE_HEIGHT_PER_SUBKEY = 20;
const DWORD TABLE_KEY_COLOR = 0xFF6DFF;

// The id of the PLAY button.
const int HIGH_SCORE_ID_PLAY = SCROLLING_ID_PLAY;

// The table's own key actions: Up and Down choose a row.
enum
{
    HIGH_SCORE_KEY_ROW = SCROLLING_KEY_COUNT,
    HIGH_SCORE_KEY_COUNT
};

class CHighScoreScreen : public CScrollingScreen
{
public:
    explicit CHighScoreScreen(int id = SCREEN_HIGHSCORES);
    ~CHighScoreScreen() override;

    void OnActivate() override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;

    // The list canvas while the screen is active (null with no records).
    CCanvasWidget* GetList() const { return m_list; }
    const CHighScoreTable& GetTable() const { return m_table; }
    // Height of the list in pixels.
    int GetListHeight() const { return m_listHeight; }
    // The row the keys have chosen (Up and Down), -1 before any.
    int Highlighted() const { return m_highlight; }
    // The line under the table that answers the last share or paste.
    CWideString StatusText() const;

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
    void OnScrolled() override;

    // Watches the replay of a row; false (and a line says so) when the
    // record keeps none.
    bool WatchRow(int row);
    void SetHighlight(int row);
    void ShowStatus(const CWideString& line1, const CWideString& line2 = CWideString());

private:
    void PlaceHighlight();

    CHighScoreTable m_table;
    CCanvasWidget* m_list = nullptr;
    int m_listHeight = 0;
    int m_highlight = -1;
    CBoxWidget* m_highlightBox = nullptr;
    CLabel* m_status[2] = {};
};
