/*
 * Composes a line of text, a caret and a border on the field's own canvas, which the base class
 * then blits to the target. Edits go through SetText, which cuts the text to the maximum and
 * updates the label. A file-wide pointer holds the one field with the focus; it selects the
 * colours and decides whether the caret blinks. The blink advances inside Draw, and NextRedraw
 * reports when the next frame is needed for it.
 */
#include "ui/EditField.h"

#include "app/Screen.h"
#include "gd205/gd205.h"
#include "support/Helpers.h"
#include "ui/Label.h"

// Not owned; null while no field has the focus.
static CEditField* s_focused = nullptr;

void SetFocusedEditField(CEditField* field) { s_focused = field; }
CEditField* GetFocusedEditField() { return s_focused; }

static DWORD Grey(DWORD level) { return (level << 16) | (level << 8) | level; }

CEditField::CEditField(const RECT& rect, int depth_, bool visible_)
    : CCanvasWidget(rect, depth_, visible_), label(nullptr), maxLength(1024), password(false),
      maskChar(u'*'), backgroundColor(Grey(128)), focusedBackgroundColor(Grey(64)), margin(3),
      borderColor(Grey(64)), focusedBorderColor(Grey(128)), caret(nullptr), caretOpacity(128),
      caretColor(0xFFFFFF), caretWidth(2), caretHeight(0), blinkInterval(400), lastBlinkTick(0),
      inner(nullptr)
{
    // The label and the caret must exist before the setters below, which write through them.
    label = new CLabel(CWideString(), RECT{0, 0, 0, 0}, depth_, 0, true);
    caret = new CCanvasWidget(RECT{0, 0, 0, 0}, depth_, false);
    SetText(CWideString());
    label->SetFontAndSpacing(nullptr, 0);
    SetMaxLength(1024);
    SetPasswordMode(false, u'*');
    SetBackgroundColors(Grey(128), Grey(64));
    SetBorderColors(Grey(64), Grey(128));
    SetCaret(0xFFFFFF, 2, (rect.bottom - rect.top) - 4, 400, 128);
}

CEditField::~CEditField()
{
    // Without this the focus pointer would outlive the field and typing would reach a deleted
    // object.
    if (s_focused == this)
        s_focused = nullptr;
    delete inner;
    delete caret;
    delete label;
}

void CEditField::Attach(CScreen* target, int newId) { AttachWith(target, newId, this); }

void CEditField::Detach() { DetachWith(this); }

bool CEditField::OnInput(InputEvent event)
{
    // A tap elsewhere returns false and leaves the focus where it is.
    if (event.type == INPUT_STYLUS_DOWN && HitTest(event.x, event.y))
    {
        SetFocusedEditField(this);
        return true;
    }
    return false;
}

void CEditField::SetText(const CWideString& newText)
{
    // text keeps the real characters even in password mode; only the label gets the mask, one mask
    // character for each, so "abc" shows as "***".
    text = newText.Left(maxLength);
    if (password)
    {
        CWideString masked;
        WCHAR one[2] = {maskChar, 0};
        for (int i = 0; i < text.Length(); ++i)
            masked.Append(one);
        label->SetText(masked);
    }
    else
    {
        label->SetText(text);
    }
    label->Render();
}

CWideString CEditField::GetText() { return text; }

void CEditField::SetMaxLength(int n)
{
    maxLength = n;
    // Setting the same text again applies the new limit. Characters cut here are gone: raising the
    // limit later does not bring them back.
    SetText(CWideString(text));
}

void CEditField::SetFontAndSpacing(CGapiBitmapFont* font, int spacing)
{
    label->SetFontAndSpacing(font, spacing);
}

bool CEditField::InsertText(const CWideString& s)
{
    // Room is checked for one character, whatever the length of s; SetText
    // cuts anything longer to the maximum.
    if (maxLength < text.Length() + 1)
        return false;
    SetText(CWideString::Concat(text, s));
    return true;
}

bool CEditField::InsertChar(WCHAR c)
{
    const WCHAR one[2] = {c, 0};
    return InsertText(CWideString(one));
}

bool CEditField::Backspace()
{
    if (text.Length() == 0)
        return false;
    SetText(text.Left(text.Length() - 1));
    return true;
}

void CEditField::SetPasswordMode(bool on, WCHAR mask)
{
    password = on;
    maskChar = mask;
    // Refreshes the label, which still shows the text in the previous mode.
    SetText(CWideString(text));
}

void CEditField::SetCaret(DWORD color, int width, int height, int blinkMs, int opacity_)
{
    caretColor = color;
    caretWidth = width;
    caretHeight = height;
    blinkInterval = blinkMs;
    caretOpacity = opacity_;
    caret->Resize(width, height);
    caret->visible = false;
    // Resize leaves the canvas black, so the colour has to be filled in after it.
    caret->surface->FillRect(nullptr, color, 0, nullptr);
    caret->SetOpacity(opacity_);
}

void CEditField::SetBackgroundColors(DWORD background, DWORD focusedBackground)
{
    backgroundColor = background;
    focusedBackgroundColor = focusedBackground;
}

void CEditField::SetBorderColors(DWORD border, DWORD focusedBorder)
{
    borderColor = border;
    focusedBorderColor = focusedBorder;
}

void CEditField::SetMargin(int m) { margin = m; }

// With a blink at tick 1000 and an interval of 400, a call at 1000 answers 1000 and a call at 1010
// answers 1400. The signed difference keeps the comparison right when the tick counter wraps.
bool CEditField::NextRedraw(DWORD tick, DWORD* due)
{
    if (!visible || GetFocusedEditField() != this)
        return false;
    // The frame that turns the caret is drawn without it; the one after it
    // shows the caret's new state.
    if (static_cast<LONG>(tick - lastBlinkTick) <= 0)
        *due = tick;
    else
        *due = lastBlinkTick + static_cast<DWORD>(blinkInterval);
    return true;
}

void CEditField::Draw(CGapiSurface* target)
{
    bool focused = GetFocusedEditField() == this;
    RECT lb = label->GetBounds();
    int lw = lb.right - lb.left;
    int W = static_cast<int>(surface->GetWidth());
    int H = static_cast<int>(surface->GetHeight());
    int m = margin;
    DWORD background = focused ? focusedBackgroundColor : backgroundColor;

    // The text is drawn into an inner canvas that ends at the margins, so
    // that a long text is cut there.
    RECT innerRect{m, 0, W - m, H};
    RECT made = inner ? inner->GetInitialRect() : RECT{0, 0, 0, 0};
    // The top edge is always 0 and needs no comparison.
    if (!inner || made.left != innerRect.left || made.right != innerRect.right ||
        made.bottom != innerRect.bottom)
    {
        delete inner;
        inner = new CCanvasWidget(innerRect, depth, true);
    }
    surface->FillRect(nullptr, background, 0, nullptr);
    // The inner canvas is kept between draws, so the previous text must be painted over.
    inner->surface->FillRect(nullptr, background, 0, nullptr);

    // Short text starts at the left; a long one is shifted left so that its
    // end and the caret stay visible.
    int x = W - 2 * m - lw - caretWidth;
    // Example: W = 100, margin 3, text 120 and caret 2 give x = -28. The text then ends at 92 of
    // the inner canvas, which is 94 wide, leaving just the caret's width.
    if (x > 0)
        x = 0;
    label->SetPosition(x, H / 2, ALIGN_NEAR, ALIGN_CENTER);
    label->Draw(inner->surface);
    inner->Draw(surface);

    if (focused)
    {
        // The caret goes on the field's surface, not the inner canvas, hence the added margin: 3 -
        // 28 + 120 = 95 in the example above.
        caret->SetPosition(m + x + lw, H / 2, ALIGN_NEAR, ALIGN_CENTER);
        DWORD now = GetTicks();
        // Unsigned subtraction gives the right elapsed time across a wrap of the tick counter.
        if (now - lastBlinkTick < static_cast<DWORD>(blinkInterval))
        {
            if (caret->visible)
                caret->Draw(surface);
        }
        else
        {
            caret->visible = !caret->visible;
            lastBlinkTick = now;
        }
    }
    // Drawn last so that neither text nor caret covers the border.
    surface->DrawRect(nullptr, focused ? focusedBorderColor : borderColor, 0);
    CCanvasWidget::Draw(target);
}
