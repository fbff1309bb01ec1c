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

enum
{
    ID_MENU = 1000,
    ID_PLAY = 1001,
    ID_SLIDER = 1002,
};

const int WINDOW_WIDTH = 190;

}  // namespace

CHelpScreen::CHelpScreen()
    : CScreen(SCREEN_HELP, 1, 30, true, false),
      m_text(nullptr),
      m_slider(nullptr),
      m_menuButton(nullptr),
      m_playButton(nullptr)
{
}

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
    if (textHeight <= HELP_WINDOW_HEIGHT)
        return 0;
    return (int)((double)(textHeight - HELP_WINDOW_HEIGHT) * (double)sliderValue * 0.01);
}

void CHelpScreen::OnActivate()
{
    // The MENU zone reaches past the caption (x 5 to 55) as on the other screens.
    AttachBackgroundAndButtons(this, RECT{0, 63, 60, 85}, RECT{180, 63, 240, 85}, 69, ID_MENU, ID_PLAY,
                               &m_menuButton, &m_playButton);

    CBoxWidget* panel = new CBoxWidget(RECT{10, 90, 210, 270}, 3, PANEL_FILL, true);
    panel->outlineColor = PANEL_OUTLINE;
    panel->SetOpacity(128);
    panel->Attach(this, 0);

    m_text = new CTextBox(JoinedText(), RECT{15, 95, 15, 95}, 10, 2, 0, CWideString(u"\n\r\t"), true);
    m_text->SetAlignment(TEXT_ALIGN_LEFT);
    m_text->SetFont(GetFont(FONT_FRONT));
    m_text->SetPosition(15, 95, ALIGN_NEAR, ALIGN_NEAR);
    m_text->SetSourceRect(RECT{0, 0, WINDOW_WIDTH, HELP_WINDOW_HEIGHT});
    m_text->Attach(this, 0);

    m_slider = new CSlider(RECT{212, 86, 236, 110}, 100, 11, GetImage(IMAGE_KNOB, u"GIF"), 0, 164, true, true);
    m_slider->Attach(this, ID_SLIDER);
    m_slider->SetValue(0);
    int textHeight = m_text->GetSurface() ? (int)m_text->GetSurface()->GetHeight() : 0;
    CGapiBitmapFont* font = GetFont(FONT_FRONT);
    // The wheel works over the panel of the text and its slider.
    m_scroll.Set(this, m_slider, m_text, textHeight, HELP_WINDOW_HEIGHT, font ? (int)font->GetHeight() : 1,
                 RECT{10, 86, 236, 270});

    CBoxWidget* track = new CBoxWidget(RECT{221, 90, 226, 270}, 10, PANEL_OUTLINE, true);
    track->outlineColor = PANEL_OUTLINE;
    track->Attach(this, 0);

    m_resources.Image(IMAGE_FRONT_BACKGROUND);
    m_resources.Image(IMAGE_CAPTION_MENU);
    m_resources.Image(IMAGE_CAPTION_PLAY);
    m_resources.Font(FONT_FRONT);
}

void CHelpScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    m_text = nullptr;
    m_slider = nullptr;
    m_menuButton = nullptr;
    m_playButton = nullptr;
    m_scroll.Clear();
}

void CHelpScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool CHelpScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

void CHelpScreen::OnWidgetPressed(CWidget* widget, int, int)
{
    switch (widget->GetId())
    {
    case ID_MENU:
        RequestSwitch(SCREEN_MENU);
        break;
    case ID_PLAY:
        RequestSwitch(SCREEN_GAME);
        break;
    case ID_SLIDER:
        if (m_text && m_slider)
        {
            // The rendered text is as tall as its canvas.
            int height = m_text->GetSurface() ? (int)m_text->GetSurface()->GetHeight() : 0;
            int top = ScrollTop(height, m_slider->GetValue());
            RECT window = m_text->GetSourceRect();
            m_text->SetSourceRect(RECT{window.left, top, window.right, top + HELP_WINDOW_HEIGHT});
        }
        break;
    default:
        break;
    }
}

// ---- keys and the wheel -----------------------------------------------------

void CHelpScreen::OnKeyDown(DWORD virtualKey, GDKEYLIST&)
{
    ScrollingScreenKey(this, virtualKey, false, m_menuButton, m_playButton, m_scroll);
}

void CHelpScreen::OnKeyRepeat(DWORD virtualKey, GDKEYLIST&)
{
    ScrollingScreenKey(this, virtualKey, true, m_menuButton, m_playButton, m_scroll);
}

void CHelpScreen::OnMouseWheel(int x, int y, int delta)
{
    m_scroll.OnWheel(x, y, delta);
}
