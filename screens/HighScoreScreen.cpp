#include "screens/HighScoreScreen.h"

#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Slider.h"

namespace {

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

// The wheel works over the panel of the table and its slider.
const ScrollingLayout TABLE_LAYOUT = {
    RECT{0, 78, 60, 100},     RECT{180, 78, 240, 100}, 84,   RECT{5, 109, 214, 274}, POINT{10, 115},
    TABLE_WIDTH,              TABLE_WINDOW_HEIGHT,     RECT{212, 112, 236, 136},     136,
    RECT{221, 116, 226, 268}, RECT{5, 109, 236, 274},  true,
};

}  // namespace

CHighScoreScreen::CHighScoreScreen(int id) : CScrollingScreen(id, TABLE_LAYOUT) {}

CHighScoreScreen::~CHighScoreScreen() = default;

int CHighScoreScreen::ScrollTop(int listHeight, unsigned sliderValue)
{
    return CScrollingScreen::ScrollTop(listHeight, TABLE_WINDOW_HEIGHT, sliderValue);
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

CWidget* CHighScoreScreen::BuildContent(int* height, int* line)
{
    // The list: 20 pixels per enumerated subkey, at most as many as the
    // table keeps rows for.
    int k = ReadTable(m_table);
    if (k > HIGH_SCORE_TABLE_MAX_ROWS)
        k = HIGH_SCORE_TABLE_MAX_ROWS;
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
    m_table.Clear();
    m_list = nullptr;
    m_listHeight = 0;
}
