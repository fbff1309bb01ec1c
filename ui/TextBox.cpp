/*
 * Splits a text into lines, sizes a surface to hold them and draws them on it. SetText stores the
 * text, splits it and calls Measure, which sets the bounds and recreates the surface; Render later
 * fills that surface and clears dirty. Nothing is split or drawn until there is a font.
 * WrapToWidth stands apart: it puts newlines into prose beforehand, and a box breaks at them only
 * if its separators include the newline.
 */
#include "ui/TextBox.h"

#include <string>


#include "gd205/gd205.h"

CTextBox::CTextBox(const CWideString& text_, const RECT& rect, int depth_, int letterSpacing_,
                   int lineSpacing_, const CWideString& separators_, bool visible_)
    : CLabel(CWideString(), rect, depth_, letterSpacing_, visible_), lines(nullptr),
      lineSpacing(lineSpacing_), separators(separators_), alignment(TEXT_ALIGN_LEFT)
{
    // The label is built with an empty text because splitting needs lines and separators, which
    // are initialised after the base class.
    SetText(text_);
}

CTextBox::~CTextBox() { delete lines; }

void CTextBox::SetText(const CWideString& newText)
{
    text = newText;
    // Without a font the text is only stored; it has to pass through SetText again once there is
    // one.
    if (!font)
    {
        dirty = false;
        return;
    }
    delete lines;
    lines = text.Split(separators.CStr());
    Measure();
    SetPosition(anchor.left, anchor.top, hAlign, vAlign);
    dirty = true;
}

void CTextBox::Measure()
{
    if (!font || !lines)
        return;
    // The widest line as drawn, letter spacing included, so that no line is
    // cut at the box's right edge.
    int w = 0;
    for (int i = 0; i < lines->Count(); ++i)
    {
        int lw = SpacedWidth(*(*lines)[i]);
        if (i == 0 || lw > w)
            w = lw;
    }
    int n = lines->Count();
    int fh = static_cast<int>(font->GetHeight());
    // Line spacing goes between lines only: three lines of height 12 with spacing 2 take 36 + 4 =
    // 40.
    int h = n * fh + (n > 1 ? (n - 1) * lineSpacing : 0);
    bounds.right = bounds.left + w;
    bounds.bottom = bounds.top + h;
    sourceRect = RECT{0, 0, w, h};
    // A negative spacing can drive the computed size below zero, hence the absolute values.
    RecreateSurface(w < 0 ? -w : w, h < 0 ? -h : h);
    SetPosition(anchor.left, anchor.top, hAlign, vAlign);
}

void CTextBox::Render()
{
    if (!font || !lines)
    {
        dirty = false;
        return;
    }
    // A new alignment draws over the old picture: start from black.
    surface->FillRect(nullptr, 0, 0, nullptr);
    int W = static_cast<int>(surface->GetWidth());
    int fh = static_cast<int>(font->GetHeight());
    int y = 0;
    for (int i = 0; i < lines->Count(); ++i)
    {
        const CWideString& line = *(*lines)[i];
        int x = 0;
        // Unspaced lines are aligned by the library around x, so x is the middle or the right
        // edge. Spaced lines are drawn one character at a time from the left, so their start is
        // worked out here: a line of 40 in a width of 100 starts at 30 when centred and at 60 when
        // right-aligned.
        if (letterSpacing == 0)
        {
            if (alignment == TEXT_ALIGN_CENTER)
                x = W / 2;
            else if (alignment == TEXT_ALIGN_RIGHT)
                x = W;
        }
        else
        {
            int lw = SpacedWidth(line);
            if (alignment == TEXT_ALIGN_CENTER)
                x = (W >> 1) - (lw >> 1);
            else if (alignment == TEXT_ALIGN_RIGHT)
                x = W - lw;
        }
        DrawLine(line, x, y);
        y += fh + lineSpacing;
    }
    // The colour of the fill becomes the key, so the ground around the letters is left out when
    // the box is drawn.
    SetColorKey(0);
    dirty = false;
}

void CTextBox::DrawLine(const CWideString& line, int x, int y)
{
    if (letterSpacing == 0)
    {
        DWORD flags = alignment == 0 ? GDDRAWTEXT_LEFT : static_cast<DWORD>(alignment);
        surface->DrawTextW(x, y, line.CStr(), font, flags);
        return;
    }
    for (int i = 0; i < line.Length(); ++i)
    {
        WCHAR one[2] = {line[i], 0};
        surface->DrawTextW(x, y, one, font, GDDRAWTEXT_LEFT);
        // With a character width of 6 and spacing 2, the next character starts 8 pixels on.
        x += font->GetCharWidth(line[i]) + letterSpacing;
    }
}

void CTextBox::SetSeparators(const CWideString& newSeparators)
{
    separators = newSeparators;
    // Passes a copy, because SetText assigns to text while still holding its argument by
    // reference.
    SetText(CWideString(text));
}

void CTextBox::SetAlignment(int value)
{
    // Alignment does not affect the size, so a new Render is enough and Measure is not needed.
    alignment = value;
    dirty = true;
}

namespace
{
int RowWidth(const std::u16string& row, const CGapiBitmapFont* font, int spacing)
{
    // An empty row has no gaps; the formula below would count -1. Five characters 30 wide in total
    // with spacing 2 make 30 + 8 = 38.
    if (row.empty())
        return 0;
    return (int)font->GetStringWidth(row.c_str()) + spacing * ((int)row.size() - 1);
}
} // namespace

// Fills rows greedily, one paragraph at a time: a word joins the row if the result still fits,
// otherwise the row is written out and the word starts the next one. Without a font nothing can be
// measured and the prose comes back unchanged.
CWideString WrapToWidth(const CWideString& prose, const CGapiBitmapFont* font, int width, int letterSpacing)
{
    if (!font)
        return prose;
    std::u16string out;
    const std::u16string text(prose.CStr());
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string paragraph = text.substr(start, end - start);
        // the paragraph's opening blanks belong to its first row
        size_t lead = paragraph.find_first_not_of(u' ');
        // A paragraph of blanks alone becomes the row as it stands and skips the word loop,
        // whatever its width.
        std::u16string row = paragraph.substr(0, lead == std::u16string::npos ? paragraph.size() : lead);
        bool rowHasWord = false;
        size_t pos = lead == std::u16string::npos ? paragraph.size() : lead;
        while (pos < paragraph.size())
        {
            size_t wordEnd = paragraph.find(u' ', pos);
            if (wordEnd == std::u16string::npos)
                wordEnd = paragraph.size();
            std::u16string word = paragraph.substr(pos, wordEnd - pos);
            // Opening blanks already separate the first word from the edge, so a blank is added
            // only after a word.
            std::u16string joined = rowHasWord ? row + u' ' + word : row + word;
            if (RowWidth(joined, font, letterSpacing) <= width)
            {
                row = joined;
                rowHasWord = true;
            }
            else
            {
                if (rowHasWord)
                {
                    out += row;
                    out += u'\n';
                    row.clear();
                }
                // a word wider than a whole row is cut
                while (RowWidth(row + word, font, letterSpacing) > width && word.size() > 1)
                {
                    // At least one character is taken per row, so the loop advances even when
                    // width is less than one character. With letters 10 wide and a width of 35,
                    // "abcdefgh" gives "abc" and "def", and "gh" stays to open the next row.
                    size_t n = 1;
                    while (n < word.size() && RowWidth(row + word.substr(0, n + 1), font, letterSpacing) <= width)
                        ++n;
                    out += row + word.substr(0, n);
                    out += u'\n';
                    row.clear();
                    word = word.substr(n);
                }
                row += word;
                rowHasWord = true;
            }
            // Skips the whole run of blanks; since joining adds just one, several blanks between
            // words shrink to one.
            pos = paragraph.find_first_not_of(u' ', wordEnd);
            if (pos == std::u16string::npos)
                pos = paragraph.size();
        }
        out += row;
        if (end >= text.size())
            break;
        out += u'\n';
        start = end + 1;
    }
    return CWideString(out.c_str());
}
