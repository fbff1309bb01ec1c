// The first screen: applies the sound settings, makes sure the registry keys
// exist, loads the front-end music and click, plays the logo opening and goes
// on to the main menu. It is deleted when it is left.
#pragma once

#include "app/Screen.h"
#include "support/GrowArray.h"

class CModule;
class CSample;

// Program-wide sound switches and front-end sounds, set by the first screen's
// resource step. The switches start off; the sound handles are null when their
// resource could not be loaded.
extern bool g_soundOn;                // SOUND_ONOFF: sound effects on
extern bool g_musicOn;                // MUSIC_ONOFF: music on
extern CModule* g_frontEndMusic;      // PTMOD 139, the menu music
extern CSample* g_clickSound;         // WAVE 141, the front-end click

// What the last run left unfinished (a game to go on, a finished game's
// score for its record): the game provides the answer when the screens are
// put together. When something waits, the first screen leads straight to
// the screen it waits on, without its opening.
class CInterruptedGameSource
{
public:
    // The screen to go to, with what it is entered with; 0 when nothing waits.
    virtual int WaitingScreen(ScreenEntry* entry) = 0;

protected:
    ~CInterruptedGameSource() = default;
};

// Durations of the opening, in milliseconds.
const int OPENING_LOGO_FADE = 1600;   // in over half of it, out over the other half
const int OPENING_LOGO_TIME = 1700;
const int OPENING_RING_CYCLE = 1800;
const int OPENING_LOADING_TIME = 1800;

class CFirstScreen : public CScreen
{
public:
    // Without a source, no game ever waits.
    explicit CFirstScreen(CInterruptedGameSource* interruptedGame = nullptr);
    ~CFirstScreen() override;

    // The settings and sound step.
    int OnCreateResources(CGapiDisplay* display, CGapiSurface* backBuffer) override;
    void OnReleaseResources() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Plays the opening on the first call and switches to the main menu; or
    // goes straight on to an interrupted game. A click or a key press during
    // the opening skips the rest of it.
    void OnUpdate(DWORD time) override;
    // Every key but a lone modifier skips the opening.
    bool IsTapKey(DWORD virtualKey) override;
    // A press that comes before the opening has begun skips all of it.
    void OnStylusDown(int x, int y) override;
    void OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList) override;

private:
    // The front-end music starts, as it does at the end of the logo.
    void StartMusic();
    // The rest of the opening skipped: the music starts, the menu follows.
    void SkipToMenu();

    CGrowArray<int> m_imageIds;
    CGrowArray<int> m_fontIds;
    bool m_openingPlayed;
    bool m_skipAsked;
    bool m_skipByKey;
    CInterruptedGameSource* m_interruptedGame;
};
