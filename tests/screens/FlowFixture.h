// Helpers for whole-program sessions of the front-end screens on the test
// harness: starting the program up to the menu, tapping, reading the screens
// and the sound.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/FirstScreen.h"
#include "app/Screen.h"
#include "gd205/png.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "screens/ScreenSetup.h"
#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"
#include "support/Settings.h"
#include "tests/harness/Harness.h"

namespace flow {

// One run of the program on the harness, with its sound output (buffers are
// mixed when the test pulls them). When the run is over the window class is
// given back too, so that a test can start the program again in the same
// process.
inline HarnessOptions WithSound(HarnessOptions options)
{
    options.withSound = true;
    options.pullAudio = true;
    // Tests of one executable may run side by side in one scratch folder.
    if (options.registryFile.empty())
    {
        const char* scratch = std::getenv("ORBISK_SCRATCH");
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        options.registryFile = std::string(scratch ? scratch : "/tmp") + "/session-" +
                               (test ? test->name() : "none") + "-" + std::to_string(getpid()) + ".reg";
        std::remove(options.registryFile.c_str());
    }
    return options;
}

class CSession
{
public:
    explicit CSession(const HarnessOptions& options = HarnessOptions()) : h(WithSound(options)) {}
    ~CSession()
    {
        h.Finish();
        UnregisterClassW(h.App().GetWindowClass(), nullptr);
    }
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    CHarness h;
};

inline int CurrentId(CHarness& h)
{
    CScreen* s = h.CurrentScreen();
    return s ? s->GetId() : -1;
}

// Registers the program's screens, starts it and runs the opening through to
// the main menu.
inline bool StartToMenu(CHarness& h)
{
    RegisterProgramScreens();
    if (!h.Start())
        return false;
    for (int i = 0; i < 60 && CurrentId(h) != SCREEN_MENU && !h.HasEnded(); i++)
        h.RunFrames(1);
    return CurrentId(h) == SCREEN_MENU;
}

// A tap now, and the frames that follow it. Waits count frames, not time:
// the sound output's mixing thread runs beside them.
inline void TapNow(CHarness& h, int x, int y, int frames = 12)
{
    h.Tap(h.Elapsed() + 1, x, y);
    h.RunFrames(frames);
}

inline bool GoTo(CHarness& h, int x, int y, int screen)
{
    TapNow(h, x, y);
    for (int i = 0; i < 60 && CurrentId(h) != screen && !h.HasEnded(); i++)
        h.RunFrames(1);
    return CurrentId(h) == screen;
}

inline DWORD Stored(const WCHAR* name)
{
    const CSettingsEntry* e = g_settings.Get(name);
    return e ? e->number : 0xDEADBEEFu;
}

inline bool ClickPlaying()
{
    return g_clickSound && g_clickSound->IsPlaying();
}

inline bool MusicPlaying()
{
    return g_frontEndMusic && g_frontEndMusic->IsPlaying();
}

// Waits briefly for the sound output to come to rest: its next buffer is in
// the device's queue (the sound system mixes it as the pull hands the last
// one back), and nothing more is mixed until the next pull. Only then does a
// sound started after it wait for the test's next pull.
inline bool MixerAtRest()
{
    for (int tries = 0; tries < 400; tries++)
    {
        if (TestWaveOutQueued() >= 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Takes the next buffer of the sound output, which mixes the one that
// replaces it. A pull thus mixes exactly one buffer, before it returns: what
// the test sees of the voices after it stays so until the next pull.
inline bool PullOne(CHarness& h, std::vector<BYTE>* data)
{
    return MixerAtRest() && h.PullAudio(data) && MixerAtRest();
}

// Pulls up to count buffers of the sound output and tells whether any of
// them holds sound.
inline bool AudioHeard(CHarness& h, int count)
{
    bool sixteen = GetSoundSystem()->Is16Bit();
    std::vector<BYTE> data;
    bool heard = false;
    for (int i = 0; i < count && PullOne(h, &data); i++)
    {
        if (sixteen)
        {
            for (size_t b = 0; b + 1 < data.size(); b += 2)
                heard = heard || (data[b] | data[b + 1]) != 0;
        }
        else
        {
            for (BYTE v : data)
                heard = heard || v != 0x80;
        }
    }
    return heard;
}

// Mixes sound until the click has played out.
inline void DrainClick(CHarness& h)
{
    std::vector<BYTE> data;
    for (int i = 0; i < 100 && ClickPlaying() && PullOne(h, &data); i++)
    {
    }
}

// A widget of the current screen's draw list of the given class and id.
template <typename T>
T* FindWidget(CHarness& h, int id)
{
    CScreen* s = h.CurrentScreen();
    if (!s)
        return nullptr;
    const CGrowArray<CWidget*>& list = s->GetDrawList();
    for (int i = 0; i < list.Count(); i++)
    {
        T* w = dynamic_cast<T*>(list[i]);
        if (w && w->GetId() == id)
            return w;
    }
    return nullptr;
}

// Writes the last frame to $ORBISK_SCRATCH/<name>.png for looking at.
inline void SaveFrame(CHarness& h, const char* name)
{
    std::vector<DWORD> pixels;
    if (!h.LastFrame(&pixels))
        return;
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string path = std::string(scratch ? scratch : "/tmp") + "/" + name + ".png";
    GdWritePng(path.c_str(), pixels.data(), 240, 320, 240);
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace flow
