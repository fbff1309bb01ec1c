/*
 * Ties the application framework to the screens: window messages become timed input events in the
 * current screen's queue, and each frame hands that screen a tick. The pointer to the current
 * screen is replaced under the input lock, because the event path reads it under the same lock.
 * Startup goes from settings to sound to preloading to the first screen, and a failure in the last
 * three ends it with -1. Nested loops inside a screen show their pictures through PresentFrame.
 */
#include "app/GameApp.h"

#include "app/Screen.h"
#include "gd205/gd205.h"
#include "platform/windows.h"
#include "support/Helpers.h"
#include "support/RegistryLayout.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "ui/ResourceCache.h"

CGameApp* g_app = nullptr;

namespace
{
// Presses kept from before the first screen: a player's first few, not a
// held key's stream.
const int kStartupInputLimit = 32;
}

CGameApp::CGameApp(const AppConfig& appConfig, const SoundConfig& sound)
    : CApplication(appConfig), currentScreen(nullptr), soundConfig(sound), frameScreen(nullptr), frameTick(0),
      hadScreen(false)
{
}

CGameApp::~CGameApp() = default;

void CGameApp::SetCurrentScreen(CScreen* screen)
{
    // The kept input is handed over under the same lock that makes the screen current, so an event
    // arriving now lands behind it and not in front. QueueInputLocked is needed here: QueueInput
    // would take the lock a second time and block.
    LockInput();
    currentScreen = screen;
    if (screen && !hadScreen)
    {
        hadScreen = true;
        for (int i = 0; i < startupInput.Count(); ++i)
            screen->QueueInputLocked(startupInput[i]);
        startupInput.Clear();
    }
    UnlockInput();
}

HRESULT CGameApp::OnInit()
{
    g_instance = config.instance;
    g_settings.Load(HKEY_CURRENT_USER, SETTINGS_KEY_PATH);
    // A language chosen in the settings, before any screen takes its texts.
    if (const CSettingsEntry* language = g_settings.Get(LANGUAGE_VALUE); language && language->type == REG_SZ)
        ApplyLanguageSetting(language->text.CStr());
    // Closed while the settings were read (a large file): nothing more to
    // start, the program ends.
    if (IsQuitting())
        return 0;
    // Sound opens before any screen creates its resources, since a screen may load its music and
    // samples in that step.
    if (!OpenSound(soundConfig))
        return -1;
    if (!PreloadScreens(display, backBuffer, input, timer))
        return -1;
    if (!SwitchScreen(SCREEN_FIRST))
        return -1;
    return 0;
}

HRESULT CGameApp::OnExit()
{
    g_settings.Save(HKEY_CURRENT_USER, SETTINGS_KEY_PATH, true);
    // With no current screen, late input is dropped and cannot reach a screen that is about to be
    // deleted.
    SetCurrentScreen(nullptr);
    // Screens release their resources while the caches and the sound system still exist. The
    // registry's list is freed last, because this call walks it.
    DestroyAllScreens();
    if (CSoundSystem* sound = GetSoundSystem())
    {
        sound->StopAllSamples();
        sound->StopAllModules();
    }
    ReleaseResourceCaches();
    CloseSound();
    FreeScreenRegistry();
    return 0;
}

HRESULT CGameApp::OnSuspend()
{
    if (!currentScreen)
        return -1;
    currentScreen->Suspend();
    PauseSound();
    return 0;
}

HRESULT CGameApp::OnResume()
{
    if (!currentScreen)
        return -1;
    currentScreen->Resume();
    ResumeSound();
    return 0;
}

HRESULT CGameApp::OnFrame(CGapiSurface*, DWORD)
{
    if (!currentScreen)
        return -1;
    // Noted before the frame runs, since Frame may switch screens. NextFrameDue then sees that
    // currentScreen differs and asks for a frame at once. The old pointer is only compared there,
    // as its screen may be deleted by then.
    frameScreen = currentScreen;
    frameTick = GetTicks();
    currentScreen->Frame(frameTick);
    return 0;
}

bool CGameApp::NextFrameDue(DWORD* tick)
{
    // A screen switched to in the frame just run has not run a frame yet.
    if (!currentScreen || currentScreen != frameScreen)
    {
        *tick = frameTick;
        return true;
    }
    return currentScreen->NextFrameDue(frameTick, tick);
}

void CGameApp::QueueEvent(DWORD type, int x, int y, DWORD keyCode)
{
    LockInput();
    // Before the first screen, up to 32 events are kept, moves excepted, and the 33rd is dropped.
    // Once hadScreen is set, input that finds no current screen is dropped.
    if (!quit && currentScreen)
        currentScreen->QueueInputLocked(MakeInputEvent(type, x, y, GetTicks(), keyCode));
    else if (!quit && !hadScreen && type != INPUT_STYLUS_MOVE && startupInput.Count() < kStartupInputLimit)
        startupInput.Add(MakeInputEvent(type, x, y, GetTicks(), keyCode));
    UnlockInput();
    WakeGameThread();
}

HRESULT CGameApp::OnKeyDown(DWORD virtualKey, GDKEYLIST&)
{
    QueueEvent(INPUT_KEY_DOWN, 0, 0, virtualKey);
    return 0;
}

HRESULT CGameApp::OnKeyUp(DWORD virtualKey, GDKEYLIST&)
{
    QueueEvent(INPUT_KEY_UP, 0, 0, virtualKey);
    return 0;
}

HRESULT CGameApp::OnStylusDown(int x, int y)
{
    QueueEvent(INPUT_STYLUS_DOWN, x, y, 0);
    return 0;
}

HRESULT CGameApp::OnStylusUp(int x, int y)
{
    QueueEvent(INPUT_STYLUS_UP, x, y, 0);
    return 0;
}

HRESULT CGameApp::OnDoubleClick(int x, int y)
{
    QueueEvent(INPUT_DOUBLE_CLICK, x, y, 0);
    return 0;
}

HRESULT CGameApp::OnStylusMove(int x, int y)
{
    QueueEvent(INPUT_STYLUS_MOVE, x, y, 0);
    return 0;
}

HRESULT CGameApp::OnKeyRepeat(DWORD virtualKey, GDKEYLIST&)
{
    QueueEvent(INPUT_KEY_REPEAT, 0, 0, virtualKey);
    return 0;
}

HRESULT CGameApp::OnChar(WCHAR character)
{
    // The character travels in the keyCode field, and HandleChar casts it back.
    QueueEvent(INPUT_CHAR, 0, 0, character);
    return 0;
}

HRESULT CGameApp::OnMouseWheel(int x, int y, int delta)
{
    // The sign survives the trip through the unsigned field: -120 is stored as 0xFFFFFF88, and
    // HandleWheel turns it back into -120.
    QueueEvent(INPUT_WHEEL, x, y, (DWORD)(LONG)delta);
    return 0;
}

HRESULT CGameApp::OnPadChange(bool arrived)
{
    if (!arrived)
        QueueEvent(INPUT_PAD_REMOVED, 0, 0, 0);
    return 0;
}

bool CGameApp::SwitchScreen(int id, const ScreenEntry& entry)
{
    CScreen* old = currentScreen;
    if (old)
    {
        // No current screen from here on: input that arrives meanwhile is
        // dropped instead of reaching a screen that is going away.
        SetCurrentScreen(nullptr);
        // RequestSwitch marks the old screen as left before it calls here. A screen that is not
        // marked is only suspended, keeps its widgets and tweens, and is resumed when it is
        // switched to again.
        if (old->IsLeft())
        {
            old->Leave();
            if (old->IsTemporary())
            {
                if (old->IsCreated())
                    old->ReleaseResources();
                // Taken off the registry before it is deleted, so that FindScreen below cannot
                // return it.
                UnregisterScreen(old);
                delete old;
            }
        }
        else if (old->IsActive())
        {
            old->Suspend();
        }
    }

    CScreen* screen = FindScreen(id);
    if (!screen)
        return false;
    // Current before its resources are made, so input that arrives during loading waits in its
    // queue. The entry is set ahead of CreateResources and Activate so that both can read it.
    SetCurrentScreen(screen);
    screen->SetEntry(entry);
    if (!screen->IsCreated())
        screen->CreateResources(display, backBuffer, input, timer);
    // A suspended screen still counts as active, so it takes the Resume branch and OnActivate does
    // not run a second time.
    if (!screen->IsActive())
        screen->Activate();
    else if (screen->IsSuspended())
        screen->Resume();
    return true;
}

// ---- nested frames ----------------------------------------------------------

void PresentFrame()
{
    CApplication* app = g_app;
    if (!app)
        return;
    if (!app->quit && app->active)
    {
        // When the surfaces were lost, the back buffer is fetched again before anything more is
        // drawn.
        if (app->display->Flip() == GDERR_SURFACESLOST)
            app->display->GetBackBuffer(app->backBuffer);
    }
    if (!app->quit && app->active)
    {
        // The frame is already late, so there was no wait. The short sleep keeps a nested loop
        // from taking the whole processor.
        if (app->timer->WaitForNextFrame() == GD_FRAMEALREADYDUE)
            Sleep(1);
    }
    app->OnNestedFrame();
}
