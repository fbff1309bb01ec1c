/*
 * Keeps a line of text, its measured size and a canvas holding the rendered text in step. Changes
 * of text, font or spacing all go through SetText, which measures, places the label again from its
 * anchor and sets dirty. Draw renders the canvas first when dirty is set, so several changes
 * between two frames cost one rendering.
 */
#include "ui/Label.h"

#include "gd205/gd205.h"
#include "ui/Clip.h"

CLabel::CLabel(const CWideString& text_, const RECT& rect, int depth_, int letterSpacing_,
               bool visible_)
    : CCanvasWidget(rect, depth_, visible_), font(nullptr), letterSpacing(letterSpacing_),
      dirty(false)
{
    SetText(text_);
}

CLabel::~CLabel() = default;

// Needs a font. The spacing counts only between characters: three characters with spacing 2 add 4
// pixels.
int CLabel::SpacedWidth(const CWideString& s)
{
    return static_cast<int>(font->GetStringWidth(s.CStr())) + letterSpacing * (s.Length() - 1);
}

void CLabel::Measure()
{
    // Without a font the size stays as it was; setting a font later comes back here through
    // SetText.
    if (!font)
        return;
    int h = static_cast<int>(font->GetHeight());
    int w = SpacedWidth(text);
    bounds.right = bounds.left + w;
    bounds.bottom = bounds.top + h;
    sourceRect.right = Abs(w);
    sourceRect.bottom = Abs(h);
}

void CLabel::SetText(const CWideString& newText)
{
    text = newText;
    Measure();
    SetPosition(anchor.left, anchor.top, hAlign, vAlign);
    dirty = true;
}

void CLabel::Render()
{
    RecreateSurface(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (font)
    {
        if (letterSpacing == 0)
        {
            surface->DrawTextW(0, 0, text.CStr(), font, GDDRAWTEXT_LEFT);
        }
        else
        {
            // With spacing, each character is drawn on its own and x moves on by its width plus
            // the spacing.
            LONG x = 0;
            for (int i = 0; i < text.Length(); ++i)
            {
                WCHAR one[2] = {text[i], 0};
                surface->DrawTextW(x, 0, one, font, GDDRAWTEXT_LEFT);
                x += font->GetCharWidth(text[i]) + letterSpacing;
            }
        }
    }
    // The canvas starts black; black is the transparent colour of text.
    SetColorKey(0);
    dirty = false;
}

void CLabel::Draw(CGapiSurface* target)
{
    if (dirty)
        Render();
    CCanvasWidget::Draw(target);
}

void CLabel::SetFontAndSpacing(CGapiBitmapFont* newFont, int spacing)
{
    font = newFont;
    letterSpacing = spacing;
    // SetText assigns to text, so it gets a copy and not a reference to text itself.
    SetText(CWideString(text));
}

void CLabel::SetFont(CGapiBitmapFont* newFont)
{
    font = newFont;
    SetText(CWideString(text));
}

CWideString CLabel::GetText() { return text; }
CGapiBitmapFont* CLabel::GetFont() { return font; }
int CLabel::GetSpacing() { return letterSpacing; }

namespace
{
int LabelWidth(CLabel* label)
{
    RECT b = label->GetBounds();
    return b.right - b.left;
}
} // namespace

void FitToWidth(CLabel* label, int width, CGapiBitmapFont* fallback)
{
    if (!label || !label->GetFont())
        return;
    // Each round takes one pixel from every gap. Five characters 108 wide at spacing 3 go to 104,
    // then 100, so a width of 100 stops at spacing 1.
    while (LabelWidth(label) > width && label->GetSpacing() > 0)
        label->SetFontAndSpacing(label->GetFont(), label->GetSpacing() - 1);
    // The result is not measured again, so a long text can still be wider than width in the
    // fallback font.
    if (LabelWidth(label) > width && fallback && fallback != label->GetFont())
        label->SetFontAndSpacing(fallback, 0);
}
