#include "screens/OptionsScreen.h"

#include "app/FirstScreen.h"
#include "platform/windows.h"
#include "sound/Module.h"
#include "sound/SoundSystem.h"
#include "support/Settings.h"
#include "ui/BoxWidget.h"
#include "ui/ImageButton.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace {

const int VOLUME_MAX = 64;

// A stored number, limited to 0..maximum, or the fallback when the store
// lacks it.
DWORD StoredNumber(const WCHAR* name, DWORD fallback, DWORD maximum = 0xFFFFFFFFu)
{
    return g_settings.GetNumber(name, fallback, maximum);
}
const int VOLUME_TRACK = 84;

}  // namespace

COptionsScreen::COptionsScreen() : CScreen(SCREEN_OPTIONS, 1, 30, true, false)
{
}

COptionsScreen::~COptionsScreen() = default;

void COptionsScreen::AddText(const WCHAR* text, int x, int y, CGapiBitmapFont* font)
{
    CLabel* label = new CLabel(CWideString(text), RECT{0, 0, 0, 0}, 10, 2, true);
    label->SetFont(font);
    label->SetPosition(x, y, ALIGN_NEAR, ALIGN_NEAR);
    label->Attach(this, 0);
}

CImageButton* COptionsScreen::AddCheckBox(int centreX, int centreY, int id, bool on, CGapiSurface* knob)
{
    CImageButton* box = new CImageButton(RECT{0, 0, 24, 24}, 10, knob, true, true, true);
    box->SetPosition(centreX, centreY, ALIGN_CENTER, ALIGN_CENTER);
    box->Attach(this, id);
    box->SetState(on ? 1 : 0);
    return box;
}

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

    AttachBackgroundAndButtons(this, RECT{0, 78, 60, 100}, RECT{180, 78, 240, 100}, 84, OPTIONS_ID_MENU, OPTIONS_ID_PLAY);

    CBoxWidget* panel = new CBoxWidget(RECT{5, 109, 235, 274}, 3, PANEL_FILL, true);
    panel->outlineColor = PANEL_OUTLINE;
    panel->SetOpacity(128);
    panel->Attach(this, 0);

    // The sliders hear taps before the check boxes: where the edge of a check
    // box meets the knob drawn over it, the knob takes the tap.
    AddText(u"Sound (On\\Off) :", 10, 118, font);
    AddText(u"Sound Volume :", 10, 140, font);
    AddSlider(RECT{96, 134, 120, 158}, RECT{100, 144, 200, 149}, OPTIONS_ID_SOUND_VOLUME,
              StoredNumber(u"SOUND_VOLUME", 32, VOLUME_MAX), knob);

    CBoxWidget* divider = new CBoxWidget(RECT{5, 161, 235, 162}, 10, 0x184A, true);
    divider->Attach(this, 0);

    AddText(u"Music (On\\Off) :", 10, 169, font);
    AddText(u"Music Volume :", 10, 191, font);
    AddSlider(RECT{96, 186, 120, 210}, RECT{100, 195, 200, 200}, OPTIONS_ID_MUSIC_VOLUME,
              StoredNumber(u"MUSIC_VOLUME", 32, VOLUME_MAX), knob);

    AddCheckBox(110, 125, OPTIONS_ID_SOUND_ONOFF, StoredNumber(u"SOUND_ONOFF", 1) != 0, knob);
    AddCheckBox(110, 176, OPTIONS_ID_MUSIC_ONOFF, StoredNumber(u"MUSIC_ONOFF", 1) != 0, knob);

    m_resources.Image(IMAGE_FRONT_BACKGROUND);
    m_resources.Image(IMAGE_CAPTION_MENU);
    m_resources.Image(IMAGE_CAPTION_PLAY);
    m_resources.Image(IMAGE_KNOB);
    m_resources.Font(FONT_FRONT);
}

void COptionsScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    g_settings.Save(HKEY_CURRENT_USER, SETTINGS_KEY_PATH, false);
}

void COptionsScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool COptionsScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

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
        g_settings.SetDword(u"SOUND_ONOFF", (DWORD)s);
        break;
    }
    case OPTIONS_ID_SOUND_VOLUME:
    {
        unsigned v = static_cast<CSlider*>(widget)->GetValue();
        SetSoundVolume((int)v);
        g_settings.SetDword(u"SOUND_VOLUME", v);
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
        g_settings.SetDword(u"MUSIC_ONOFF", (DWORD)s);
        break;
    }
    case OPTIONS_ID_MUSIC_VOLUME:
    {
        unsigned v = static_cast<CSlider*>(widget)->GetValue();
        SetMusicVolume((int)v);
        g_settings.SetDword(u"MUSIC_VOLUME", v);
        break;
    }
    default:
        break;
    }
}
