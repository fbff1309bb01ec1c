// One line of text entry with a blinking caret. Tapping the field gives it the
// focus; typing (the on-screen keyboard) goes to the focused field.
#pragma once

#include "support/WideString.h"
#include "ui/CanvasWidget.h"

class CGapiBitmapFont;
class CLabel;

class CEditField : public CCanvasWidget, public CInputListener
{
  public:
    CEditField(const RECT& rect, int depth, bool visible);
    ~CEditField() override;

    void Draw(CGapiSurface* target) override;
    void Attach(CScreen* screen, int id) override;
    void Detach() override;
    bool OnInput(InputEvent event) override;
    // The caret's next blink while the field has the focus.
    bool NextRedraw(DWORD tick, DWORD* due) override;

    // Added operations.
    virtual void SetText(const CWideString& text);
    virtual CWideString GetText();
    virtual void SetMaxLength(int maxLength);
    virtual void SetFontAndSpacing(CGapiBitmapFont* font, int letterSpacing);
    virtual bool InsertText(const CWideString& text);
    virtual bool InsertChar(WCHAR c);
    virtual bool Backspace();
    virtual void SetPasswordMode(bool password, WCHAR maskChar);
    virtual void SetCaret(DWORD color, int width, int height, int blinkMs, int opacity);
    virtual void SetBackgroundColors(DWORD background, DWORD focusedBackground);
    virtual void SetBorderColors(DWORD border, DWORD focusedBorder);
    virtual void SetMargin(int margin);

    // Fields, in order.
    CWideString text;
    CLabel* label; // owned, not attached to any screen
    int maxLength;
    bool password;
    WCHAR maskChar;
    DWORD backgroundColor;
    DWORD focusedBackgroundColor;
    int margin;
    DWORD borderColor;
    DWORD focusedBorderColor;
    CCanvasWidget* caret; // owned, not attached, hidden until focused
    int caretOpacity;
    DWORD caretColor;
    int caretWidth;
    int caretHeight;
    int blinkInterval;
    DWORD lastBlinkTick;
    // Owned, not attached: the text is drawn into it so that it is cut at the
    // margins. Made at the first draw and again when the field's size or
    // margin changes.
    CCanvasWidget* inner;
};

// The field that receives typing, or null.
void SetFocusedEditField(CEditField* field);
CEditField* GetFocusedEditField();
