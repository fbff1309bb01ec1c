/*
 * Draws the records into one tall canvas that scrolls behind a fixed window, and lets the player
 * pick a row and watch its replay. BuildContent reads the table and draws it; OnActivate then lays
 * a tap zone, a highlight frame and two status lines over it. Taps and keys both end in
 * SetHighlight and WatchRow, which hands the replay over and requests the game screen. The chosen
 * row lives in m_highlight, and the frame's place is worked out afresh from it and ContentTop
 * after each scroll.
 */
#include "screens/HighScoreScreen.h"

#include "game/Replay.h"
#include "game/ReplayWatch.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "platform/windows.h"
#include "support/Translate.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace {

enum
{
    // OnWidgetPressed tells the row zone from other widgets by this id, so it must stay unique on
    // the screen, derived screens included.
    ID_ROWS = 1003,
};

// The list's window on the screen.
const int LIST_LEFT = 10;
// The same point, 10 and 115, stands in TABLE_LAYOUT. Taps and the highlight are reckoned from
// here, so both places must change together.
const int LIST_TOP = 115;
const DWORD HIGHLIGHT_COLOR = 0x8CC8FF;

// Up and Down choose a row (held, they walk on), Enter watches its game or,
// without a row, is PLAY.
const KeyBinding TABLE_KEYS[] = {
    {VK_ESCAPE, FRONT_END_KEY_MENU, false, false},  {VK_BACK, FRONT_END_KEY_MENU, false, false},
    {VK_RETURN, FRONT_END_KEY_PLAY, false, false},  {VK_UP, HIGH_SCORE_KEY_ROW, true, false},
    {VK_DOWN, HIGH_SCORE_KEY_ROW, true, false},     {VK_PRIOR, SCROLLING_KEY_SCROLL, true, false},
    {VK_NEXT, SCROLLING_KEY_SCROLL, true, false},   {VK_HOME, SCROLLING_KEY_SCROLL, true, false},
    {VK_END, SCROLLING_KEY_SCROLL, true, false},
};

const DWORD ROW_FRAME_COLOR = 0xFAFAF0;
const DWORD ROW_RULE_COLOR = 0xFAFAC8;
// The second rule, 86, is also the limit where names are cut, so the order of the entries matters.
const int ROW_RULES[] = {17, 86, 130};
const int NAME_COLUMN = 20;
const int SCORE_COLUMN = 90;

// The letter spacing of a name: 2, or less where a name a player can type
// would otherwise cross the rule before the score (wide letters such as W take
// more room). A longer name, from an edited registry file, keeps 2 and stops
// at the rule.
int NameSpacing(const CWideString& name, CGapiBitmapFont* font)
{
    int count = name.Length();
    if (count < 2 || count > RECORD_NAME_MAX_LENGTH)
        return 2;
    int spacing = 2;
    // There are 66 pixels from 20 to 86. Ten letters of 54 pixels in all need 72 at spacing 2 but
    // 63 at spacing 1, so 1 is chosen. At 0 the loop stops even if the name is still too wide.
    while (spacing > 0 && NAME_COLUMN + SpacedTextWidth(name.CStr(), font, spacing) > ROW_RULES[1])
        spacing--;
    return spacing;
}

// The wheel works over the panel of the table and its slider.
const ScrollingLayout TABLE_LAYOUT = {
    RECT{0, 78, 60, 100},     RECT{180, 78, 240, 100}, 84,   RECT{5, 109, 214, 274}, POINT{10, 115},
    TABLE_WIDTH,              TABLE_WINDOW_HEIGHT,     RECT{212, 112, 236, 136},     136,
    RECT{221, 116, 226, 268}, RECT{5, 109, 236, 274},  true,
};

}  // namespace

CHighScoreScreen::CHighScoreScreen(int id) : CScrollingScreen(id, TABLE_LAYOUT) { SetKeyTable(TABLE_KEYS); }

CHighScoreScreen::~CHighScoreScreen() = default;

int CHighScoreScreen::ScrollTop(int listHeight, unsigned sliderValue)
{
    return CScrollingScreen::ScrollTop(listHeight, TABLE_WINDOW_HEIGHT, sliderValue);
}

CCanvasWidget* CHighScoreScreen::BuildList(const CHighScoreTable& table, int height, CGapiBitmapFont* font)
{
    // No subkeys means no list widget at all, so callers must expect null.
    if (height <= 0)
        return nullptr;
    CCanvasWidget* list = new CCanvasWidget(RECT{0, 0, TABLE_WIDTH, height}, 100, true);
    CGapiSurface* canvas = list->GetSurface();
    list->SetColorKey(TABLE_KEY_COLOR);
    if (!canvas || canvas->GetHeight() == 0)
        return list;
    // Pixels left in the key colour stay transparent, so the background shows between the rows.
    canvas->FillRect(nullptr, TABLE_KEY_COLOR, 0, nullptr);

    for (int i = 0; i < table.Count(); i++)
    {
        int y = TABLE_ROW_PITCH * i;
        // The height comes from the caller and not from Count(), so rows that start below the
        // canvas are left out.
        if (y >= height)
            break;
        const HighScoreRecord* record = table.At(i);
        RECT frame{0, y + 2, TABLE_WIDTH, y + 18};
        canvas->DrawRect(&frame, ROW_FRAME_COLOR, 0);
        for (int x : ROW_RULES)
            canvas->DrawLine(x, y + 3, x, y + 16, ROW_RULE_COLOR, 0);

        int middle = y + 11;
        DrawSpacedText(canvas, 4, middle, CWideString::FromInt(i + 1).CStr(), font, 2, 0, 1);
        DrawSpacedText(canvas, NAME_COLUMN, middle, record->name.CStr(), font, NameSpacing(record->name, font), 0,
                       1, ROW_RULES[1]);
        DrawSpacedText(canvas, SCORE_COLUMN, middle, UnsignedText(record->score).CStr(), font, 2, 0, 1);
        DrawSpacedText(canvas, 134, middle, RecordDateText(record->finishDate).CStr(), font, 2, 0, 1);
    }
    return list;
}

CWidget* CHighScoreScreen::BuildContent(int* height, int* line)
{
    // The list: 20 pixels per enumerated subkey, at most as many as the
    // table keeps rows for.
    int k = ReadTable(m_table);
    if (k > HIGH_SCORE_TABLE_MAX_ROWS)
        k = HIGH_SCORE_TABLE_MAX_ROWS;
    // The count can include subkeys that gave no record, in which case the canvas is taller than
    // the rows drawn on it.
    m_listHeight = TABLE_HEIGHT_PER_SUBKEY * k;
    m_list = BuildList(m_table, m_listHeight, GetFont(FONT_FRONT));
    *height = m_listHeight;
    *line = TABLE_ROW_PITCH;

    m_resources.Image(IMAGE_FRONT_BACKGROUND);
    m_resources.Image(IMAGE_CAPTION_PLAY);
    m_resources.Image(IMAGE_CAPTION_MENU);
    m_resources.Font(FONT_LIGHT_BLUE);
    return m_list;
}

void CHighScoreScreen::ForgetContent()
{
    // Only the pointers are dropped here; no widget is deleted. PlaceHighlight and ShowStatus test
    // for null and so do nothing until OnActivate has run again.
    m_table.Clear();
    m_list = nullptr;
    m_listHeight = 0;
    m_highlight = -1;
    m_highlightBox = nullptr;
    m_status[0] = m_status[1] = nullptr;
}

void CHighScoreScreen::OnActivate()
{
    CScrollingScreen::OnActivate();
    // A tap on a row watches its game; the keys' row is framed.
    CBoxWidget* rows = new CBoxWidget(RECT{LIST_LEFT, LIST_TOP, LIST_LEFT + TABLE_WIDTH, LIST_TOP + TABLE_WINDOW_HEIGHT},
                                      12, PANEL_FILL, true);
    // Invisible, but it still receives the taps on the rows.
    rows->SetOpacity(0);
    rows->Attach(this, ID_ROWS);
    m_highlight = -1;
    m_highlightBox = new CBoxWidget(RECT{0, 0, TABLE_WIDTH, 16}, 101, HIGHLIGHT_COLOR, false);
    m_highlightBox->outlineColor = HIGHLIGHT_COLOR;
    m_highlightBox->SetOpacity(110);
    m_highlightBox->Attach(this, 0);
    for (int i = 0; i < 2; ++i)
    {
        // The labels start empty and exist only from here on, so a derived screen must call this
        // OnActivate before its first ShowStatus.
        m_status[i] = new CLabel(CWideString(), RECT{0, 0, 0, 0}, 4, 1, true);
        m_status[i]->SetFont(GetFont(FONT_FRONT));
        m_status[i]->Attach(this, 0);
    }
}

void CHighScoreScreen::OnScrolled() { PlaceHighlight(); }

void CHighScoreScreen::PlaceHighlight()
{
    if (!m_highlightBox)
        return;
    // The 2 and the height of 16 match the row frame drawn in BuildList. With a pitch of 20, row 3
    // and a content top of 40 give 60 + 2 - 40 = 22.
    int y = TABLE_ROW_PITCH * m_highlight + 2 - ContentTop();
    // Shown while its row is in the window.
    bool shown = m_highlight >= 0 && y >= 0 && y + 16 <= TABLE_WINDOW_HEIGHT;
    m_highlightBox->SetVisible(shown);
    if (shown)
        m_highlightBox->SetPosition(LIST_LEFT, LIST_TOP + y, ALIGN_NEAR, ALIGN_NEAR);
}

void CHighScoreScreen::SetHighlight(int row)
{
    // Without rows the clamp below would yield -1 or 0, neither a row to frame.
    if (m_table.Count() == 0)
        return;
    m_highlight = row < 0 ? 0 : row >= m_table.Count() ? m_table.Count() - 1 : row;
    // The window follows the row.
    CSlider* slider = GetSlider();
    // The test also keeps range above 0 for the division below.
    if (slider && m_listHeight > TABLE_WINDOW_HEIGHT)
    {
        int range = m_listHeight - TABLE_WINDOW_HEIGHT;
        int top = ContentTop();
        int y = TABLE_ROW_PITCH * m_highlight;
        // A row above the window goes to its top, one below it to its bottom edge, and one fully
        // in view leaves the window where it is.
        int wanted = y < top ? y : y + TABLE_ROW_PITCH > top + TABLE_WINDOW_HEIGHT ? y + TABLE_ROW_PITCH - TABLE_WINDOW_HEIGHT : top;
        if (wanted != top)
        {
            // Rounded up, as the slider position is truncated to pixels: for range 150 and wanted
            // 50, value 34 gives 51, while 33 would stop at 49 and cut the bottom row.
            unsigned value = (unsigned)((wanted * 100 + range - 1) / range);
            slider->SetValue(value > 100 ? 100 : value);
            Scroll(slider->GetValue());
        }
    }
    // Needed even when nothing scrolled, because the row itself has changed.
    PlaceHighlight();
}

void CHighScoreScreen::ShowStatus(const CWideString& line1, const CWideString& line2)
{
    const CWideString* lines[2] = {&line1, &line2};
    for (int i = 0; i < 2; ++i)
        if (m_status[i])
        {
            m_status[i]->SetText(*lines[i]);
            // Placed again with each new text so that it stays centred on x 120; the lines sit at
            // y 285 and 298.
            m_status[i]->SetPosition(120, 285 + 13 * i, ALIGN_CENTER, ALIGN_CENTER);
        }
}

CWideString CHighScoreScreen::StatusText() const
{
    CWideString text;
    for (CLabel* line : m_status)
        if (line && line->GetText().Length())
        {
            // The blank goes in only between two lines that both hold text.
            if (text.Length())
                text.Append(u" ");
            text.Append(line->GetText());
        }
    return text;
}

bool CHighScoreScreen::WatchRow(int row)
{
    const HighScoreRecord* record = m_table.At(row);
    if (!record)
        return false;
    CReplay replay;
    // The empty test comes first, so the decoder is never given a record without replay bytes.
    if (record->replay.empty() || !DecodeReplay(record->replay.data(), record->replay.size(), &replay, nullptr))
    {
        ShowStatus(CWideString(Tr(u"No replay kept of this game")));
        return false;
    }
    // A replay without a name of its own takes the one in the record.
    if (replay.name.empty())
        replay.name = std::u16string(record->name.CStr(), (size_t)record->name.Length());
    PlayClick();
    // The replay is set before the switch is requested, so it is in place when the game screen
    // starts. GetId() passes the id of the actual screen, which may be a derived one.
    SetReplayToWatch(replay, GetId());
    ScreenEntry entry;
    entry.mode = replay.mode;
    RequestSwitch(SCREEN_GAME, entry);
    return true;
}

void CHighScoreScreen::OnWidgetPressed(CWidget* widget, int x, int y)
{
    if (widget->GetId() != ID_ROWS)
    {
        CScrollingScreen::OnWidgetPressed(widget, x, y);
        return;
    }
    // With a content top of 40, a tap at y 160 and a pitch of 20, 85 / 20 gives row 4, the fifth.
    // Blank space under the last record fails the check below.
    int row = (ContentTop() + y - LIST_TOP) / TABLE_ROW_PITCH;
    if (row >= 0 && row < m_table.Count())
    {
        // The row is highlighted first, so it stays marked when WatchRow finds no replay and only
        // shows a status line.
        SetHighlight(row);
        WatchRow(row);
    }
}

// ---- keys -------------------------------------------------------------------

void CHighScoreScreen::OnKeyAction(int action, DWORD virtualKey, bool repeat)
{
    // The first press of Up or Down chooses the top row shown; held, they
    // walk on from a row chosen, and scroll without one.
    if (action == HIGH_SCORE_KEY_ROW && (repeat ? m_highlight >= 0 : m_table.Count() > 0))
    {
        // Rounding up skips a row cut off at the top: a content top of 30 with a pitch of 20 gives
        // 49 / 20 = 2.
        if (m_highlight < 0)
            SetHighlight((ContentTop() + TABLE_ROW_PITCH - 1) / TABLE_ROW_PITCH);
        else
            SetHighlight(m_highlight + (virtualKey == VK_DOWN ? 1 : -1));
        return;
    }
    if (action == FRONT_END_KEY_PLAY && m_highlight >= 0)
    {
        // Enter is used up here even when the row has no replay, so it does not start a new game
        // by surprise.
        WatchRow(m_highlight);
        return;
    }
    CScrollingScreen::OnKeyAction(action, virtualKey, repeat);
}
