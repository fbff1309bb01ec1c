/*
 * Puts two on/off check boxes and two volume sliders on a panel, set from the stored numbers, and
 * passes each change on to the sound system and to g_settings. A pointer tap arrives in
 * OnWidgetPressed. A key goes through OnKeyAction, which moves m_focus, taps the framed check box
 * or steps the framed slider, and so ends in OnWidgetPressed too. m_controls, indexed by the
 * OPTIONS_FOCUS_* numbers, links the two ways. Its pointers hold from OnActivate to OnDeactivate,
 * which clears them and saves the settings.
 */
#include "screens/OptionsScreen.h"

#include "app/FirstScreen.h"
#include "platform/windows.h"
#include "sound/Module.h"
#include "sound/SoundSystem.h"
#include "support/Settings.h"
#include "gd205/CGapiSurface.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageButton.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "support/Translate.h"

namespace {

// Top value of both sliders and the limit for a stored volume, so a larger number in the store
// cannot put a knob past its end.
const int VOLUME_MAX = 64;

// A stored number, limited to 0..maximum, or the fallback when the store
// lacks it.
DWORD StoredNumber(const WCHAR* name, DWORD fallback, DWORD maximum = 0xFFFFFFFFu)
{
    return g_settings.GetNumber(name, fallback, maximum);
}
// How far the knob travels. From its left edge at 96 it reaches 96 + 84 = 180, and being 24 wide
// it ends at 204, so it overhangs the bar (100 to 200) by 4 pixels at either end.
const int VOLUME_TRACK = 84;

// Numbered after the front end's own actions, so that PressFrontEndButton can be asked first
// without mistaking one of these for MENU or PLAY.
enum
{
    OPTIONS_KEY_NEXT = FRONT_END_KEY_COUNT,  // the frame to the next control
    OPTIONS_KEY_PREVIOUS,
    OPTIONS_KEY_TOGGLE,                      // the framed check box
    // Four keys share this action; OnKeyAction reads the direction and the size of the step from
    // the virtual key.
    OPTIONS_KEY_STEP,                        // the framed slider: a step, or a page
};

// A held key walks on, but the buttons and the check boxes never repeat.
const KeyBinding OPTIONS_KEYS[] = {
    {VK_ESCAPE, FRONT_END_KEY_MENU, false, false}, {VK_BACK, FRONT_END_KEY_MENU, false, false},
    {VK_RETURN, FRONT_END_KEY_PLAY, false, false}, {VK_TAB, OPTIONS_KEY_NEXT, true, false},
    {VK_DOWN, OPTIONS_KEY_NEXT, true, false},      {VK_UP, OPTIONS_KEY_PREVIOUS, true, false},
    {VK_SPACE, OPTIONS_KEY_TOGGLE, false, false},  {VK_LEFT, OPTIONS_KEY_STEP, true, false},
    {VK_RIGHT, OPTIONS_KEY_STEP, true, false},     {VK_PRIOR, OPTIONS_KEY_STEP, true, false},
    {VK_NEXT, OPTIONS_KEY_STEP, true, false},
};
// Fills the focus frame's surface and is its transparent colour, so the control shows through
// inside the outline. It has to differ from OPTIONS_FOCUS_COLOR, or the outline would vanish as
// well.
const DWORD FOCUS_KEY = 0xFF00FF;

}  // namespace

COptionsScreen::COptionsScreen() : CScreen(SCREEN_OPTIONS, 1, 30, true, false)
{
    SetKeyTable(OPTIONS_KEYS);
}

COptionsScreen::~COptionsScreen() = default;

void COptionsScreen::AddText(const WCHAR* text, int x, int y, CGapiBitmapFont* font, int room)
{
    CLabel* label = new CLabel(CWideString(text), RECT{0, 0, 0, 0}, 10, 2, true);
    label->SetFont(font);
    label->SetPosition(x, y, ALIGN_NEAR, ALIGN_NEAR);
    // a longer translation ends before the check box or the slider's knob
    FitToWidth(label, room);
    label->Attach(this, 0);
}

// The position is the box's centre, not its corner: centre 110, 125 covers x 98 to 122 and y 113
// to 137. State 1 is on and 0 is off, which OnWidgetPressed relies on when it reads the state
// back.
CImageButton* COptionsScreen::AddCheckBox(int centreX, int centreY, int id, bool on, CGapiSurface* knob)
{
    CImageButton* box = new CImageButton(RECT{0, 0, 24, 24}, 10, knob, true, true, true);
    box->SetPosition(centreX, centreY, ALIGN_CENTER, ALIGN_CENTER);
    box->Attach(this, id);
    box->SetState(on ? 1 : 0);
    return box;
}

// Makes the slider and the bar it runs along. The bar lies one depth lower, so the knob is drawn
// over it, and has id 0, which OnWidgetPressed ignores. The value is expected within
// 0..VOLUME_MAX; the callers limit it through StoredNumber.
CSlider* COptionsScreen::AddSlider(const RECT& thumb, const RECT& track, int id, DWORD value, CGapiSurface* knob)
{
    CSlider* slider = new CSlider(thumb, VOLUME_MAX, 11, knob, 1, VOLUME_TRACK, true, true);
    slider->Attach(this, id);
    slider->SetValue(value);

    CBoxWidget* bar = new CBoxWidget(track, 10, PANEL_OUTLINE, true);
    bar->outlineColor = PANEL_OUTLINE;
    bar->Attach(this, 0);
    return slider;
}

void COptionsScreen::OnActivate()
{
    CGapiSurface* knob = GetImage(IMAGE_KNOB, u"GIF");
    CGapiBitmapFont* font = GetFont(FONT_FRONT);

    AttachBackgroundAndButtons(this, RECT{0, 78, 60, 100}, RECT{180, 78, 240, 100}, 84, OPTIONS_ID_MENU, OPTIONS_ID_PLAY,
                               &m_menuButton, &m_playButton);

    CBoxWidget* panel = new CBoxWidget(RECT{5, 109, 235, 274}, 3, PANEL_FILL, true);
    panel->outlineColor = PANEL_OUTLINE;
    panel->SetOpacity(128);
    panel->Attach(this, 0);

    // The sliders hear taps before the check boxes: where the edge of a check
    // box meets the knob drawn over it, the knob takes the tap.
    // TRANSLATORS: options, before the sound effects' check box at x 110: at most 96 pixels
    // from x 10, narrow font.
    AddText(Tr(u"Sound (On\\Off) :"), 10, 118, font, 88);
    // TRANSLATORS: options, before the effects' volume slider at x 96: at most 84 pixels from
    // x 10, narrow font.
    AddText(Tr(u"Sound Volume :"), 10, 140, font, 86);
    // The controls are made in another order than the keys walk them; the index, not the order of
    // creation, decides the walk. Without a stored volume the slider starts at 32, half of the
    // range.
    m_controls[OPTIONS_FOCUS_SOUND_VOLUME] =
        AddSlider(RECT{96, 134, 120, 158}, RECT{100, 144, 200, 149}, OPTIONS_ID_SOUND_VOLUME,
                  StoredNumber(SOUND_VOLUME_VALUE, 32, VOLUME_MAX), knob);

    CBoxWidget* divider = new CBoxWidget(RECT{5, 161, 235, 162}, 10, 0x184A, true);
    divider->Attach(this, 0);

    // TRANSLATORS: options, before the music's check box at x 110: at most 96 pixels from
    // x 10, narrow font.
    AddText(Tr(u"Music (On\\Off) :"), 10, 169, font, 88);
    // TRANSLATORS: options, before the music's volume slider at x 96: at most 84 pixels
    // from x 10, narrow font.
    AddText(Tr(u"Music Volume :"), 10, 191, font, 86);
    m_controls[OPTIONS_FOCUS_MUSIC_VOLUME] =
        AddSlider(RECT{96, 186, 120, 210}, RECT{100, 195, 200, 200}, OPTIONS_ID_MUSIC_VOLUME,
                  StoredNumber(MUSIC_VOLUME_VALUE, 32, VOLUME_MAX), knob);

    // This box reaches down to y 137 while the sound slider's knob starts at y 134, which is the
    // overlap that makes the order of attaching matter.
    m_controls[OPTIONS_FOCUS_SOUND_ONOFF] =
        AddCheckBox(110, 125, OPTIONS_ID_SOUND_ONOFF, StoredNumber(SOUND_ONOFF_VALUE, 1) != 0, knob);
    m_controls[OPTIONS_FOCUS_MUSIC_ONOFF] =
        AddCheckBox(110, 176, OPTIONS_ID_MUSIC_ONOFF, StoredNumber(MUSIC_ONOFF_VALUE, 1) != 0, knob);

    m_focus = OPTIONS_FOCUS_SOUND_ONOFF;
    // Starts hidden. The size here is provisional, as ShowFocus fits the frame to the control
    // before showing it.
    m_focusFrame = new CCanvasWidget(RECT{0, 0, 24, 24}, 12, false);
    m_focusFrame->SetColorKey(FOCUS_KEY);
    m_focusFrame->Attach(this, 0);
    SetKeyMarker(m_focusFrame);

    // Recorded so that ReleaseAll gives these resources back when the screen is left.
    m_resources.Image(IMAGE_FRONT_BACKGROUND);
    m_resources.Image(IMAGE_CAPTION_MENU);
    m_resources.Image(IMAGE_CAPTION_PLAY);
    m_resources.Image(IMAGE_KNOB);
    m_resources.Font(FONT_FRONT);
}

void COptionsScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    // The changes have only been collected in g_settings so far; saving here writes them once
    // instead of at each step of a slider.
    g_settings.Save(HKEY_CURRENT_USER, SETTINGS_KEY_PATH, false);
    // ShowFocus and StepSlider test these pointers, so a cleared one turns them into no-ops.
    for (CWidget*& control : m_controls)
        control = nullptr;
    m_menuButton = nullptr;
    m_playButton = nullptr;
    m_focusFrame = nullptr;
}

void COptionsScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool COptionsScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

// Reads the new state or value back from the widget, so the widget must be changed before this is
// called. The casts hold because OnActivate gives each id to one kind of widget. The point pressed
// is not used.
void COptionsScreen::OnWidgetPressed(CWidget* widget, int, int)
{
    switch (widget->GetId())
    {
    case OPTIONS_ID_MENU:
        PlayClick();
        RequestSwitch(SCREEN_MENU);
        break;
    case OPTIONS_ID_PLAY:
        PlayClick();
        RequestSwitch(SCREEN_GAME);
        break;
    case OPTIONS_ID_SOUND_ONOFF:
    {
        PlayClick();
        int s = static_cast<CImageButton*>(widget)->GetState();
        if (s == 0)
            GetSoundSystem()->StopAllSamples();
        g_soundOn = s != 0;
        g_settings.SetDword(SOUND_ONOFF_VALUE, (DWORD)s);
        break;
    }
    case OPTIONS_ID_SOUND_VOLUME:
    {
        unsigned v = static_cast<CSlider*>(widget)->GetValue();
        SetSoundVolume((int)v);
        g_settings.SetDword(SOUND_VOLUME_VALUE, v);
        break;
    }
    case OPTIONS_ID_MUSIC_ONOFF:
    {
        PlayClick();
        int s = static_cast<CImageButton*>(widget)->GetState();
        if (s != 0)
        {
            g_musicOn = true;
            if (g_frontEndMusic)
            {
                // Stopped before it is started again, looping, so that a song already going is not
                // left running beside the new one.
                g_frontEndMusic->Stop();
                g_frontEndMusic->Play(true);
            }
        }
        else
        {
            GetSoundSystem()->StopAllModules();
            g_musicOn = false;
            if (g_frontEndMusic)
                g_frontEndMusic->Stop();
        }
        g_settings.SetDword(MUSIC_ONOFF_VALUE, (DWORD)s);
        break;
    }
    case OPTIONS_ID_MUSIC_VOLUME:
    {
        unsigned v = static_cast<CSlider*>(widget)->GetValue();
        SetMusicVolume((int)v);
        g_settings.SetDword(MUSIC_VOLUME_VALUE, v);
        break;
    }
    default:
        break;
    }
}

// ---- keys -------------------------------------------------------------------

void COptionsScreen::ShowFocus()
{
    // Fits the frame to the control at m_focus, redraws it and makes it visible; does nothing
    // while the controls do not exist.
    CWidget* control = m_controls[m_focus];
    if (!m_focusFrame || !control)
        return;
    // A check box is framed on its own, a slider along its whole track.
    RECT r = control->GetBounds();
    if (m_focus == OPTIONS_FOCUS_SOUND_VOLUME || m_focus == OPTIONS_FOCUS_MUSIC_VOLUME)
        r = static_cast<CSlider*>(control)->hitRect;
    // Two pixels of margin on each side leave room for the two nested outlines drawn below. A 24
    // by 24 check box gets a 28 by 28 frame.
    r.left -= 2;
    r.top -= 2;
    r.right += 2;
    r.bottom += 2;
    int width = r.right - r.left, height = r.bottom - r.top;
    m_focusFrame->Resize(width, height);
    if (CGapiSurface* surface = m_focusFrame->GetSurface())
    {
        RECT whole{0, 0, width, height};
        // Wipes the outline left from the control framed before.
        surface->FillRect(&whole, FOCUS_KEY, 0, nullptr);
        surface->DrawRect(&whole, OPTIONS_FOCUS_COLOR, 0);
        RECT inner{1, 1, width - 1, height - 1};
        surface->DrawRect(&inner, OPTIONS_FOCUS_COLOR, 0);
    }
    m_focusFrame->SetPosition(r.left, r.top, ALIGN_NEAR, ALIGN_NEAR);
    m_focusFrame->SetVisible(true);
}

// Acts on a volume slider only; with a check box framed it does nothing. The result is held within
// 0..VOLUME_MAX: a page up from 60 gives 68 and becomes 64, a page down from 5 gives -3 and
// becomes 0.
void COptionsScreen::StepSlider(int step)
{
    if (m_focus != OPTIONS_FOCUS_SOUND_VOLUME && m_focus != OPTIONS_FOCUS_MUSIC_VOLUME)
        return;
    CSlider* slider = static_cast<CSlider*>(m_controls[m_focus]);
    if (!slider)
        return;
    // Worked out as a signed number, since an unsigned one would wrap round below 0 instead of
    // being caught by the next test.
    int value = (int)slider->GetValue() + step;
    if (value < 0)
        value = 0;
    if (value > VOLUME_MAX)
        value = VOLUME_MAX;
    // Already at the end: nothing is applied or stored again.
    if ((unsigned)value == slider->GetValue())
        return;
    // The value goes in first because OnWidgetPressed reads it from the slider, then applies and
    // stores it as it does for the pointer.
    slider->SetValue((unsigned)value);
    RECT knob = slider->GetBounds();
    OnWidgetPressed(slider, (knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
}

DWORD COptionsScreen::PadKey(DWORD padKey)
{
    return padKey == VK_GAMEPAD_A ? VK_SPACE : CScreen::PadKey(padKey);
}

void COptionsScreen::OnKeyAction(int action, DWORD virtualKey, bool repeat)
{
    if (PressFrontEndButton(this, action, m_menuButton, m_playButton))
        return;
    // Taken before ShowFocus makes the frame visible; read later it would be true on the first
    // press too, and the focus would move at once.
    bool shown = m_focusFrame && m_focusFrame->IsVisible();
    switch (action)
    {
    // Going back adds OPTIONS_FOCUS_COUNT - 1 rather than subtracting 1, which keeps the remainder
    // from going negative: from 0, (0 + 3) % 4 is 3, the last control. Going on from 3 wraps to 0.
    case OPTIONS_KEY_NEXT:
    case OPTIONS_KEY_PREVIOUS:
        // The first press shows the frame where it stands.
        if (shown)
            m_focus = (m_focus + (action == OPTIONS_KEY_PREVIOUS ? OPTIONS_FOCUS_COUNT - 1 : 1)) % OPTIONS_FOCUS_COUNT;
        ShowFocus();
        break;
    // With a slider framed, Space shows the frame and changes nothing.
    case OPTIONS_KEY_TOGGLE:
        ShowFocus();
        if (m_focus == OPTIONS_FOCUS_SOUND_ONOFF || m_focus == OPTIONS_FOCUS_MUSIC_ONOFF)
            TapByKeyOn(m_controls[m_focus]);
        break;
    case OPTIONS_KEY_STEP:
    {
        ShowFocus();
        // Left gives -1 and Right +1, Page Up (VK_PRIOR) +8 and Page Down (VK_NEXT) -8.
        int step = virtualKey == VK_LEFT || virtualKey == VK_RIGHT ? OPTIONS_VOLUME_STEP : OPTIONS_VOLUME_PAGE;
        StepSlider(virtualKey == VK_LEFT || virtualKey == VK_NEXT ? -step : step);
        break;
    }
    default:
        break;
    }
}
