/*
 * Builds the key grid, lights pressed keys and turns presses into edits of the focused field. Both
 * character layers lie in the same place, and SetShiftLayer shows one and hides the other. A press
 * enters through HandleKeyboardPress, which identifies the key by its id, starts a flash through
 * Flash and then edits the field or changes the layer. A tween on the screen ends the flash later
 * through EndFlash, so keyboard and tween point at each other and the link must be cut when either
 * goes. One shared keyboard exists between CreateKeyboard and DestroyKeyboard.
 */
#include "ui/OnScreenKeyboard.h"

#include "app/Screen.h"
#include "ui/BoxWidget.h"
#include "ui/EditField.h"
#include "ui/Label.h"
#include "ui/Tween.h"
#include "support/Helpers.h"

static COnScreenKeyboard* s_keyboard = nullptr;

namespace
{
const int kKeySize = 14; // a key box is 14 x 14
const int kKeyStep = 15; // keys follow each other every 15 pixels
const int kFlashMs = 70;
// A pressed key lights up in this colour while it flashes.
const DWORD kFlashFill = KEYBOARD_FLASH_FILL;

// Each character is one key. Row 0 starts with a backslash in both layers.
const char16_t* const kRows[2][4] = {
    {u"\\1234567890-=", u"qwertyuiop[]", u"asdfghjkl;'", u"zxcvbnm,./"},
    {u"\\!@#$%^&*()_+", u"QWERTYUIOP{}", u"ASDFGHJKL:\"", u"ZXCVBNM<>?"},
};

// The id is relative to the keyboard's base id, like the other KEY_ID values; the height is
// kKeySize for all keys.
struct SpecialKey
{
    const char16_t* caption;
    int width;
    int id;
};
// The special key at the left of rows 1 to 3.
const SpecialKey kRowKeys[3] = {
    {u"Caps", 33, KEY_ID_CAPS},
    {u"Shift", 40, KEY_ID_SHIFT},
    {u"Space", 50, KEY_ID_SPACE},
};
} // namespace

// Makes a box and its label, files them in the special lists when layer is negative or else in the
// lists of that layer, and attaches both. Box and label get the same index in their lists.
CBoxWidget* COnScreenKeyboard::AddKey(CScreen* screen, int layer, const RECT& rect, int id,
                                      LPCWSTR caption, int labelX, int labelY, int hAlign,
                                      int depth, DWORD fillColor, DWORD outlineColor,
                                      CGapiBitmapFont* font, int letterSpacing)
{
    CBoxWidget* box = new CBoxWidget(rect, depth, fillColor, true);
    box->outlineColor = outlineColor;
    box->SetOpacity(keyOpacity);
    CLabel* label = new CLabel(CWideString(caption), RECT{0, 0, 0, 0}, depth + 1, letterSpacing,
                               true);
    label->SetFontAndSpacing(font, letterSpacing);
    label->SetPosition(labelX, labelY, hAlign, ALIGN_CENTER);
    if (layer < 0)
    {
        specialBoxes.Add(box);
        specialLabels.Add(label);
    }
    else
    {
        charBoxes[layer].Add(box);
        charLabels[layer].Add(label);
    }
    box->Attach(screen, baseId + id);
    // Only the box carries the key's id; the label gets 0, so a press is matched against boxes.
    label->Attach(screen, 0);
    return box;
}

COnScreenKeyboard::COnScreenKeyboard(CScreen* screen, int baseId_, int x, int y, int depth,
                                     DWORD fillColor, DWORD outlineColor, int keyOpacity_,
                                     CGapiBitmapFont* font, int letterSpacing)
    : baseId(baseId_), shifted(false), capsLock(false), originX(x), originY(y),
      keyOpacity(keyOpacity_)
{
    // Both layers are built in the same order with rows of equal length, so a key and its shifted
    // twin share one index. SetShiftLayer relies on this when it moves a flash.
    for (int layer = 0; layer < 2; ++layer)
    {
        for (int row = 0; row < 4; ++row)
        {
            int top = y + kKeyStep * row;
            // Rows 1 to 3 start one pixel after their special key: row 1 at x + 33 + 1 = x + 34.
            int first = row == 0 ? x : x + kRowKeys[row - 1].width + 1;
            const char16_t* keys = kRows[layer][row];
            for (int k = 0; keys[k]; ++k)
            {
                int left = first + kKeyStep * k;
                WCHAR caption[2] = {keys[k], 0};
                AddKey(screen, layer, RECT{left, top, left + kKeySize, top + kKeySize},
                       KEY_ID_CHAR_BASE + keys[k], caption, left + 7, top + 7, ALIGN_CENTER,
                       depth, fillColor, outlineColor, font, letterSpacing);
            }
        }
    }
    // Special keys: Caps, Shift, Space at the left of rows 1 to 3; BS after row 0.
    for (int row = 1; row < 4; ++row)
    {
        const SpecialKey& key = kRowKeys[row - 1];
        int top = y + kKeyStep * row;
        AddKey(screen, -1, RECT{x, top, x + key.width, top + kKeySize}, key.id, key.caption,
               x + 3, top + 7, ALIGN_NEAR, depth, fillColor, outlineColor, font, letterSpacing);
    }
    // Row 0 has 13 keys; the last starts at x + 180 and ends at x + 194, so BS follows one pixel
    // later.
    AddKey(screen, -1, RECT{x + 195, y, x + 214, y + kKeySize}, KEY_ID_BACKSPACE, u"BS", x + 198,
           y + 7, ALIGN_NEAR, depth, fillColor, outlineColor, font, letterSpacing);
}

// Detaching deletes a key (the screen's lists held the only references); a
// key that never got onto a screen (built without one) is deleted here.
static void DropKey(CWidget* key)
{
    if (key->GetScreen())
        key->Detach();
    else if (key->refCount == 0)
        delete key;
}

// Ends a key's flash when its time is up. The screen sleeps until then: the
// flash is drawn, never waited for.
class COnScreenKeyboard::CFlashTween : public CTween
{
  public:
    explicit CFlashTween(COnScreenKeyboard* keyboard_) : keyboard(keyboard_) { duration = kFlashMs; }
    void Update(DWORD tick) override
    {
        if (Elapsed(tick) >= duration)
            finished = true;
    }
    DWORD NextUpdate(DWORD tick) override
    {
        // After 50 of 70 ms this asks for an update 20 ms from now; once the time is up it asks
        // for one at once.
        const int left = duration - Elapsed(tick);
        return left > 0 ? tick + (DWORD)left : tick;
    }
    void Finish() override
    {
        // Null when EndFlash or the destructor has already let go of this tween.
        if (keyboard)
            keyboard->EndFlash();
    }
    COnScreenKeyboard* keyboard;
};

// Lights widget at full opacity, and box in the flash colour as well when there is one, after
// saving the fill for EndFlash to put back.
void COnScreenKeyboard::Flash(CWidget* widget, CBoxWidget* box)
{
    // The old flash must end before the fill is saved: when a lit key is pressed again, the flash
    // colour would otherwise be saved as its normal fill.
    EndFlash();
    CScreen* screen = widget->GetScreen();
    flashWidget = widget;
    flashBox = box;
    flashFill = box ? box->fillColor : 0;
    if (box)
        box->fillColor = kFlashFill;
    widget->SetOpacity(255);
    // Without a screen no tween could run to end the flash, so the key goes back at once.
    if (!screen)
    {
        EndFlash();
        return;
    }
    flashTween = new CFlashTween(this);
    flashTween->Start(GetTicks());
    flashTween->Attach(screen, 0);
}

void COnScreenKeyboard::EndFlash()
{
    // Cutting the tween's pointer keeps its own Finish from ending the flash of a key that lights
    // after this one.
    if (flashTween)
    {
        // A tween still on the screen's list goes at its next frame.
        flashTween->keyboard = nullptr;
        flashTween->finished = true;
        flashTween = nullptr;
    }
    if (flashWidget)
        flashWidget->SetOpacity(keyOpacity);
    if (flashBox)
        flashBox->fillColor = flashFill;
    flashWidget = nullptr;
    flashBox = nullptr;
}

COnScreenKeyboard::~COnScreenKeyboard()
{
    // The tween may stay on the screen's list after the keyboard is gone, so it must not call
    // back. The key's look is not restored, since the keys go next.
    if (flashTween)
    {
        flashTween->keyboard = nullptr;
        flashTween->finished = true;
    }
    for (int i = specialBoxes.Count() - 1; i >= 0; --i)
        DropKey(specialBoxes[i]);
    for (int i = specialLabels.Count() - 1; i >= 0; --i)
        DropKey(specialLabels[i]);
    for (int layer = 0; layer < 2; ++layer)
    {
        for (int i = charBoxes[layer].Count() - 1; i >= 0; --i)
            DropKey(charBoxes[layer][i]);
        for (int i = charLabels[layer].Count() - 1; i >= 0; --i)
            DropKey(charLabels[layer][i]);
    }
}

void COnScreenKeyboard::SetShiftLayer(bool shift)
{
    // A lit key of the layer that goes lights on as its twin of the layer
    // that comes, in the same place.
    if (flashBox && flashBox == flashWidget && shift != shifted)
    {
        const int from = shifted ? 1 : 0;
        // A special key is in neither layer's list, so a lit Shift or Caps finds no twin and
        // simply goes on flashing.
        for (int i = 0; i < charBoxes[from].Count(); ++i)
            if (charBoxes[from][i] == flashBox && i < charBoxes[1 - from].Count())
            {
                CBoxWidget* twin = charBoxes[1 - from][i];
                // The old key gets its fill back before flashFill takes the twin's, as there is
                // room for one saved fill. The running tween is kept, so the twin goes dark when
                // the old key would have.
                flashBox->fillColor = flashFill;
                flashBox->SetOpacity(keyOpacity);
                flashFill = twin->fillColor;
                twin->fillColor = kFlashFill;
                twin->SetOpacity(255);
                flashBox = twin;
                flashWidget = twin;
                break;
            }
    }
    shifted = shift;
    for (int layer = 0; layer < 2; ++layer)
    {
        // With shift false, layer 0 gives false == false and shows, while layer 1 gives true ==
        // false and hides.
        bool show = (layer == 1) == shift;
        for (int i = 0; i < charBoxes[layer].Count(); ++i)
            charBoxes[layer][i]->visible = show;
        for (int i = 0; i < charLabels[layer].Count(); ++i)
            charLabels[layer][i]->visible = show;
    }
}

// Rejects widgets that are no key in use, stops early when the field is full, then flashes the key
// and acts on the focused field.
bool COnScreenKeyboard::HandleKeyboardPress(CWidget* widget)
{
    if (!widget)
        return false;
    int id = widget->GetId();
    const CGrowArray<CBoxWidget*>& visibleKeys = charBoxes[shifted ? 1 : 0];
    bool isChar = false;
    for (int i = 0; i < visibleKeys.Count() && !isChar; ++i)
        isChar = visibleKeys[i]->GetId() == id;
    // Unsigned, so an id below baseId wraps to a huge number and fails the range test below along
    // with ids that are too high.
    unsigned d = static_cast<unsigned>(id - baseId);
    if (!isChar && (d < KEY_ID_BACKSPACE || d > KEY_ID_SPACE))
        return false;

    // A character that would not fit in the field types nothing and does
    // not light its key.
    CEditField* focused = GetFocusedEditField();
    const bool types = isChar || d == KEY_ID_SPACE;
    // The length is checked only when maxLength is above 0.
    if (types && focused && focused->maxLength > 0 && focused->GetText().Length() >= focused->maxLength)
    {
        // The refused character still uses up a single Shift, as a typed one would.
        if (isChar && shifted && !capsLock)
            SetShiftLayer(false);
        return isChar;
    }

    // Light the key for a moment; the screen goes on meanwhile, and the key
    // looks as before when its time is up or the next key lights.
    CBoxWidget* box = nullptr;
    for (int i = 0; i < visibleKeys.Count() && !box; ++i)
        if (visibleKeys[i] == widget)
            box = visibleKeys[i];
    for (int i = 0; i < specialBoxes.Count() && !box; ++i)
        if (specialBoxes[i] == widget)
            box = specialBoxes[i];
    Flash(widget, box);

    CEditField* field = GetFocusedEditField();
    // Without a focused field the key has flashed, but nothing else happens: Shift and Caps do not
    // change the layer either.
    if (!field)
        return isChar;
    switch (d)
    {
    case KEY_ID_BACKSPACE:
        field->Backspace();
        break;
    case KEY_ID_SHIFT:
        // capsLock is left alone. With Caps on, Shift brings the plain layer, which then stays
        // after a typed character too.
        SetShiftLayer(!shifted);
        break;
    case KEY_ID_CAPS:
        capsLock = !capsLock;
        // The layer follows the lock, not the layer shown before: Caps after a single Shift keeps
        // the shifted layer and makes it stay.
        SetShiftLayer(capsLock);
        break;
    case KEY_ID_SPACE:
        // Unlike a character, a space does not end a single Shift.
        field->InsertText(CWideString(u" "));
        break;
    default:
        // Character ids start at 105, above the special ones: 'a' has code 97 and so d = 202, and
        // 202 - 105 gives 97 again.
        field->InsertChar(static_cast<WCHAR>(d - KEY_ID_CHAR_BASE));
        // Shift without Caps holds for one character.
        if (shifted && !capsLock)
            SetShiftLayer(false);
        break;
    }
    return isChar;
}

COnScreenKeyboard* CreateKeyboard(CScreen* screen, int baseId, int x, int y, int depth,
                                  DWORD fillColor, DWORD outlineColor, int keyOpacity,
                                  CGapiBitmapFont* font, int letterSpacing)
{
    if (s_keyboard)
        return s_keyboard;
    s_keyboard = new COnScreenKeyboard(screen, baseId, x, y, depth, fillColor, outlineColor,
                                       keyOpacity, font, letterSpacing);
    // All keys are built visible, so this call is what hides the shifted layer.
    s_keyboard->SetShiftLayer(false);
    return s_keyboard;
}

COnScreenKeyboard* GetKeyboard() { return s_keyboard; }

// Searches by id, so it works whether or not the key is visible. layer may be null when the caller
// does not need it.
CBoxWidget* COnScreenKeyboard::KeyFor(WCHAR character, int* layer)
{
    if (layer)
        *layer = -1;
    if (character == u' ')
        return SpecialKeyBox(KEY_ID_SPACE);
    // The visible layer first: the backslash is on both.
    int id = baseId + KEY_ID_CHAR_BASE + character;
    for (int pass = 0; pass < 2; ++pass)
    {
        // The first pass takes the visible layer, the second the other one.
        int l = pass == 0 ? (shifted ? 1 : 0) : (shifted ? 0 : 1);
        for (int i = 0; i < charBoxes[l].Count(); ++i)
            if (charBoxes[l][i]->GetId() == id)
            {
                if (layer)
                    *layer = l;
                return charBoxes[l][i];
            }
    }
    return nullptr;
}

CBoxWidget* COnScreenKeyboard::SpecialKeyBox(int keyId)
{
    for (int i = 0; i < specialBoxes.Count(); ++i)
        if (specialBoxes[i]->GetId() == baseId + keyId)
            return specialBoxes[i];
    return nullptr;
}

void DestroyKeyboard()
{
    // The shared pointer is cleared first, so GetKeyboard gives null while the keys are being
    // detached.
    COnScreenKeyboard* keyboard = s_keyboard;
    s_keyboard = nullptr;
    delete keyboard;
}
