// One line of text drawn with a bitmap font into the widget's own canvas; the
// canvas is then drawn with black as its transparent colour. The label sizes
// itself to its text and keeps its anchor point, so a centred caption stays
// centred when its text changes. Text is rendered again only after a change.
#pragma once

#include "support/WideString.h"
#include "ui/CanvasWidget.h"

class CGapiBitmapFont;

class CLabel : public CCanvasWidget
{
  public:
    CLabel(const CWideString& text, const RECT& rect, int depth, int letterSpacing, bool visible);
    ~CLabel() override;

    void Draw(CGapiSurface* target) override;

    // Added after the operations of CCanvasWidget, in slot order.
    virtual void Render();
    virtual void Measure();
    virtual void SetText(const CWideString& text);
    virtual void SetFontAndSpacing(CGapiBitmapFont* font, int letterSpacing);
    virtual void SetFont(CGapiBitmapFont* font);
    virtual CWideString GetText();
    virtual CGapiBitmapFont* GetFont();
    virtual int GetSpacing();

    // Fields, in order.
    CWideString text;
    CGapiBitmapFont* font; // borrowed from the font cache; null until set
    int letterSpacing;     // pixels after every character; 0 = one draw call
    bool dirty;

  protected:
    // Width of s in the font with the letter spacing added between characters.
    int SpacedWidth(const CWideString& s);
};

// Makes a label fit width pixels: less letter spacing first (down to none),
// then the fallback font without spacing, when one is given. A text that
// already fits keeps its spacing and font.
void FitToWidth(CLabel* label, int width, CGapiBitmapFont* fallback = nullptr);
