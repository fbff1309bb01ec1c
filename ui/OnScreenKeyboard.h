// The on-screen keyboard: one shared object that builds a grid of key boxes
// with one-character labels on a screen, in a plain and a shifted layer plus
// the keys Caps, Shift, Space and BS. The screen hands every widget press to
// HandleKeyboardPress, which edits the focused edit field.
#pragma once

#include "platform/wintypes.h"
#include "support/GrowArray.h"

class CBoxWidget;
class CGapiBitmapFont;
class CLabel;
class CScreen;
class CWidget;

// Key ids relative to the keyboard's base id.
enum
{
    KEY_ID_BACKSPACE = 101,
    KEY_ID_SHIFT = 102,
    KEY_ID_CAPS = 103,
    KEY_ID_SPACE = 104,
    KEY_ID_CHAR_BASE = 105 // + the character's code
};

// The fill of a key while it flashes after a press.
const DWORD KEYBOARD_FLASH_FILL = 0xF0F0F0;

class COnScreenKeyboard
{
  public:
    COnScreenKeyboard(CScreen* screen, int baseId, int x, int y, int depth, DWORD fillColor,
                      DWORD outlineColor, int keyOpacity, CGapiBitmapFont* font,
                      int letterSpacing);
    ~COnScreenKeyboard();
    COnScreenKeyboard(const COnScreenKeyboard&) = delete;
    COnScreenKeyboard& operator=(const COnScreenKeyboard&) = delete;

    // True exactly when the widget is a character key of the visible layer;
    // special keys are handled and give false; other widgets are ignored.
    bool HandleKeyboardPress(CWidget* widget);
    // Shows the shifted layer when shifted, else the plain one.
    void SetShiftLayer(bool shifted);

    // The key that types the character and its layer (0 plain, 1 shifted;
    // -1 for Space), the visible layer's first; null when no key types it.
    CBoxWidget* KeyFor(WCHAR character, int* layer);
    // One of Caps, Shift, Space and BS (KEY_ID_*), or null.
    CBoxWidget* SpecialKeyBox(int keyId);

    bool IsShifted() const { return shifted; }
    bool IsCapsLock() const { return capsLock; }
    // The flash of a pressed key ends (called by its tween, or when another
    // key flashes): the key looks as before.
    void EndFlash();

    int baseId;
    CGrowArray<CLabel*> specialLabels;
    CGrowArray<CBoxWidget*> specialBoxes;
    CGrowArray<CLabel*> charLabels[2];
    CGrowArray<CBoxWidget*> charBoxes[2];
    bool shifted;
    bool capsLock;
    int originX;
    int originY;
    int keyOpacity;

  private:
    class CFlashTween;
    void Flash(CWidget* widget, CBoxWidget* box);

    // The key that flashes now, what it looked like before, and the tween
    // that ends the flash; the layer to show once it is over.
    CWidget* flashWidget = nullptr;
    CBoxWidget* flashBox = nullptr;
    DWORD flashFill = 0;
    CFlashTween* flashTween = nullptr;

    CBoxWidget* AddKey(CScreen* screen, int layer, const RECT& box, int id, LPCWSTR caption,
                       int labelX, int labelY, int hAlign, int depth, DWORD fillColor,
                       DWORD outlineColor, CGapiBitmapFont* font, int letterSpacing);
};

// Builds the keyboard on the screen and shows the plain layer; if it already
// exists, returns it unchanged (the arguments are ignored then).
COnScreenKeyboard* CreateKeyboard(CScreen* screen, int baseId, int x, int y, int depth,
                                  DWORD fillColor, DWORD outlineColor, int keyOpacity,
                                  CGapiBitmapFont* font, int letterSpacing);
// The keyboard, or null.
COnScreenKeyboard* GetKeyboard();
// Detaches (and so deletes) every key and frees the keyboard. Safe without one.
void DestroyKeyboard();
