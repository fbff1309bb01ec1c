// New record: shows the final score of the game just ended (the switch here
// brings it and the game's mode) and lets the player type a name on the on-screen keyboard. OK stores the record, Cancel
// drops it; both go on to the high-score table.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"

class CBoxWidget;
class CCanvasWidget;
class CEditField;

// The pad's highlight on the on-screen keyboard.
const DWORD PAD_HIGHLIGHT_COLOUR = 0xFFD800;

// Widget ids of the name-entry screen (the keyboard's keys have their own).
enum
{
    NAME_ENTRY_ID_OK = 1000,
    NAME_ENTRY_ID_CANCEL = 10001,
};

class CNameEntryScreen : public CScreen
{
public:
    CNameEntryScreen();
    ~CNameEntryScreen() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    // Typed text goes in through the keys of the on-screen keyboard that
    // type it; Backspace is BS, Enter OK and Escape Cancel.
    void OnChar(WCHAR character) override;
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;
    // A pad walks the keys (and Cancel and OK below them) with a highlight:
    // A presses the key, B is BS and Start OK. The pointer hides the
    // highlight.
    DWORD PadKey(DWORD padKey) override;

    CEditField* GetEditField() const { return m_field; }
    // The pad's highlight, and the key (or button) it stands on.
    CCanvasWidget* GetPadHighlight() const { return m_padHighlight; }
    CWidget* GetPadTarget();

private:
    void AddLabel(const CWideString& text, int x, int y, int hAlign, int vAlign, int depth,
                  CGapiBitmapFont* font);
    // Stores the score the screen was entered with (GetEntry) in the table
    // of its mode, under the name typed.
    void SaveRecord();
    // The offered name goes: the player types a new one.
    void ForgetOfferedName();
    // Goes on to the table the record goes to: the day's table after a
    // challenge game.
    void LeaveForTable();

    CEditField* m_field;
    bool m_nameOffered = false;   // the field holds the last name given, untouched
    CBoxWidget* m_panel;
    CBoxWidget* m_keyboardPanel;
    CCanvasWidget* m_cancel;
    CBoxWidget* m_ok;

    // The pad's walk: the centre of the key it stands on (a position, so
    // that it stays when Shift brings the other layer).
    void WalkPad(DWORD direction);
    void ShowPadHighlight();
    CCanvasWidget* m_padHighlight = nullptr;
    POINT m_padAt{0, 0};
};
