#include "screens/HighScoreScreen.h"

#include "game/Replay.h"
#include "game/ReplayWatch.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "platform/windows.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace {

enum
{
    ID_MENU = 1000,
    ID_PLAY = HIGH_SCORE_ID_PLAY,
    ID_SLIDER = 1002,
    ID_ROWS = 1003,
};

// The list's window on the screen.
const int LIST_LEFT = 10;
const int LIST_TOP = 115;
const DWORD HIGHLIGHT_COLOR = 0x8CC8FF;

const DWORD ROW_FRAME_COLOR = 0xFAFAF0;
const DWORD ROW_RULE_COLOR = 0xFAFAC8;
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
    while (spacing > 0 && NAME_COLUMN + SpacedTextWidth(name.CStr(), font, spacing) > ROW_RULES[1])
        spacing--;
    return spacing;
}

}  // namespace

CHighScoreScreen::CHighScoreScreen(int id)
    : CScreen(id, 1, 30, true, false),
      m_list(nullptr),
      m_slider(nullptr),
      m_menuButton(nullptr),
      m_playButton(nullptr),
      m_listHeight(0)
{
}

CHighScoreScreen::~CHighScoreScreen() = default;

int CHighScoreScreen::ScrollTop(int listHeight, unsigned sliderValue)
{
    if (listHeight <= TABLE_WINDOW_HEIGHT)
        return 0;
    return (int)((double)(listHeight - TABLE_WINDOW_HEIGHT) * (double)sliderValue * 0.01);
}

CCanvasWidget* CHighScoreScreen::BuildList(const CHighScoreTable& table, int height, CGapiBitmapFont* font)
{
    if (height <= 0)
        return nullptr;
    CCanvasWidget* list = new CCanvasWidget(RECT{0, 0, TABLE_WIDTH, height}, 100, true);
    CGapiSurface* canvas = list->GetSurface();
    list->SetColorKey(TABLE_KEY_COLOR);
    if (!canvas || canvas->GetHeight() == 0)
        return list;
    canvas->FillRect(nullptr, TABLE_KEY_COLOR, 0, nullptr);

    for (int i = 0; i < table.Count(); i++)
    {
        int y = TABLE_ROW_PITCH * i;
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

void CHighScoreScreen::OnActivate()
{
    CGapiSurface* knob = GetImage(IMAGE_KNOB, u"GIF");

    AttachBackgroundAndButtons(this, RECT{0, 78, 60, 100}, RECT{180, 78, 240, 100}, 84, ID_MENU, ID_PLAY,
                               &m_menuButton, &m_playButton);

    // The list: 20 pixels per enumerated subkey, at most as many as the
    // table keeps rows for.
    int k = ReadTable(m_table);
    if (k > HIGH_SCORE_TABLE_MAX_ROWS)
        k = HIGH_SCORE_TABLE_MAX_ROWS;
    m_listHeight = TABLE_HEIGHT_PER_SUBKEY * k;
    m_list = BuildList(m_table, m_listHeight, GetFont(FONT_FRONT));
    if (m_list)
    {
        m_list->SetPosition(10, 115, ALIGN_NEAR, ALIGN_NEAR);
        m_list->SetSourceRect(RECT{0, 0, TABLE_WIDTH, TABLE_WINDOW_HEIGHT});
        m_list->Attach(this, 0);
    }

    CBoxWidget* panel = new CBoxWidget(RECT{5, 109, 214, 274}, 3, PANEL_FILL, true);
    panel->outlineColor = PANEL_OUTLINE;
    panel->SetOpacity(128);
    panel->Attach(this, 0);

    m_slider = new CSlider(RECT{212, 112, 236, 136}, 100, 11, knob, 0, 136, true, true);
    m_slider->Attach(this, ID_SLIDER);
    m_slider->SetValue(0);
    // The wheel works over the panel of the table and its slider.
    m_scroll.Set(this, m_slider, m_list, m_listHeight, TABLE_WINDOW_HEIGHT, TABLE_ROW_PITCH, RECT{5, 109, 236, 274});

    // A tap on a row watches its game; the keys' row is framed.
    CBoxWidget* rows = new CBoxWidget(RECT{LIST_LEFT, LIST_TOP, LIST_LEFT + TABLE_WIDTH, LIST_TOP + TABLE_WINDOW_HEIGHT},
                                      12, PANEL_FILL, true);
    rows->SetOpacity(0);
    rows->Attach(this, ID_ROWS);
    m_highlight = -1;
    m_highlightBox = new CBoxWidget(RECT{0, 0, TABLE_WIDTH, 16}, 101, HIGHLIGHT_COLOR, false);
    m_highlightBox->outlineColor = HIGHLIGHT_COLOR;
    m_highlightBox->SetOpacity(110);
    m_highlightBox->Attach(this, 0);
    for (int i = 0; i < 2; ++i)
    {
        m_status[i] = new CLabel(CWideString(), RECT{0, 0, 0, 0}, 4, 1, true);
        m_status[i]->SetFont(GetFont(FONT_FRONT));
        m_status[i]->Attach(this, 0);
    }

    CBoxWidget* track = new CBoxWidget(RECT{221, 116, 226, 268}, 10, PANEL_OUTLINE, true);
    track->outlineColor = PANEL_OUTLINE;
    track->Attach(this, 0);

    m_resources.Image(IMAGE_FRONT_BACKGROUND);
    m_resources.Image(IMAGE_CAPTION_PLAY);
    m_resources.Image(IMAGE_CAPTION_MENU);
    m_resources.Font(FONT_LIGHT_BLUE);
}

void CHighScoreScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    m_table.Clear();
    m_list = nullptr;
    m_slider = nullptr;
    m_menuButton = nullptr;
    m_playButton = nullptr;
    m_scroll.Clear();
    m_listHeight = 0;
    m_highlight = -1;
    m_highlightBox = nullptr;
    m_status[0] = m_status[1] = nullptr;
}

void CHighScoreScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool CHighScoreScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

void CHighScoreScreen::Scroll(unsigned value)
{
    if (!m_list)
        return;
    int top = ScrollTop(m_listHeight, value);
    m_list->SetSourceRect(RECT{0, top, TABLE_WIDTH, top + TABLE_WINDOW_HEIGHT});
    PlaceHighlight();
}

void CHighScoreScreen::PlaceHighlight()
{
    if (!m_highlightBox)
        return;
    int top = m_slider ? ScrollTop(m_listHeight, m_slider->GetValue()) : 0;
    int y = TABLE_ROW_PITCH * m_highlight + 2 - top;
    // Shown while its row is in the window.
    bool shown = m_highlight >= 0 && y >= 0 && y + 16 <= TABLE_WINDOW_HEIGHT;
    m_highlightBox->SetVisible(shown);
    if (shown)
        m_highlightBox->SetPosition(LIST_LEFT, LIST_TOP + y, ALIGN_NEAR, ALIGN_NEAR);
}

void CHighScoreScreen::SetHighlight(int row)
{
    if (m_table.Count() == 0)
        return;
    m_highlight = row < 0 ? 0 : row >= m_table.Count() ? m_table.Count() - 1 : row;
    // The window follows the row.
    if (m_slider && m_listHeight > TABLE_WINDOW_HEIGHT)
    {
        int range = m_listHeight - TABLE_WINDOW_HEIGHT;
        int top = ScrollTop(m_listHeight, m_slider->GetValue());
        int y = TABLE_ROW_PITCH * m_highlight;
        int wanted = y < top ? y : y + TABLE_ROW_PITCH > top + TABLE_WINDOW_HEIGHT ? y + TABLE_ROW_PITCH - TABLE_WINDOW_HEIGHT : top;
        if (wanted != top)
        {
            unsigned value = (unsigned)((wanted * 100 + range - 1) / range);
            m_slider->SetValue(value > 100 ? 100 : value);
            Scroll(m_slider->GetValue());
        }
    }
    PlaceHighlight();
}

void CHighScoreScreen::ShowStatus(const CWideString& line1, const CWideString& line2)
{
    const CWideString* lines[2] = {&line1, &line2};
    for (int i = 0; i < 2; ++i)
        if (m_status[i])
        {
            m_status[i]->SetText(*lines[i]);
            m_status[i]->SetPosition(120, 285 + 13 * i, ALIGN_CENTER, ALIGN_CENTER);
        }
}

CWideString CHighScoreScreen::StatusText() const
{
    CWideString text;
    for (CLabel* line : m_status)
        if (line && line->GetText().Length())
        {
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
    if (record->replay.empty() || !DecodeReplay(record->replay.data(), record->replay.size(), &replay, nullptr))
    {
        ShowStatus(CWideString(u"No replay kept of this game"));
        return false;
    }
    if (replay.name.empty())
        replay.name = std::u16string(record->name.CStr(), (size_t)record->name.Length());
    PlayClick();
    SetReplayToWatch(replay, GetId());
    ScreenEntry entry;
    entry.mode = replay.mode;
    RequestSwitch(SCREEN_GAME, entry);
    return true;
}

void CHighScoreScreen::OnWidgetPressed(CWidget* widget, int, int y)
{
    switch (widget->GetId())
    {
    case ID_MENU:
        PlayClick();
        RequestSwitch(SCREEN_MENU);
        break;
    case ID_PLAY:
        PlayClick();
        RequestSwitch(SCREEN_GAME, PlayEntry());
        break;
    case ID_SLIDER:
        if (m_slider)
            Scroll(m_slider->GetValue());
        break;
    case ID_ROWS:
    {
        int top = m_slider ? ScrollTop(m_listHeight, m_slider->GetValue()) : 0;
        int row = (top + y - LIST_TOP) / TABLE_ROW_PITCH;
        if (row >= 0 && row < m_table.Count())
        {
            SetHighlight(row);
            WatchRow(row);
        }
        break;
    }
    default:
        break;
    }
}

// ---- keys and the wheel -----------------------------------------------------

void CHighScoreScreen::OnKeyDown(DWORD virtualKey, GDKEYLIST&)
{
    if (OnTableKey(virtualKey))
        return;
    // Up and Down choose a row (the first press the top one shown), Enter
    // watches its game; without a row Enter is PLAY.
    if ((virtualKey == VK_UP || virtualKey == VK_DOWN) && m_table.Count() > 0)
    {
        if (m_highlight < 0)
            SetHighlight(m_slider ? (ScrollTop(m_listHeight, m_slider->GetValue()) + TABLE_ROW_PITCH - 1) / TABLE_ROW_PITCH : 0);
        else
            SetHighlight(m_highlight + (virtualKey == VK_DOWN ? 1 : -1));
        return;
    }
    if (virtualKey == VK_RETURN && m_highlight >= 0)
    {
        WatchRow(m_highlight);
        return;
    }
    ScrollingScreenKey(this, virtualKey, false, m_menuButton, m_playButton, m_scroll);
}

void CHighScoreScreen::OnKeyRepeat(DWORD virtualKey, GDKEYLIST&)
{
    if ((virtualKey == VK_UP || virtualKey == VK_DOWN) && m_highlight >= 0)
    {
        SetHighlight(m_highlight + (virtualKey == VK_DOWN ? 1 : -1));
        return;
    }
    ScrollingScreenKey(this, virtualKey, true, m_menuButton, m_playButton, m_scroll);
}

void CHighScoreScreen::OnMouseWheel(int x, int y, int delta)
{
    m_scroll.OnWheel(x, y, delta);
}
