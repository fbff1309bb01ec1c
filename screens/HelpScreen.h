// Help: the rules of the game as one scrollable text.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"
#include "support/WideString.h"

class CTextBox;
class CGapiBitmapFont;
class CSlider;

// The string-table entries of the rules text, in the order they are joined.
const int HELP_TEXT_COUNT = 6;
extern const UINT HELP_TEXT_IDS[HELP_TEXT_COUNT];

// Height of the text box's window.
const int HELP_WINDOW_HEIGHT = 165;

// The rules as the help box shows them: the English rows as they are, or, in
// another language, its paragraphs wrapped to width pixels.
CWideString RulesInLanguage(const CWideString& rows, const CGapiBitmapFont* font, int width, int letterSpacing);

class CHelpScreen : public CScreen
{
public:
    CHelpScreen();
    ~CHelpScreen() override;

    int OnCreateResources(CGapiDisplay* display, CGapiSurface* backBuffer) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    void OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList) override;
    void OnKeyRepeat(DWORD virtualKey, GDKEYLIST& keyList) override;
    void OnMouseWheel(int x, int y, int delta) override;

    // The six texts joined.
    CWideString JoinedText() const;
    // The text box while the screen is active.
    CTextBox* GetTextBox() const { return m_text; }

    // The first row of the text shown for a slider value 0..100.
    static int ScrollTop(int textHeight, unsigned sliderValue);

private:
    CWideString m_texts[HELP_TEXT_COUNT];
    CTextBox* m_text;
    CSlider* m_slider;
    CWidget* m_menuButton;
    CWidget* m_playButton;
    CSliderScroll m_scroll;
    CScreenResources m_resources;
};
