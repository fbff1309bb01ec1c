// Helpers for whole-program sessions of the front-end screens on the test
// harness: starting the program up to the menu, tapping, reading the screens
// and the sound.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/FirstScreen.h"
#include "app/Screen.h"
#include "gd205/png.h"
#include "screens/ScreenSetup.h"
#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"
#include "support/Settings.h"
#include "tests/harness/Harness.h"

namespace flow {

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
    return h.RunUntil([&] { return CurrentId(h) == SCREEN_MENU; }, 10000);
}

// A tap now, and the frames that follow it.
inline void TapNow(CHarness& h, int x, int y, DWORD after = 400)
{
    DWORD at = h.Elapsed() + 10;
    h.Tap(at, x, y);
    h.RunUntilTime(at + after);
}

inline bool GoTo(CHarness& h, int x, int y, int screen)
{
    TapNow(h, x, y);
    return h.RunUntil([&] { return CurrentId(h) == screen; }, 3000);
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

// Pulls up to count buffers of the sound output (waiting briefly for the
// mixing thread to fill each) and tells whether any of them holds sound.
inline bool AudioHeard(CHarness& h, int count)
{
    CSoundSystem* sound = GetSoundSystem();
    bool sixteen = sound->Is16Bit();
    std::vector<BYTE> data;
    bool heard = false;
    for (int i = 0; i < count; i++)
    {
        bool got = false;
        for (int tries = 0; tries < 400 && !(got = h.PullAudio(&data)); tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!got)
            break;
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
