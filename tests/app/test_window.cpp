// The whole program with its real threads: a window of SDL's dummy video
// driver, the game thread, the sound output, input from the desktop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/GameApp.h"
#include "app/ProgramConfig.h"
#include "app/Screen.h"
#include "gd205/gd205.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "tests/harness/RuntimeDir.h"
#include "support/Settings.h"

namespace
{
// What the screen saw, kept outside it: the screen is deleted at the end of
// the game thread while the test still reads these.
struct Seen
{
    std::atomic<int> frames{0};
    std::atomic<int> taps{0};
    std::atomic<int> suspends{0};
    std::atomic<int> resumes{0};
};

class CWindowScreen : public CScreen
{
public:
    explicit CWindowScreen(Seen& seen) : CScreen(SCREEN_FIRST, 1, 30, true, false), m_seen(seen) {}
    int OnCreateResources(CGapiDisplay*, CGapiSurface*) override
    {
        g_settings.SetDword(u"SOUND_VOLUME", 40);
        return 0;
    }
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnUpdate(DWORD time) override
    {
        // A picture that changes every frame, so that every frame is shown.
        GetBackBuffer()->FillRect(nullptr, (time * 2654435761u) & 0xFFFFFF, 0, nullptr);
        ++m_seen.frames;
    }
    void OnStylusDown(int, int) override { ++m_seen.taps; }
    void OnSuspend() override { ++m_seen.suspends; }
    void OnResume() override { ++m_seen.resumes; }

private:
    Seen& m_seen;
};

std::string Scratch(const char* name)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    return std::string(scratch && *scratch ? scratch : "/tmp") + "/" + name;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits (in real time, with a generous limit that only guards against a hang)
// until the condition holds.
bool WaitFor(const std::function<bool()>& condition)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Inject(TEST_INPUT_KIND kind, int x = 0, int y = 0)
{
    TEST_INPUT input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    TestInjectInput(input);
}

class WindowTest : public ::testing::Test
{
protected:
    CPrivateRuntimeDir runtime;   // a single-instance lock of this test's own
    void SetUp() override
    {
        registry = Scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".reg";
        std::remove(registry.c_str());
        TestRegistryUseFile(registry);
        FillAppConfig(config, GetModuleHandleW(nullptr));
        FillSoundConfig(sound);
        // The sound output and its mixing thread run, on a device that keeps
        // its buffers (the desktop's audio is no business of these tests).
        TestWaveOutUsePulledDevice(true);
    }

    void TearDown() override { TestWaveOutUsePulledDevice(false); }

    std::string registry;
    AppConfig config;
    SoundConfig sound;
};
}  // namespace

TEST_F(WindowTest, StartsShowsFramesTakesTapsMinimisesComesBackAndClosesWithSettingsWritten)
{
    Seen seen;
    RegisterScreen(new CWindowScreen(seen));
    CGameApp app(config, sound);
    g_app = &app;

    std::atomic<bool> scriptOk{true};
    std::thread script([&] {
        auto step = [&](const std::function<bool()>& condition, const char* what) {
            if (scriptOk && !WaitFor(condition))
            {
                std::fprintf(stderr, "window test: no %s\n", what);
                scriptOk = false;
            }
        };
        step([&] { return seen.frames >= 5 && TestPresentedFrameCount() >= 3; }, "frames");
        Inject(TEST_INPUT_MOUSE_DOWN, 5, 5);
        Inject(TEST_INPUT_MOUSE_UP, 5, 5);
        step([&] { return seen.taps >= 1; }, "tap");
        {
            // A second start finds this window, raises it and ends at once.
            CGameApp second(config, sound);
            if (second.Run() != S_OK || second.GetWindow() != nullptr)
            {
                std::fprintf(stderr, "window test: the second start did not end at once\n");
                scriptOk = false;
            }
        }
        app.RequestMinimise();   // as the game's minimise button does
        step([&] { return seen.suspends >= 1 && !app.IsActive(); }, "minimise");
        Inject(TEST_INPUT_FOCUS_LOST);
        Inject(TEST_INPUT_RESTORED);
        Inject(TEST_INPUT_FOCUS_GAINED);
        step([&] { return seen.resumes >= 1 && app.IsActive(); }, "return");
        int before = seen.frames;
        uint64_t shown = TestPresentedFrameCount();
        step([&] { return seen.frames >= before + 5 && TestPresentedFrameCount() > shown + 2; }, "frames after return");
        Inject(TEST_INPUT_CLOSE);
        if (!scriptOk)
            app.RequestQuit();
    });
    HRESULT result = app.Run();
    script.join();
    g_app = nullptr;

    EXPECT_TRUE(scriptOk);
    EXPECT_EQ(result, S_OK);
    EXPECT_FALSE(app.WasErrorShown());
    EXPECT_EQ(seen.taps, 1);
    EXPECT_EQ(seen.suspends, 1);
    EXPECT_EQ(seen.resumes, 1);
    EXPECT_EQ(ScreenCount(), 0);
    std::string text = ReadFile(registry);
    EXPECT_NE(text.find("\"SOUND_VOLUME\"=dword:00000028"), std::string::npos) << text;
}

// Where the desktop does not minimise the window (no window manager here),
// the paused game comes back with the next click or key, which is not taken
// as the game's own.
TEST_F(WindowTest, PausedWhereTheWindowWasNotMinimisedTheNextClickOrKeyBringsItBack)
{
    Seen seen;
    RegisterScreen(new CWindowScreen(seen));
    CGameApp app(config, sound);
    g_app = &app;
    std::atomic<bool> scriptOk{true};
    std::thread script([&] {
        auto step = [&](const std::function<bool()>& condition, const char* what) {
            if (scriptOk && !WaitFor(condition))
            {
                std::fprintf(stderr, "window test: no %s\n", what);
                scriptOk = false;
            }
        };
        step([&] { return seen.frames >= 3; }, "frames");
        app.RequestMinimise();
        step([&] { return seen.suspends >= 1 && !app.IsActive(); }, "pause");
        Inject(TEST_INPUT_MOUSE_DOWN, 5, 5);
        Inject(TEST_INPUT_MOUSE_UP, 5, 5);
        step([&] { return seen.resumes >= 1 && app.IsActive(); }, "return at the click");
        app.RequestMinimise();
        step([&] { return seen.suspends >= 2 && !app.IsActive(); }, "second pause");
        TEST_INPUT key;
        key.kind = TEST_INPUT_KEY_DOWN;
        key.key = 'P';
        TestInjectInput(key);
        key.kind = TEST_INPUT_KEY_UP;
        TestInjectInput(key);
        step([&] { return seen.resumes >= 2 && app.IsActive(); }, "return at the key");
        Inject(TEST_INPUT_CLOSE);
        if (!scriptOk)
            app.RequestQuit();
    });
    app.Run();
    script.join();
    g_app = nullptr;
    EXPECT_TRUE(scriptOk);
    EXPECT_EQ(seen.taps, 0) << "the click that brought the game back went on to the game";
}

// Without screens the program starts, OnInit fails, and it ends quietly:
// OnExit has run (the empty store is saved, creating the key) and no box.
TEST_F(WindowTest, WithoutScreensTheProgramEndsWithoutABox)
{
    CGameApp app(config, sound);
    g_app = &app;
    EXPECT_EQ(app.Run(), S_OK);
    g_app = nullptr;
    EXPECT_FALSE(app.WasErrorShown());
    EXPECT_EQ(app.GetErrorText()[0], 0);
    EXPECT_EQ(app.GetWindow(), nullptr);
    EXPECT_NE(ReadFile(registry).find("[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]"), std::string::npos);
}

// A display mode the display refuses: the frame loop's mode change fails, the
// game thread ends through OnExit, and the error is shown at shutdown.
TEST_F(WindowTest, FailedModeChangeEndsTheRunWithTheErrorShown)
{
    class CBadModeScreen : public CScreen
    {
    public:
        CBadModeScreen() : CScreen(SCREEN_FIRST, 2, 30, true, false) {}
        void OnActivate() override {}
        void OnDeactivate() override {}
        void OnUpdate(DWORD) override {}
    };
    RegisterScreen(new CBadModeScreen);
    CGameApp app(config, sound);
    g_app = &app;
    EXPECT_EQ(app.Run(), S_OK);
    g_app = nullptr;
    EXPECT_TRUE(app.WasErrorShown());
    EXPECT_EQ(std::u16string(app.GetErrorText()), u"Could not change display mode.\nError code=0xc8660201.");
    EXPECT_EQ(ScreenCount(), 0);   // OnExit destroyed the screens
    EXPECT_NE(ReadFile(registry).find("[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]"), std::string::npos);
}

// The program can run again in the same process: the first run gives its
// window class back and leaves no quit message behind for the second.
TEST_F(WindowTest, RunsASecondTimeInOneProcess)
{
    class CCountingScreen : public CScreen
    {
    public:
        explicit CCountingScreen(std::atomic<int>& frames) : CScreen(SCREEN_FIRST, 1, 30, true, false), m_frames(frames)
        {
        }
        int OnCreateResources(CGapiDisplay*, CGapiSurface*) override
        {
            g_settings.SetDword(u"MUSIC_VOLUME", 20 + (DWORD)ScreenCount());
            return 0;
        }
        void OnActivate() override {}
        void OnDeactivate() override {}
        void OnUpdate(DWORD) override
        {
            if (++m_frames == 5)
                RequestSwitch(SCREEN_NONE);   // as the menu's exit item does
        }

    private:
        std::atomic<int>& m_frames;
    };
    for (int run = 0; run < 2; ++run)
    {
        std::atomic<int> frames{0};
        RegisterScreen(new CCountingScreen(frames));
        CGameApp app(config, sound);
        g_app = &app;
        EXPECT_EQ(app.Run(), S_OK) << "run " << run;
        g_app = nullptr;
        EXPECT_EQ(std::u16string(app.GetErrorText()), u"") << "run " << run;
        EXPECT_EQ(frames, 5) << "run " << run;
        EXPECT_EQ(ScreenCount(), 0);
        // The switch to no screen ended the run with the settings saved.
        EXPECT_NE(ReadFile(registry).find("\"MUSIC_VOLUME\"=dword:00000015"), std::string::npos) << run;
        std::remove(registry.c_str());
    }
}

// A window that cannot be made gives its class back too: once a display is
// there, the next run of the process starts.
TEST_F(WindowTest, RunsAfterAWindowThatCouldNotBeMade)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::string kept = driver ? driver : "dummy";
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    {
        CGameApp app(config, sound);
        g_app = &app;
        EXPECT_EQ(app.Run(), E_FAIL);
        g_app = nullptr;
        EXPECT_EQ(std::u16string(app.GetErrorText()), u"Could not create main window.");
    }
    setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    CGameApp app(config, sound);
    g_app = &app;
    EXPECT_EQ(app.Run(), S_OK);   // no screens: it opens, ends at once and closes
    g_app = nullptr;
    EXPECT_EQ(std::u16string(app.GetErrorText()), u"");
}
