// Small fixtures shared by the toolkit's tests: a screen that records the
// presses its widgets report, surfaces filled in code, and a glyph strip font
// built in code (so the tests need no art).
#pragma once

#include "app/Screen.h"
#include "gd205/gd205.h"
#include "support/WideString.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest
{

struct Press
{
    CWidget* widget;
    int x;
    int y;
};

class TestScreen : public CScreen
{
  public:
    TestScreen() : CScreen(99, 1, 30, false, false) {}
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnUpdate(DWORD) override {}
    void OnWidgetPressed(CWidget* widget, int x, int y) override
    {
        presses.push_back(Press{widget, x, y});
    }
    // Offers one event to the input listeners as the screen's frame does:
    // in list order until one takes it.
    bool Offer(DWORD type, int x, int y);

    std::vector<Press> presses;
};

// A surface of w x h filled with colour.
std::unique_ptr<CGapiSurface> MakeSurface(int w, int h, DWORD colour = 0);
// A strip whose pixel at (x, y) has the colour word Column(x, y): every column
// is told apart by its colour.
std::unique_ptr<CGapiSurface> MakeColumnStrip(int w, int h);
constexpr DWORD Column(int x, int y) { return static_cast<DWORD>(((x + 1) << 8) | (y & 0xFF)); }

DWORD Pixel(CGapiSurface& s, int x, int y);
void Fill(CGapiSurface& s, DWORD colour);

// A test font of height kFontHeight. Every glyph is CharWidth(c) wide: a
// white top row and a white left column (but for row 4), one black pixel at
// (1, 3), the rest the strip's background kFontBackground. Pixel (0, 0) of the
// strip is white, pixel (0, 4) is background.
constexpr int kFontHeight = 8;
constexpr DWORD kFontBackground = 0x203040;
constexpr DWORD kGlyphColour = 0xFFFFFF;
constexpr int CharWidth(char16_t c) { return c == u' ' ? 4 : 3 + (c % 3); }
// The strip's pixels (background, glyphs and separators), before CreateFont.
void PaintFontStrip(CGapiSurface& strip);
int StripWidth();
std::unique_ptr<CGapiBitmapFont> MakeFont();
int TextWidth(const char16_t* s);

// Writes the surface to $ORBISK_SCRATCH/<name> (or the working folder) and
// gives the path.
std::string WriteScratchPng(const CGapiSurface& s, const char* name);

} // namespace uitest
