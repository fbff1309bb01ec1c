#include "gd205/CGapiBitmapFont.h"

#include <algorithm>

namespace
{
constexpr WCHAR kFirstChar = u'!';
constexpr WCHAR kLastChar = u'~';
constexpr int kDefaultCells = kLastChar - kFirstChar + 2; // "!" .. "~" and the space

// The letters of other languages a strip may carry after the space, in this
// order: Latin-1 and Latin Extended-A (U+00A1 .. U+017F), Cyrillic (U+0400 ..
// U+045F), then a few marks of punctuation. A strip that ends sooner draws the
// letters it lacks as the space.
constexpr WCHAR kLatinFirst = 0x00A1, kLatinLast = 0x017F;
constexpr WCHAR kCyrillicFirst = 0x0400, kCyrillicLast = 0x045F;
constexpr WCHAR kMarks[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2026, 0x20AC};
constexpr int kLatinCells = kLatinLast - kLatinFirst + 1;
constexpr int kCyrillicCells = kCyrillicLast - kCyrillicFirst + 1;
constexpr int kMarkCells = sizeof kMarks / sizeof kMarks[0];
constexpr int kExtendedCells = kDefaultCells + kLatinCells + kCyrillicCells + kMarkCells;

// The cell of a character in the default order, or -1.
int DefaultCell(WCHAR c)
{
    if (c >= kFirstChar && c <= kLastChar)
        return c - kFirstChar;
    if (c >= kLatinFirst && c <= kLatinLast)
        return kDefaultCells + (c - kLatinFirst);
    if (c >= kCyrillicFirst && c <= kCyrillicLast)
        return kDefaultCells + kLatinCells + (c - kCyrillicFirst);
    for (int i = 0; i < kMarkCells; ++i)
        if (kMarks[i] == c)
            return kDefaultCells + kLatinCells + kCyrillicCells + i;
    return -1;
}
} // namespace

CGapiBitmapFont::CGapiBitmapFont() = default;
CGapiBitmapFont::~CGapiBitmapFont() = default;

void CGapiBitmapFont::Release()
{
    cells_.clear();
    chars_.clear();
    spaceCell_ = -1;
    CGapiSurface::Release();
}

HRESULT CGapiBitmapFont::CreateFont(LPCWSTR charset, DWORD keyColor, DWORD flags,
                                    const GDFONTFX* fx)
{
    cells_.clear();
    chars_.clear();
    spaceCell_ = -1;
    const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
    if (w == 0 || h == 0)
        return GDERR_NOSURFACE;

    // A column belongs to the separators when every pixel of it has the separator colour.
    std::vector<Cell> cells;
    const DWORD* px = GetBuffer();
    const LONG pitch = static_cast<LONG>(GetPitch());
    LONG start = 0;
    for (LONG x = 0; x < w; ++x)
    {
        bool separator = true;
        for (LONG y = 0; y < h && separator; ++y)
            separator = px[static_cast<size_t>(y) * pitch + x] == GDFONT_SEPARATOR_COLOR;
        if (separator)
        {
            cells.push_back(Cell{start, x - start});
            start = x + 1;
        }
    }
    if (start < w)
        cells.push_back(Cell{start, w - start}); // a last cell without its separator

    if (charset)
    {
        for (const WCHAR* c = charset; *c; ++c)
            chars_.push_back(*c);
        if (chars_.empty())
            return GDERR_INVALIDPARAMS;
    }
    const size_t needed = charset ? chars_.size() : kDefaultCells;
    if (cells.size() < needed)
    {
        chars_.clear();
        return GDERR_BADFONT;
    }
    // The default order takes the other languages' letters a strip carries.
    cells.resize(charset ? needed : std::min(cells.size(), (size_t)kExtendedCells));
    cells_ = std::move(cells);
    if (charset)
    {
        auto it = std::find(chars_.begin(), chars_.end(), u' ');
        spaceCell_ = it != chars_.end() ? static_cast<int>(it - chars_.begin())
                                        : static_cast<int>(cells_.size()) - 1;
    }
    else
        spaceCell_ = kDefaultCells - 1;
    SetColorKey(keyColor);
    return GD_OK;
}

int CGapiBitmapFont::CellIndex(WCHAR c) const
{
    if (chars_.empty())
    {
        const int cell = DefaultCell(c);
        return cell >= 0 && cell < (int)cells_.size() ? cell : spaceCell_;
    }
    for (size_t i = 0; i < chars_.size(); ++i)
        if (chars_[i] == c)
            return static_cast<int>(i);
    return spaceCell_;
}

bool CGapiBitmapFont::HasGlyph(WCHAR c) const
{
    if (cells_.empty())
        return false;
    if (chars_.empty())
    {
        const int cell = DefaultCell(c);
        return c == u' ' || (cell >= 0 && cell < (int)cells_.size());
    }
    return std::find(chars_.begin(), chars_.end(), c) != chars_.end();
}

LONG CGapiBitmapFont::GetCharWidth(WCHAR c) const
{
    if (cells_.empty())
        return 0;
    return cells_[static_cast<size_t>(CellIndex(c))].width;
}

LONG CGapiBitmapFont::GetStringWidth(LPCWSTR text) const
{
    if (!text || cells_.empty())
        return 0;
    LONG w = 0;
    for (const WCHAR* c = text; *c; ++c)
        w += GetCharWidth(*c);
    return w;
}

RECT CGapiBitmapFont::GetGlyphRect(WCHAR c) const
{
    if (cells_.empty())
        return RECT{0, 0, 0, 0};
    const Cell& cell = cells_[static_cast<size_t>(CellIndex(c))];
    return RECT{cell.left, 0, cell.left + cell.width, static_cast<LONG>(GetHeight())};
}
