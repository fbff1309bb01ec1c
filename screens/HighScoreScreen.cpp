#include "screens/HighScoreScreen.h"

#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Slider.h"

namespace {

enum
{
    ID_MENU = 1000,
    ID_PLAY = HIGH_SCORE_ID_PLAY,
    ID_SLIDER = 1002,
};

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
}

void CHighScoreScreen::OnWidgetPressed(CWidget* widget, int, int)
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
    default:
        break;
    }
}

// ---- keys and the wheel -----------------------------------------------------

void CHighScoreScreen::OnKeyDown(DWORD virtualKey, GDKEYLIST&)
{
    ScrollingScreenKey(this, virtualKey, false, m_menuButton, m_playButton, m_scroll);
}

void CHighScoreScreen::OnKeyRepeat(DWORD virtualKey, GDKEYLIST&)
{
    ScrollingScreenKey(this, virtualKey, true, m_menuButton, m_playButton, m_scroll);
}

void CHighScoreScreen::OnMouseWheel(int x, int y, int delta)
{
    m_scroll.OnWheel(x, y, delta);
}
