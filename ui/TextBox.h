// Several lines of text, split where the text holds one of the separator
// characters (nothing wraps by itself), aligned left, centred or right.
#pragma once

#include "ui/Label.h"

// Alignment values of a text box; the same values are the library's
// text-drawing flags.
enum
{
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_CENTER = 2,
    TEXT_ALIGN_RIGHT = 4
};

class CTextBox : public CLabel
{
  public:
    CTextBox(const CWideString& text, const RECT& rect, int depth, int letterSpacing,
             int lineSpacing, const CWideString& separators, bool visible);
    ~CTextBox() override;

    void Render() override;
    void Measure() override;
    void SetText(const CWideString& text) override;

    // Added after the operations of CLabel, in slot order.
    virtual void DrawLine(const CWideString& line, int x, int y);
    virtual void SetSeparators(const CWideString& separators);
    virtual void SetAlignment(int alignment);

    int LineCount() const { return lines ? lines->Count() : 0; }

    // Fields, in order.
    CStringList* lines; // owned; null until a font is set
    int lineSpacing;
    CWideString separators;
    int alignment;
};

class CGapiBitmapFont;

// Breaks prose into rows no wider than width pixels when drawn with font and
// letter spacing: rows end at blanks, a word wider than a row is cut where it
// must. Rows are joined with "\n"; a "\n" in the prose starts a new row, and
// the blanks that open it stay.
CWideString WrapToWidth(const CWideString& prose, const CGapiBitmapFont* font, int width, int letterSpacing);
