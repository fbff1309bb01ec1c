/*
 * Builds the events, surfaces and glyph strip font that the widget tests run on, and reads pixels
 * back for their checks. The font needs no art: StripWidth measures a strip, PaintFontStrip fills
 * it and MakeFont turns it into a font. Measuring and painting both walk FontOrder and step by
 * CharWidth plus one separator column, so a change to one step must be made in the other.
 */
#include "UiTestSupport.h"

#include "gd205/png.h"
#include "ui/Widget.h"

#include <cstdlib>

namespace uitest
{

bool TestScreen::Offer(DWORD type, int x, int y)
{
    InputEvent event = MakeInputEvent(type, x, y, 0, 0);
    const CGrowArray<CInputListener*>& listeners = GetInputListeners();
    for (int i = 0; i < listeners.Count(); ++i)
        if (listeners[i]->OnInput(event))
            return true;
    return false;
}

std::unique_ptr<CGapiSurface> MakeSurface(int w, int h, DWORD colour)
{
    auto s = std::make_unique<CGapiSurface>();
    s->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(w), static_cast<DWORD>(h));
    Fill(*s, colour);
    return s;
}

std::unique_ptr<CGapiSurface> MakeColumnStrip(int w, int h)
{
    auto s = MakeSurface(w, h);
    // The pitch counts DWORDs here, as it indexes the buffer directly; a row may be longer than w.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->GetBuffer()[y * s->GetPitch() + x] = Column(x, y);
    return s;
}

DWORD Pixel(CGapiSurface& s, int x, int y) { return s.GetPixel(x, y); }

void Fill(CGapiSurface& s, DWORD colour) { s.FillRect(nullptr, colour, 0, nullptr); }

static const char16_t* FontOrder()
{
    // Exactly full: 94 characters from '!' (33) to '~' (126), the space and the terminator make
    // 96.
    static char16_t order[96];
    int n = 0;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        order[n++] = c;
    order[n++] = u' ';
    order[n] = 0;
    return order;
}

int StripWidth()
{
    int w = 0;
    for (const char16_t* c = FontOrder(); *c; ++c)
        w += CharWidth(*c) + 1;
    return w;
}

void PaintFontStrip(CGapiSurface& strip)
{
    DWORD* px = strip.GetBuffer();
    int pitch = static_cast<int>(strip.GetPitch());
    int x = 0;
    for (const char16_t* c = FontOrder(); *c; ++c)
    {
        int w = CharWidth(*c);
        for (int y = 0; y < kFontHeight; ++y)
        {
            for (int i = 0; i < w; ++i)
            {
                DWORD colour = kFontBackground;
                if (*c != u' ' && (y == 0 || (i == 0 && y != 4)))
                    colour = kGlyphColour;
                if (*c != u' ' && i == 1 && y == 3)
                    colour = 0x000000;
                px[y * pitch + x + i] = colour;
            }
            // Each glyph, the last one included, is closed by a separator column, which StripWidth
            // counts too.
            px[y * pitch + x + w] = GDFONT_SEPARATOR_COLOR;
        }
        x += w + 1;
    }
}

std::unique_ptr<CGapiBitmapFont> MakeFont()
{
    auto font = std::make_unique<CGapiBitmapFont>();
    font->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(StripWidth()), kFontHeight);
    PaintFontStrip(*font);
    // The glyphs must be painted by now, since the font is made from the surface's own pixels.
    font->CreateFont(nullptr, kFontBackground, GDFONT_STRIP, nullptr);
    return font;
}

int TextWidth(const char16_t* s)
{
    int w = 0;
    // Separators don't count here: "A " is 5 + 4 = 9 wide.
    for (; *s; ++s)
        w += CharWidth(*s);
    return w;
}

std::string WriteScratchPng(const CGapiSurface& s, const char* name)
{
    const char* dir = std::getenv("ORBISK_SCRATCH");
    std::string path = std::string(dir && *dir ? dir : ".") + "/" + name;
    GdWritePng(path.c_str(), s);
    return path;
}

} // namespace uitest
