#include "screens/NameEntryScreen.h"

#include "support/Settings.h"

#include "game/Replay.h"
#include "game/ReplayWatch.h"
#include "game/SavedGameStore.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiInput.h"
#include "platform/windows.h"
#include "gd205/CGapiSurface.h"
#include "records/DailyRecords.h"
#include "records/HighScoreRecords.h"
#include "support/Helpers.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/EditField.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/OnScreenKeyboard.h"
#include "support/Translate.h"


namespace
{
enum
{
    NAME_KEY_BACKSPACE,  // the on-screen keyboard's BS
    NAME_KEY_OK,
    NAME_KEY_CANCEL,
    NAME_KEY_PAD_WALK,   // the pad's highlight one key that way
    NAME_KEY_PAD_PRESS,  // the key under it
};

// A held Backspace goes on deleting, as typed text repeats; a held direction
// of a pad walks on.
const KeyBinding NAME_ENTRY_KEYS[] = {
    {VK_BACK, NAME_KEY_BACKSPACE, true, false},
    {VK_RETURN, NAME_KEY_OK, false, false},
    {VK_ESCAPE, NAME_KEY_CANCEL, false, false},
    {VK_GAMEPAD_DPAD_UP, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_DPAD_DOWN, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_DPAD_LEFT, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_DPAD_RIGHT, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_LEFT_THUMBSTICK_UP, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_LEFT_THUMBSTICK_DOWN, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_LEFT_THUMBSTICK_LEFT, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT, NAME_KEY_PAD_WALK, true, false},
    {VK_GAMEPAD_A, NAME_KEY_PAD_PRESS, false, false},
};
}  // namespace

CNameEntryScreen::CNameEntryScreen()
    : CScreen(SCREEN_NAME_ENTRY, 1, 30, true, false),
      m_field(nullptr),
      m_panel(nullptr),
      m_keyboardPanel(nullptr),
      m_cancel(nullptr),
      m_ok(nullptr)
{
    SetKeyTable(NAME_ENTRY_KEYS);
}

CNameEntryScreen::~CNameEntryScreen() = default;

void CNameEntryScreen::AddLabel(const CWideString& text, int x, int y, int hAlign, int vAlign, int depth,
                                CGapiBitmapFont* font)
{
    CLabel* label = new CLabel(text, RECT{0, 0, 0, 0}, depth, 2, true);
    label->SetFont(font);
    label->SetPosition(x, y, hAlign, vAlign);
    // a longer translation stays before the score (x 100) and inside the OK button
    if (hAlign != ALIGN_NEAR)
        FitToWidth(label, 64);
    else if (x < 100 && y == 66)
        FitToWidth(label, 100 - x);
    else
        FitToWidth(label, 229 - x);
    label->Attach(this, 0);
}

void CNameEntryScreen::OnActivate()
{
    CGapiBitmapFont* font = GetFont(FONT_FRONT);

    CImageWidget* background = new CImageWidget(RECT{0, 0, 240, 320}, 0,
                                                GetImage(IMAGE_FRONT_BACKGROUND, u"JPEG"), true, false);
    background->Attach(this, 0);

    m_panel = new CBoxWidget(RECT{5, 60, 235, 270}, 1, PANEL_FILL, true);
    m_panel->outlineColor = PANEL_OUTLINE;
    m_panel->SetOpacity(128);
    m_panel->Attach(this, 0);

    m_keyboardPanel = new CBoxWidget(RECT{10, 120, 230, 235}, 2, 0xAE2630, true);
    m_keyboardPanel->outlineColor = PANEL_OUTLINE;
    m_keyboardPanel->Attach(this, 0);

    // TRANSLATORS: name entry, before the final score, which starts at x 100: at most 86
    // pixels from x 11, narrow font; keep the colon and the blanks after it.
    AddLabel(CWideString(Tr(u"Your score :  ")), 11, 66, ALIGN_NEAR, ALIGN_NEAR, 3, font);
    AddLabel(UnsignedText(GetEntry().score), 100, 66, ALIGN_NEAR, ALIGN_NEAR, 3, font);
    // TRANSLATORS: name entry, above the name field: at most 210 pixels, narrow font.
    AddLabel(CWideString(Tr(u"Enter your name :")), 11, 78, ALIGN_NEAR, ALIGN_NEAR, 3, font);

    m_field = new CEditField(RECT{10, 92, 90, 108}, 3, true);
    // The last name given is offered: Enter keeps it, the first letter
    // typed (or Backspace) replaces it.
    const CSettingsEntry* last = g_settings.Get(LAST_NAME_VALUE);
    m_field->SetText(last && last->text.Length() <= RECORD_NAME_MAX_LENGTH ? last->text : CWideString(u""));
    m_nameOffered = last && last->text.Length() > 0 && last->text.Length() <= RECORD_NAME_MAX_LENGTH;
    m_field->SetMaxLength(RECORD_NAME_MAX_LENGTH);
    m_field->SetFontAndSpacing(font, 2);
    m_field->Attach(this, 0);

    CBoxWidget* ok = new CBoxWidget(RECT{0, 0, 70, 16}, 3, 0x006400, true);
    ok->outlineColor = PANEL_OUTLINE;
    ok->SetPosition(230, 240, ALIGN_FAR, ALIGN_NEAR);
    ok->Attach(this, NAME_ENTRY_ID_OK);
    m_ok = ok;
    // TRANSLATORS: name entry, the green button that keeps the name: at most 64 pixels, narrow font.
    AddLabel(CWideString(Tr(u"OK")), 195, 248, ALIGN_CENTER, ALIGN_CENTER, 4, font);

    m_cancel = new CCanvasWidget(RECT{0, 0, 40, 16}, 4, true);
    if (CGapiSurface* surface = m_cancel->GetSurface())
    {
        RECT whole{0, 0, 40, 16};
        surface->FillRect(&whole, 0x000080, 0, nullptr);
        surface->DrawRect(&whole, PANEL_OUTLINE, 0);
        // TRANSLATORS: name entry, the small blue button that keeps no name: at most 36
        // pixels, narrow font drawn 2 pixels apart (about 5 letters).
        const WCHAR* cancel = Tr(u"Cancel");
        int spacing = 2;
        while (spacing > 0 && font && font->GetStringWidth(cancel) + spacing * (CWideString(cancel).Length() - 1) > 36)
            --spacing;
        DrawSpacedText(surface, 20, 8, cancel, font, spacing, 1, 1);
    }
    m_cancel->SetPosition(10, 240, ALIGN_NEAR, ALIGN_NEAR);
    m_cancel->Attach(this, NAME_ENTRY_ID_CANCEL);

    COnScreenKeyboard* keyboard = CreateKeyboard(this, 0, 13, 140, 4, 0x808080, 0x000000, 255, GetFont(FONT_SMALL), 1);

    // The pad's highlight, over the keys and their captions; it starts on
    // the first letter and shows with the pad's first press.
    m_padHighlight = new CCanvasWidget(RECT{0, 0, 14, 14}, 6, false);
    m_padHighlight->Attach(this, 0);
    SetKeyMarker(m_padHighlight);
    m_padAt = POINT{54, 162};
    int layer = 0;
    if (CBoxWidget* first = keyboard ? keyboard->KeyFor(u'q', &layer) : nullptr)
    {
        RECT r = first->GetBounds();
        m_padAt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    SetFocusedEditField(m_field);
    if (CGapiInput* keys = GetInput())
        keys->StartTextInput();
}

void CNameEntryScreen::OnDeactivate()
{
    DestroyKeyboard();
    if (CGapiInput* keys = GetInput())
        keys->StopTextInput();
    m_ok = nullptr;
    m_padHighlight = nullptr;
    m_field = nullptr;
    m_panel = nullptr;
    m_keyboardPanel = nullptr;
    m_cancel = nullptr;
}

void CNameEntryScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool CNameEntryScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

void CNameEntryScreen::LeaveForTable()
{
    // The table of the game's mode, which shows the day of a challenge game.
    ScreenEntry table;
    table.mode = GetEntry().mode;
    RequestSwitch(table.mode ? SCREEN_DAILY_SCORES : SCREEN_HIGHSCORES, table);
}

void CNameEntryScreen::ForgetOfferedName()
{
    m_nameOffered = false;
    if (m_field)
        m_field->SetText(CWideString(u""));
}

void CNameEntryScreen::SaveRecord()
{
    CWideString name = m_field ? m_field->GetText() : CWideString();
    // Offered the next time.
    g_settings.SetString(LAST_NAME_VALUE, name.CStr());
    const ScreenEntry& game = GetEntry();
    // The game's replay is kept beside its record, with the name given.
    std::vector<BYTE> replay;
    CReplay finished;
    if (FinishedReplay(game.mode, game.score, &finished))
    {
        finished.name.assign(name.CStr(), (size_t)name.Length());
        if (finished.name.size() > REPLAY_MAX_NAME)
            finished.name.resize(REPLAY_MAX_NAME);
        KeepFinishedReplay(finished);
        EncodeReplay(finished, &replay);
    }
    // A challenge game's record goes to the table of its day only.
    if (game.mode)
        SaveDailyRecord(game.mode, game.score, name.CStr(), replay);
    else
        SaveHighScoreRecord(game.score, NowAsMinutes(), name.CStr(), replay);
}

void CNameEntryScreen::OnWidgetPressed(CWidget* widget, int, int)
{
    int id = widget->GetId();
    if (m_nameOffered && m_field &&
        (id == KEY_ID_BACKSPACE || id == KEY_ID_SPACE || (id >= KEY_ID_CHAR_BASE && id < NAME_ENTRY_ID_OK)))
        ForgetOfferedName();
    if (COnScreenKeyboard* keyboard = GetKeyboard())
        keyboard->HandleKeyboardPress(widget);
    PlayClick();

    if (id == NAME_ENTRY_ID_OK)
    {
        DestroyKeyboard();
        SaveRecord();
        // The record is stored: the score no longer waits for it.
        PostFinishedGameRecorded();
        LeaveForTable();
    }
    else if (id == NAME_ENTRY_ID_CANCEL)
    {
        DestroyKeyboard();
        PostFinishedGameRecorded();
        LeaveForTable();
    }
}

// ---- the physical keyboard --------------------------------------------------

void CNameEntryScreen::OnChar(WCHAR character)
{
    COnScreenKeyboard* keyboard = GetKeyboard();
    if (!keyboard)
        return;
    int layer;
    CBoxWidget* key = keyboard->KeyFor(character, &layer);
    if (!key)
    {
        // A letter the on-screen keyboard lacks (an accented one, Cyrillic)
        // goes straight into the name when its font can draw it.
        CGapiBitmapFont* font = m_field ? GetFont(FONT_FRONT) : nullptr;
        if (font && character > 0x7F && font->HasGlyph(character))
        {
            if (m_nameOffered)
                ForgetOfferedName();
            m_field->InsertChar(character);
        }
        return;
    }
    // A key of the hidden layer is pressed on its layer, shown for the
    // moment of its flash; the layer the player chose comes back after.
    bool shifted = keyboard->IsShifted();
    bool other = layer >= 0 && (layer == 1) != shifted;
    if (other)
        keyboard->SetShiftLayer(layer == 1);
    if (TapByKeyOn(key) && other && GetKeyboard() == keyboard)
        keyboard->SetShiftLayer(shifted);
}

void CNameEntryScreen::OnKeyAction(int action, DWORD virtualKey, bool)
{
    COnScreenKeyboard* keyboard = GetKeyboard();
    switch (action)
    {
    case NAME_KEY_BACKSPACE:
        if (keyboard)
            TapByKeyOn(keyboard->SpecialKeyBox(KEY_ID_BACKSPACE));
        break;
    case NAME_KEY_OK:
        TapByKeyOn(m_ok);
        break;
    case NAME_KEY_CANCEL:
        TapByKeyOn(m_cancel);
        break;
    case NAME_KEY_PAD_WALK:
        // The first press shows the highlight where it stands.
        if (m_padHighlight && m_padHighlight->IsVisible())
            WalkPad(virtualKey);
        ShowPadHighlight();
        break;
    case NAME_KEY_PAD_PRESS:
        // A press needs the highlight seen: a hidden one only shows itself.
        if (m_padHighlight && !m_padHighlight->IsVisible())
            ShowPadHighlight();
        else if (CWidget* target = GetPadTarget())
            TapByKeyOn(target);
        break;
    default:
        break;
    }
}

DWORD CNameEntryScreen::PadKey(DWORD padKey)
{
    switch (padKey)
    {
    case VK_GAMEPAD_B: return VK_BACK;
    case VK_GAMEPAD_MENU: return VK_RETURN;
    default: return padKey;
    }
}

namespace
{

const int kMostTargets = 64;

RECT BoundsOf(CWidget* widget) { return widget->GetBounds(); }

int CentreX(const RECT& r) { return (r.left + r.right) / 2; }
int CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }

// What the pad walks over: the keys of the visible layer and the special
// keys, then Cancel and OK, which share the row below the keyboard.
int WalkTargets(CWidget** targets, COnScreenKeyboard* keyboard, CWidget* cancel, CWidget* ok)
{
    int count = 0;
    auto add = [&](CWidget* widget) {
        if (widget && widget->IsVisible() && count < kMostTargets)
            targets[count++] = widget;
    };
    if (keyboard)
    {
        CGrowArray<CBoxWidget*>& keys = keyboard->charBoxes[keyboard->IsShifted() ? 1 : 0];
        for (int i = 0; i < keys.Count(); ++i)
            add(keys[i]);
        for (int i = 0; i < keyboard->specialBoxes.Count(); ++i)
            add(keyboard->specialBoxes[i]);
    }
    add(cancel);
    add(ok);
    return count;
}

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Rows are told apart by their tops (Cancel and OK are a row of their own).
bool SameRow(const RECT& a, const RECT& b)
{
    int d = a.top - b.top;
    return d > -4 && d < 4;
}

} // namespace

CWidget* CNameEntryScreen::GetPadTarget()
{
    CWidget* targets[kMostTargets];
    int count = WalkTargets(targets, GetKeyboard(), m_cancel, m_ok);
    CWidget* nearest = nullptr;
    long best = 0;
    for (int i = 0; i < count; ++i)
    {
        RECT r = BoundsOf(targets[i]);
        if (Contains(r, m_padAt))
            return targets[i];
        long dx = CentreX(r) - m_padAt.x, dy = CentreY(r) - m_padAt.y;
        long distance = dx * dx + dy * dy;
        if (!nearest || distance < best)
            nearest = targets[i], best = distance;
    }
    return nearest;
}

void CNameEntryScreen::WalkPad(DWORD direction)
{
    CWidget* from = GetPadTarget();
    if (!from)
        return;
    CWidget* targets[kMostTargets];
    int count = WalkTargets(targets, GetKeyboard(), m_cancel, m_ok);
    const RECT here = BoundsOf(from);
    const bool horizontal = direction == VK_GAMEPAD_DPAD_LEFT || direction == VK_GAMEPAD_DPAD_RIGHT ||
                            direction == VK_GAMEPAD_LEFT_THUMBSTICK_LEFT ||
                            direction == VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT;
    const bool forward = direction == VK_GAMEPAD_DPAD_RIGHT || direction == VK_GAMEPAD_DPAD_DOWN ||
                         direction == VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT ||
                         direction == VK_GAMEPAD_LEFT_THUMBSTICK_DOWN;
    CWidget* to = nullptr;
    if (horizontal)
    {
        // Along the row, round from one end to the other.
        CWidget* next = nullptr;
        CWidget* wrap = nullptr;
        for (int i = 0; i < count; ++i)
        {
            RECT r = BoundsOf(targets[i]);
            if (targets[i] == from || !SameRow(r, here))
                continue;
            bool beyond = forward ? r.left > here.left : r.left < here.left;
            if (beyond && (!next || (forward ? r.left < BoundsOf(next).left : r.left > BoundsOf(next).left)))
                next = targets[i];
            if (!beyond && (!wrap || (forward ? r.left < BoundsOf(wrap).left : r.left > BoundsOf(wrap).left)))
                wrap = targets[i];
        }
        to = next ? next : wrap;
    }
    else
    {
        // The next row up or down (round from the last to the first), and in
        // it the target nearest below or above the highlight's centre.
        int rowTop = 0;
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass)
            for (int i = 0; i < count; ++i)
            {
                RECT r = BoundsOf(targets[i]);
                if (SameRow(r, here))
                    continue;
                bool beyond = forward ? r.top > here.top : r.top < here.top;
                if (pass == 0 && !beyond)
                    continue;
                if (!found || (forward ? r.top < rowTop : r.top > rowTop))
                    rowTop = r.top, found = true;
            }
        long best = 0;
        for (int i = 0; found && i < count; ++i)
        {
            RECT r = BoundsOf(targets[i]);
            if (r.top != rowTop)
                continue;
            long d = CentreX(r) - m_padAt.x;
            d = d < 0 ? -d : d;
            if (!to || d < best)
                to = targets[i], best = d;
        }
    }
    if (!to)
        return;
    RECT r = BoundsOf(to);
    m_padAt = POINT{CentreX(r), CentreY(r)};
}

void CNameEntryScreen::ShowPadHighlight()
{
    CWidget* target = GetPadTarget();
    if (!m_padHighlight || !target)
        return;
    RECT r = BoundsOf(target);
    const int width = r.right - r.left, height = r.bottom - r.top;
    m_padHighlight->Resize(width, height);
    if (CGapiSurface* surface = m_padHighlight->GetSurface())
    {
        // A ring inside the key's own outline: the caption and the press's
        // flash stay in view.
        const DWORD key = 0xFF00FF;
        surface->FillRect(nullptr, key, 0, nullptr);
        for (int i = 1; i <= 2; ++i)
        {
            RECT ring{i, i, width - i, height - i};
            surface->DrawRect(&ring, PAD_HIGHLIGHT_COLOUR, 0);
        }
        m_padHighlight->SetColorKey(key);
    }
    m_padHighlight->SetPosition(r.left, r.top, ALIGN_NEAR, ALIGN_NEAR);
    m_padHighlight->SetVisible(true);
}
