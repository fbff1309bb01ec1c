#include "app/FirstScreen.h"

#include "gd205/CGapiSurface.h"
#include "platform/windows.h"
#include "sound/SoundCache.h"
#include "sound/SoundSystem.h"
#include "support/Helpers.h"
#include "support/RegKey.h"
#include "support/RegistryLayout.h"
#include "support/Settings.h"
#include "ui/CanvasWidget.h"
#include "ui/FadeTween.h"
#include "ui/FrameTween.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/ResourceCache.h"
#include "ui/RotatableImageWidget.h"
#include "support/Translate.h"

bool g_soundOn = false;
bool g_musicOn = false;
CModule* g_frontEndMusic = nullptr;
CSample* g_clickSound = nullptr;

namespace {

enum
{
    IMAGE_TITLE = 198,
    IMAGE_LOGO = 119,
    IMAGE_RING = 217,
    FONT_VERSION = 117,
    MUSIC_FRONT_END = 139,
    SOUND_CLICK = 141,
};

const int RING_FRAMES = 9;

// The switch of that name: its stored value when the store has it, else on
// (and stored so).
bool ReadSwitch(const WCHAR* name)
{
    return g_settings.GetOrAddNumber(name, 1, 0xFFFFFFFFu) != 0;
}

// The volume of that name, stored as 32 when missing.
int ReadVolume(const WCHAR* name)
{
    return (int)g_settings.GetOrAddNumber(name, 32, 64);
}

}  // namespace

CFirstScreen::CFirstScreen(CInterruptedGameSource* interruptedGame)
    : CScreen(SCREEN_FIRST, 1, 30, true, true), m_openingPlayed(false), m_skipAsked(false), m_skipByKey(false),
      m_interruptedGame(interruptedGame)
{
}

CFirstScreen::~CFirstScreen() = default;

int CFirstScreen::OnCreateResources(CGapiDisplay*, CGapiSurface*)
{
    g_soundOn = ReadSwitch(SOUND_ONOFF_VALUE);
    SetSoundVolume(ReadVolume(SOUND_VOLUME_VALUE));
    g_musicOn = ReadSwitch(MUSIC_ONOFF_VALUE);
    SetMusicVolume(ReadVolume(MUSIC_VOLUME_VALUE));

    // The key tree: each key only when the one above it could be made.
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, SETTINGS_KEY_PATH) && key.Create(HKEY_CURRENT_USER, TOURNAMENTS_KEY_PATH) &&
        key.Create(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH))
    {
        key.Open(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH);
    }
    key.Close();

    g_frontEndMusic = GetModule(MUSIC_FRONT_END);
    g_clickSound = GetSample(SOUND_CLICK);
    return 0;
}

void CFirstScreen::OnReleaseResources()
{
}

void CFirstScreen::OnActivate()
{
    m_imageIds.Add(IMAGE_TITLE);
    m_imageIds.Add(IMAGE_LOGO);
    m_imageIds.Add(IMAGE_RING);
    m_fontIds.Add(FONT_VERSION);
}

void CFirstScreen::OnDeactivate()
{
    for (int i = m_imageIds.Count() - 1; i >= 0; i--)
        ReleaseImageSurface(m_imageIds[i]);
    for (int i = m_fontIds.Count() - 1; i >= 0; i--)
        ReleaseBitmapFont(m_fontIds[i]);
    m_imageIds.Clear();
    m_fontIds.Clear();
}

bool CFirstScreen::IsTapKey(DWORD virtualKey)
{
    return virtualKey != VK_SHIFT && virtualKey != VK_CONTROL;
}

void CFirstScreen::OnStylusDown(int, int)
{
    m_skipAsked = true;
}

void CFirstScreen::OnKeyDown(DWORD virtualKey, GDKEYLIST&)
{
    if (IsTapKey(virtualKey))
        m_skipAsked = m_skipByKey = true;
}

void CFirstScreen::StartMusic()
{
    if (g_musicOn && g_frontEndMusic)
        g_frontEndMusic->Play(true);
}

void CFirstScreen::OnUpdate(DWORD)
{
    if (m_openingPlayed)
        return;
    m_openingPlayed = true;

    ScreenEntry waiting;
    if (int next = m_interruptedGame ? m_interruptedGame->WaitingScreen(&waiting) : 0)
    {
        // Leaves and deletes this screen.
        RequestSwitch(next, waiting);
        return;
    }
    if (m_skipAsked)
    {
        if (m_skipByKey)
            NoteSwitchByKey();
        StartMusic();
        RequestSwitch(SCREEN_MENU);
        return;
    }

    CImageWidget* title = new CImageWidget(RECT{0, 0, 240, 320}, 0,
                                           GetImageSurface(IMAGE_TITLE, u"JPEG", false, 100), false, false);
    title->Attach(this, 0);

    CCanvasWidget* black = new CCanvasWidget(RECT{0, 0, 240, 320}, 0, true);
    if (CGapiSurface* surface = black->GetSurface())
        surface->FillRect(nullptr, 0, 0, nullptr);
    black->Attach(this, 0);

    CImageWidget* logo = new CImageWidget(RECT{0, 0, 76, 90}, 1,
                                          GetImageSurface(IMAGE_LOGO, u"GIF", true, 100), true, false);
    logo->SetPosition(120, 160, ALIGN_CENTER, ALIGN_CENTER);
    logo->Attach(this, 0);

    CFadeTween* fade = new CFadeTween(logo, OPENING_LOGO_FADE, 0, 255, 1, true);
    fade->Attach(this, 0);
    fade->Start(GetTicks());

    // Each part of the opening ends early at a click or a key, which is used
    // up by it: the menu does not see it.
    if (!RunFor(OPENING_LOGO_TIME, true, false, true, true))
    {
        SkipToMenu();
        return;
    }
    EmptyInputQueue();

    StartMusic();

    CGapiBitmapFont* font = GetBitmapFont(FONT_VERSION, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    CLabel* version = new CLabel(CWideString(u"v1.0"), RECT{0, 0, 0, 0}, 100, 1, true);
    version->SetFont(font);
    version->SetPosition(5, 316, ALIGN_NEAR, ALIGN_FAR);
    version->Attach(this, 0);

    // TRANSLATORS: first screen, under the waiting ring, while the game starts: at most
    // 200 pixels, light-blue font drawn 2 pixels apart; capitals.
    CLabel* loading = new CLabel(CWideString(Tr(u"LOADING...")), RECT{0, 0, 0, 0}, 100, 2, true);
    loading->SetFont(font);
    loading->SetPosition(120, 180, ALIGN_CENTER, ALIGN_CENTER);
    loading->Attach(this, 0);

    black->SetVisible(false);
    logo->SetVisible(false);
    title->SetVisible(true);

    CRotatableImageWidget* ring = new CRotatableImageWidget(
        RECT{118, 125, 185, 192}, 2, GetImageSurface(IMAGE_RING, u"GIF", false, 100), true, false);
    ring->SetPosition(118, 125, ALIGN_CENTER, ALIGN_CENTER);
    ring->SetColorKeyFromPixel(0, 0);
    ring->Attach(this, 0);

    CFrameTween* spin = new CFrameTween(ring, true, OPENING_RING_CYCLE, RING_FRAMES, FramePasses::Forever(), false, false);
    spin->Attach(this, 0);
    spin->Start(GetTicks());

    bool skipped = !RunFor(OPENING_LOADING_TIME, true, false, true, true);

    spin->finished = true;
    ring->Detach();
    spin->Detach();

    if (skipped)
    {
        SkipToMenu();
        return;
    }
    EmptyInputQueue();
    // Leaves and deletes this screen: nothing of it may be touched after.
    RequestSwitch(SCREEN_MENU);
}

void CFirstScreen::SkipToMenu()
{
    // The press that skipped is used up; a key's skip leads to a menu that
    // shows its keyboard highlight.
    bool byKey = false;
    LockInput();
    for (int i = 0; i < inputQueue.Count(); ++i)
        byKey = byKey || inputQueue[i].type == INPUT_KEY_DOWN;
    UnlockInput();
    EmptyInputQueue();
    if (byKey)
        NoteSwitchByKey();
    StartMusic();
    // Leaves and deletes this screen: nothing of it may be touched after.
    RequestSwitch(SCREEN_MENU);
}
