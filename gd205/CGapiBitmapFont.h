// A bitmap font: a surface holding one row of glyph cells.
//
// Strip format: glyphs in character order ("!" .. "~" and then one extra
// glyph, the space, unless a character set is given), each cell followed by
// one separator column of 0xFF00FF; the strip's height is the font's height.
// In the default order the space may be followed by the letters of other
// languages: U+00A1 .. U+017F, U+0400 .. U+045F, then – — ‘ ’ ‚ “ ” „ … €.
// A character outside the set, or beyond the cells a strip has, draws as the
// space.
#pragma once

#include <vector>

#include "gd205/CGapiSurface.h"

class CGapiBitmapFont : public CGapiSurface
{
public:
    CGapiBitmapFont();
    ~CGapiBitmapFont() override;

    // Finds the glyph cells in the loaded strip. charset: the characters of the
    // cells in order, or null for "!" .. "~" followed by the space and the
    // other languages' letters the strip has. keyColor is
    // transparent when text is drawn. flags: GDFONT_STRIP. Fails with
    // GDERR_BADFONT when the strip holds fewer cells than characters.
    HRESULT CreateFont(LPCWSTR charset, DWORD keyColor, DWORD flags, const GDFONTFX* fx = nullptr);

    // Advance of one character in pixels (its cell width, without separator).
    LONG GetCharWidth(WCHAR c) const;
    // Sum of the character widths of a zero-terminated string (0 for null).
    LONG GetStringWidth(LPCWSTR text) const;

    // True when the strip has a glyph of its own for the character (the space
    // included), false when it would draw as the space.
    bool HasGlyph(WCHAR c) const;
    // The cell of a character in the strip (unknown characters give the space's).
    RECT GetGlyphRect(WCHAR c) const;
    bool IsFontCreated() const { return !cells_.empty(); }

protected:
    void Release() override; // a new strip needs CreateFont again

private:
    struct Cell
    {
        LONG left;
        LONG width;
    };
    int CellIndex(WCHAR c) const;

    std::vector<Cell> cells_;
    std::vector<WCHAR> chars_; // character of each cell, only for a given character set
    int spaceCell_ = -1;
};
