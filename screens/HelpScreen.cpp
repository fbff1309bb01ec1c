#include "screens/HelpScreen.h"

#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "support/Helpers.h"
#include "support/Paragraphs.h"
#include "support/Translate.h"
#include "ui/BoxWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

const UINT HELP_TEXT_IDS[HELP_TEXT_COUNT] = {302, 307, 308, 309, 310, 311};

namespace {

const int WINDOW_WIDTH = 190;

// The MENU zone reaches past the caption (x 5 to 55) as on the other screens;
// the wheel works over the panel of the text and its slider.
const ScrollingLayout HELP_LAYOUT = {
    RECT{0, 63, 60, 85},     RECT{180, 63, 240, 85}, 69,    RECT{10, 90, 210, 270}, POINT{15, 95},
    WINDOW_WIDTH,            HELP_WINDOW_HEIGHT,     RECT{212, 86, 236, 110},       164,
    RECT{221, 90, 226, 270}, RECT{10, 86, 236, 270}, false,
};

}  // namespace

CHelpScreen::CHelpScreen() : CScrollingScreen(SCREEN_HELP, HELP_LAYOUT) {}

CHelpScreen::~CHelpScreen() = default;

int CHelpScreen::OnCreateResources(CGapiDisplay*, CGapiSurface*)
{
    for (int i = 0; i < HELP_TEXT_COUNT; i++)
        m_texts[i] = LoadResourceString(HELP_TEXT_IDS[i]);
    return 0;
}

CWideString CHelpScreen::JoinedText() const
{
    CWideString text;
    for (int i = 0; i < HELP_TEXT_COUNT; i++)
        text.Append(m_texts[i]);
    return RulesInLanguage(text, GetFont(FONT_FRONT), WINDOW_WIDTH, 2);
}

CWideString RulesInLanguage(const CWideString& rows, const CGapiBitmapFont* font, int width, int letterSpacing)
{
    // The English rows are broken by hand; a translation comes as paragraphs
    // and is wrapped to the box, each paragraph after the first opening with a
    // blank as the English ones do.
    CWideString prose;
    bool translated = false;
    const std::vector<std::u16string> paragraphs = ProseParagraphs(std::u16string(rows.CStr()));
    for (size_t i = 0; i < paragraphs.size(); ++i)
    {
        const WCHAR* text = Tr(paragraphs[i].c_str());
        translated = translated || text != paragraphs[i].c_str();
        if (i > 0)
            prose.Append(u"\n ");
        prose.Append(text);
    }
    if (!translated)
        return rows;
    return WrapToWidth(prose, font, width, letterSpacing);
}

int CHelpScreen::ScrollTop(int textHeight, unsigned sliderValue)
{
    return CScrollingScreen::ScrollTop(textHeight, HELP_WINDOW_HEIGHT, sliderValue);
}

CWidget* CHelpScreen::BuildContent(int* height, int* line)
{
    m_text = new CTextBox(JoinedText(), RECT{15, 95, 15, 95}, 10, 2, 0, CWideString(u"\n\r\t"), true);
    m_text->SetAlignment(TEXT_ALIGN_LEFT);
    m_text->SetFont(GetFont(FONT_FRONT));
    // The rendered text is as tall as its canvas.
    *height = m_text->GetSurface() ? (int)m_text->GetSurface()->GetHeight() : 0;
    CGapiBitmapFont* font = GetFont(FONT_FRONT);
    *line = font ? (int)font->GetHeight() : 1;

    m_resources.Image(IMAGE_FRONT_BACKGROUND);
    m_resources.Image(IMAGE_CAPTION_MENU);
    m_resources.Image(IMAGE_CAPTION_PLAY);
    m_resources.Font(FONT_FRONT);
    return m_text;
}
