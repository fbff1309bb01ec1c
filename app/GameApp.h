// CGameApp: the program's application class. It ties the framework to the
// rest of the program: settings, sound, screens and input.
#pragma once

#include "app/Application.h"
#include "app/Screen.h"
#include "sound/SoundSystem.h"

class CGameApp : public CApplication
{
public:
    CGameApp(const AppConfig& config, const SoundConfig& sound);
    ~CGameApp() override;

    HRESULT OnInit() override;
    HRESULT OnExit() override;
    HRESULT OnSuspend() override;
    HRESULT OnResume() override;
    HRESULT OnFrame(CGapiSurface* backBuffer, DWORD flags) override;
    HRESULT OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList) override;
    HRESULT OnKeyUp(DWORD virtualKey, GDKEYLIST& keyList) override;
    HRESULT OnStylusDown(int x, int y) override;
    HRESULT OnStylusUp(int x, int y) override;
    HRESULT OnDoubleClick(int x, int y) override;
    HRESULT OnStylusMove(int x, int y) override;
    HRESULT OnKeyRepeat(DWORD virtualKey, GDKEYLIST& keyList) override;
    HRESULT OnChar(WCHAR character) override;
    HRESULT OnMouseWheel(int x, int y, int delta) override;
    HRESULT OnPadChange(bool arrived) override;
    // What the current screen says it next needs (CScreen::NextFrameDue).
    bool NextFrameDue(DWORD* tick) override;

    // Leaves (and for a temporary screen deletes) the current screen and
    // makes the screen with that id current. False when no screen bears the
    // id: the application then has no current screen and ends at the next
    // frame. The screen is entered with entry (CScreen::GetEntry). Game
    // thread only.
    bool SwitchScreen(int id, const ScreenEntry& entry = ScreenEntry());

    // The current screen, or null. Game thread.
    CScreen* GetCurrentScreen() const { return currentScreen; }
    const SoundConfig& GetSoundConfig() const { return soundConfig; }

protected:
    // Window thread: builds an event and appends it to the current screen's
    // queue, unless the program is quitting or has no current screen. Input
    // that comes before the first screen is current (the window shows while
    // the program still starts up) is kept for that screen.
    void QueueEvent(DWORD type, int x, int y, DWORD keyCode);
    // Replaces the current screen under the input lock; the first screen made
    // current receives the input kept for it.
    void SetCurrentScreen(CScreen* screen);

    CScreen* currentScreen;
    SoundConfig soundConfig;

private:
    CScreen* frameScreen; // the screen of the last frame run, and its tick
    DWORD frameTick;
    bool hadScreen;                      // a screen has been current (under the input lock)
    CGrowArray<InputEvent> startupInput; // input before that (under the input lock)
};

// The application object; set by the entry point before Run, never cleared.
extern CGameApp* g_app;
