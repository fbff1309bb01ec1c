// The high-score table: the records of the registry, best first, in a
// scrollable list, with MENU and PLAY buttons.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"
#include "records/HighScoreRecords.h"

class CCanvasWidget;
class CSlider;
class CBoxWidget;
class CLabel;

// Geometry of the list.
const int TABLE_WIDTH = 200;
const int TABLE_WINDOW_HEIGHT = 152;
const int TABLE_ROW_PITCH = 18;
const int TABLE_HEIGHT_PER_SUBKEY = 20;
const DWORD TABLE_KEY_COLOR = 0xFF6DFF;

// The id of the PLAY button.
const int HIGH_SCORE_ID_PLAY = 1001;

class CHighScoreScreen : public CScreen
{
public:
    explicit CHighScoreScreen(int id = SCREEN_HIGHSCORES);
    ~CHighScoreScreen() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    void OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList) override;
    void OnKeyRepeat(DWORD virtualKey, GDKEYLIST& keyList) override;
    void OnMouseWheel(int x, int y, int delta) override;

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
    // What PLAY enters the game with: an ordinary game.
    virtual ScreenEntry PlayEntry() { return ScreenEntry(); }
    // A key the table of a day adds (share, paste); true when it was one.
    virtual bool OnTableKey(DWORD virtualKey) { return false; }

    // Watches the replay of a row; false (and a line says so) when the
    // record keeps none.
    bool WatchRow(int row);
    void SetHighlight(int row);
    void ShowStatus(const CWideString& line1, const CWideString& line2 = CWideString());

private:
    void Scroll(unsigned value);
    void PlaceHighlight();

    CHighScoreTable m_table;
    CCanvasWidget* m_list;
    CSlider* m_slider;
    CWidget* m_menuButton;
    CWidget* m_playButton;
    CSliderScroll m_scroll;
    int m_listHeight;
    int m_highlight = -1;
    CBoxWidget* m_highlightBox = nullptr;
    CLabel* m_status[2] = {};
    CScreenResources m_resources;
};
