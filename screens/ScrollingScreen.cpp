/*
 * Shows a window of fixed height onto a taller content widget and moves it by changing the
 * widget's source rectangle. OnActivate lets the derived class build the content, then adds the
 * slider and joins the two in m_scroll. The keys and the wheel go to m_scroll, while a press of
 * the slider comes to OnWidgetPressed and on to Scroll. The widget pointers are null while the
 * screen is not active.
 */
#include "screens/ScrollingScreen.h"

#include "platform/windows.h"
#include "ui/BoxWidget.h"
#include "ui/Slider.h"
#include "ui/Widget.h"

namespace
{

// Held keys only scroll.
const KeyBinding SCROLLING_KEYS[] = {
    {VK_ESCAPE, FRONT_END_KEY_MENU, false, false}, {VK_BACK, FRONT_END_KEY_MENU, false, false},
    {VK_RETURN, FRONT_END_KEY_PLAY, false, false}, {VK_UP, SCROLLING_KEY_SCROLL, true, false},
    {VK_DOWN, SCROLLING_KEY_SCROLL, true, false},  {VK_PRIOR, SCROLLING_KEY_SCROLL, true, false},
    {VK_NEXT, SCROLLING_KEY_SCROLL, true, false},  {VK_HOME, SCROLLING_KEY_SCROLL, true, false},
    {VK_END, SCROLLING_KEY_SCROLL, true, false},
};

}  // namespace

CScrollingScreen::CScrollingScreen(int id, const ScrollingLayout& layout)
    : CScreen(id, 1, 30, true, false), m_layout(layout)
{
    SetKeyTable(SCROLLING_KEYS);
}

CScrollingScreen::~CScrollingScreen() = default;

// Content that fits does not scroll. Otherwise the slider value is a percentage of the hidden
// height: 500 rows in a window of 200 hide 300, so 50 gives row 150 and 100 gives row 300, where
// the last row meets the window's bottom. Fractions are dropped.
int CScrollingScreen::ScrollTop(int contentHeight, int windowHeight, unsigned sliderValue)
{
    if (contentHeight <= windowHeight)
        return 0;
    return (int)((double)(contentHeight - windowHeight) * (double)sliderValue * 0.01);
}

void CScrollingScreen::OnActivate()
{
    const ScrollingLayout& at = m_layout;
    AttachBackgroundAndButtons(this, at.menuZone, at.playZone, at.captionTop, SCROLLING_ID_MENU, SCROLLING_ID_PLAY,
                               &m_menuButton, &m_playButton);

    CBoxWidget* panel = new CBoxWidget(at.panel, 3, PANEL_FILL, true);
    panel->outlineColor = PANEL_OUTLINE;
    panel->SetOpacity(128);
    panel->Attach(this, 0);

    // Starting values for a BuildContent that returns null and sets neither number.
    int line = 1;
    m_contentHeight = 0;
    m_content = BuildContent(&m_contentHeight, &line);
    if (m_content)
    {
        m_content->SetPosition(at.contentAt.x, at.contentAt.y, ALIGN_NEAR, ALIGN_NEAR);
        m_content->SetSourceRect(RECT{0, 0, at.windowWidth, at.windowHeight});
        m_content->Attach(this, 0);
    }

    m_slider = new CSlider(at.sliderKnob, 100, 11, GetImage(IMAGE_KNOB, u"GIF"), 0, at.sliderTravel, true, true);
    m_slider->Attach(this, SCROLLING_ID_SLIDER);
    m_slider->SetValue(0);
    // Needs the slider and the content to exist already, so it comes after both; the content may
    // be null here.
    m_scroll.Set(this, m_slider, m_content, m_contentHeight, at.windowHeight, line, at.wheelZone);

    CBoxWidget* track = new CBoxWidget(at.sliderTrack, 10, PANEL_OUTLINE, true);
    track->outlineColor = PANEL_OUTLINE;
    track->Attach(this, 0);
}

void CScrollingScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    m_content = nullptr;
    m_contentHeight = 0;
    m_slider = nullptr;
    m_menuButton = nullptr;
    m_playButton = nullptr;
    m_scroll.Clear();
    // Comes last, when this class has already let go of its own pointers.
    ForgetContent();
}

void CScrollingScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool CScrollingScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

int CScrollingScreen::ContentTop() const
{
    return m_slider ? ScrollTop(m_contentHeight, m_layout.windowHeight, m_slider->GetValue()) : 0;
}

// Moves the window but not the knob. ContentTop works from the slider, so the value passed should
// be the slider's own or the two disagree. OnScrolled follows once the new rectangle is set.
void CScrollingScreen::Scroll(unsigned value)
{
    if (!m_content)
        return;
    int top = ScrollTop(m_contentHeight, m_layout.windowHeight, value);
    m_content->SetSourceRect(RECT{0, top, m_layout.windowWidth, top + m_layout.windowHeight});
    OnScrolled();
}

void CScrollingScreen::OnWidgetPressed(CWidget* widget, int, int)
{
    switch (widget->GetId())
    {
    case SCROLLING_ID_MENU:
        if (m_layout.buttonsClick)
            PlayClick();
        RequestSwitch(SCREEN_MENU);
        break;
    case SCROLLING_ID_PLAY:
        if (m_layout.buttonsClick)
            PlayClick();
        RequestSwitch(SCREEN_GAME, PlayEntry());
        break;
    case SCROLLING_ID_SLIDER:
        if (m_slider)
            Scroll(m_slider->GetValue());
        break;
    default:
        break;
    }
}

// ---- keys and the wheel -----------------------------------------------------

void CScrollingScreen::OnKeyAction(int action, DWORD virtualKey, bool repeat)
{
    if (!PressFrontEndButton(this, action, m_menuButton, m_playButton))
        m_scroll.OnKey(virtualKey);
}

void CScrollingScreen::OnMouseWheel(int x, int y, int delta)
{
    m_scroll.OnWheel(x, y, delta);
}
