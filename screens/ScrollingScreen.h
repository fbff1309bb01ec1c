// CScrollingScreen: a front-end screen that shows one tall content (the
// rules text, the high-score list) through a window on a panel, with a
// slider beside it and the MENU and PLAY buttons above. The slider, the
// keys (Up, Down, Page Up, Page Down, Home, End) and the wheel over the panel
// scroll it; Escape and Backspace tap MENU, Enter PLAY.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"

class CSlider;

// Where everything of a scrolling screen stands.
struct ScrollingLayout
{
    RECT menuZone;       // the MENU and PLAY tap zones, their captions at captionTop
    RECT playZone;
    LONG captionTop;
    RECT panel;          // the panel behind the content
    POINT contentAt;     // the content window's top left corner
    int windowWidth;     // the content window
    int windowHeight;
    RECT sliderKnob;     // the slider's knob at the top, and how far it travels
    int sliderTravel;
    RECT sliderTrack;
    RECT wheelZone;      // where the wheel scrolls
    bool buttonsClick;   // MENU and PLAY play the front-end click
};

// Widget ids of a scrolling screen.
enum
{
    SCROLLING_ID_MENU = 1000,
    SCROLLING_ID_PLAY = 1001,
    SCROLLING_ID_SLIDER = 1002,
};

// The key actions of a scrolling screen, after MENU and PLAY: the scrolling
// keys. A screen that adds its own numbers them from SCROLLING_KEY_COUNT on.
enum
{
    SCROLLING_KEY_SCROLL = FRONT_END_KEY_COUNT,
    SCROLLING_KEY_COUNT
};

class CScrollingScreen : public CScreen
{
public:
    CScrollingScreen(int id, const ScrollingLayout& layout);
    ~CScrollingScreen() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;
    void OnMouseWheel(int x, int y, int delta) override;

    // The first row of content of the given height that a window of
    // windowHeight shows at a slider value 0..100.
    static int ScrollTop(int contentHeight, int windowHeight, unsigned sliderValue);

protected:
    // Makes the content widget, not attached yet (the screen places, windows
    // and attaches it), and records the resources the screen gives back when
    // it is left; *height is the content's height in pixels, *line one line's.
    // Null for no content.
    virtual CWidget* BuildContent(int* height, int* line) = 0;
    // The screen was left: the content and everything attached are gone.
    virtual void ForgetContent() {}
    // What PLAY enters the game with: an ordinary game.
    virtual ScreenEntry PlayEntry() { return ScreenEntry(); }
    // The window moved (the slider, a key, the wheel).
    virtual void OnScrolled() {}

    // The slider while the screen is active.
    CSlider* GetSlider() const { return m_slider; }
    // The first row of the content the window shows now.
    int ContentTop() const;
    // Shows the window from the row of the slider value.
    void Scroll(unsigned value);

    CScreenResources m_resources;

private:

    ScrollingLayout m_layout;
    CWidget* m_content = nullptr;
    int m_contentHeight = 0;
    CSlider* m_slider = nullptr;
    CWidget* m_menuButton = nullptr;
    CWidget* m_playButton = nullptr;
    CSliderScroll m_scroll;
};
