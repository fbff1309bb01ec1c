// Help: the rules of the game as one scrollable text.
#pragma once

#include "screens/FrontEnd.h"
#include "screens/ScrollingScreen.h"
#include "support/WideString.h"

class CTextBox;
class CGapiBitmapFont;

// The string-table entries of the rules text, in the order they are joined.
const int HELP_TEXT_COUNT = 6;
extern const UINT HELP_TEXT_IDS[HELP_TEXT_COUNT];

// Height of the text box's window.
const int HELP_WINDOW_HEIGHT = 165;

// The rules as the help box shows them: the English rows as they are, or, in
// another language, its paragraphs wrapped to width pixels.
CWideString RulesInLanguage(const CWideString& rows, const CGapiBitmapFont* font, int width, int letterSpacing);

class CHelpScreen : public CScrollingScreen
{
public:
    CHelpScreen();
    ~CHelpScreen() override;

    int OnCreateResources(CGapiDisplay* display, CGapiSurface* backBuffer) override;

    // The six texts joined.
    CWideString JoinedText() const;
    // The text box while the screen is active.
    CTextBox* GetTextBox() const { return m_text; }

    // The first row of the text shown for a slider value 0..100.
    static int ScrollTop(int textHeight, unsigned sliderValue);

protected:
    CWidget* BuildContent(int* height, int* line) override;
    void ForgetContent() override { m_text = nullptr; }

private:
    CWideString m_texts[HELP_TEXT_COUNT];
    CTextBox* m_text = nullptr;
};
