// The framework's pieces on the test's own thread: a real (dummy-driver)
// window and display, the game thread's passes run one by one on the virtual
// clock, and the window procedure fed directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/ProgramConfig.h"
#include "app/Screen.h"
#include "gd205/gd205.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "tests/harness/RuntimeDir.h"
#include "tests/app/TestScreens.h"

namespace
{
// The program's application with its hooks logged and the two blocking
// points of the threads taken out (both sides run on this one thread).
class CLogApp : public CGameApp
{
public:
    // The log is kept by reference, so it has to outlive the application. The fixture declares log
    // before app for this, and secondLog comes before second in the test that builds another one.
    CLogApp(CallLog& log, const AppConfig& config, const SoundConfig& sound) : CGameApp(config, sound), m_log(log) {}

    HRESULT OnInit() override
    {
        // The base runs first because its result is part of the entry. That puts "init 0" behind
        // what the first screen logs while it is created and activated.
        HRESULT result = CGameApp::OnInit();
        m_log.Add("init " + std::to_string(result));
        return result;
    }
    HRESULT OnExit() override
    {
        // The entry is written before the base runs, so whatever the base's exit makes others log
        // comes after it.
        m_log.Add("exit");
        return CGameApp::OnExit();
    }
    HRESULT OnSuspend() override
    {
        m_log.Add("suspend");
        return CGameApp::OnSuspend();
    }
    HRESULT OnResume() override
    {
        m_log.Add("resume");
        return CGameApp::OnResume();
    }
    HRESULT OnCreateSurfaces(CGapiDisplay*, HINSTANCE) override
    {
        // The base is not called: the tests look only at when the surface hooks run, and 0 reports
        // success so that the pass goes on.
        m_log.Add("surfaces.create");
        return 0;
    }
    HRESULT OnRestoreSurfaces(CGapiDisplay*, HINSTANCE) override
    {
        m_log.Add("surfaces.restore");
        return 0;
    }
    HRESULT OnFrame(CGapiSurface* target, DWORD flags) override
    {
        m_log.Add("frame " + std::to_string(flags));
        return CGameApp::OnFrame(target, flags);
    }
    HRESULT OnKeyDown(DWORD key, GDKEYLIST& keys) override
    {
        m_log.Add("key down " + std::to_string(key));
        return CGameApp::OnKeyDown(key, keys);
    }
    HRESULT OnKeyUp(DWORD key, GDKEYLIST& keys) override
    {
        m_log.Add("key up " + std::to_string(key));
        return CGameApp::OnKeyUp(key, keys);
    }
    HRESULT OnKeyRepeat(DWORD key, GDKEYLIST& keys) override
    {
        m_log.Add("key repeat " + std::to_string(key));
        return CGameApp::OnKeyRepeat(key, keys);
    }
    HRESULT OnChar(WCHAR character) override
    {
        m_log.Add("char " + std::to_string(character));
        return CGameApp::OnChar(character);
    }
    HRESULT OnMouseWheel(int x, int y, int delta) override
    {
        m_log.Add("wheel " + std::to_string(delta) + " at " + std::to_string(x) + "," + std::to_string(y));
        return CGameApp::OnMouseWheel(x, y, delta);
    }
    HRESULT OnStylusDown(int x, int y) override
    {
        m_log.Add("stylus down " + std::to_string(x) + "," + std::to_string(y));
        return CGameApp::OnStylusDown(x, y);
    }
    HRESULT OnStylusMove(int x, int y) override
    {
        m_log.Add("stylus move " + std::to_string(x) + "," + std::to_string(y));
        return CGameApp::OnStylusMove(x, y);
    }

    // These two read state that belongs to the base class and that the test body could not reach
    // from outside. Both turn the stored flag into a plain bool.
    bool Resumed() const { return resumed != 0; }
    bool SuspendAckRequested() const { return suspendAckRequest != 0; }

protected:
    // A real wait could not end here: the acknowledgement comes from a later GameThreadPass on
    // this same thread. The log entry still shows that the window's side reached the point.
    void WaitForSuspendAck() override { m_log.Add("wait for ack"); }
    void SleepWhileInactive() override { m_log.Add("sleep"); }

private:
    CallLog& m_log;
};

// SetUp builds the application without a window; a test then calls Start, which opens window and
// display and begins the game thread's work. The windowOpen flag tells TearDown whether those
// steps have to be undone.
class FrameworkTest : public ::testing::Test
{
protected:
    CPrivateRuntimeDir runtime;   // a single-instance lock of this test's own
    void SetUp() override
    {
        TestSetVirtualClock(true, 1000);
        const char* scratch = std::getenv("ORBISK_SCRATCH");
        // An empty variable counts as unset, so both cases give "/tmp/framework.reg".
        std::string file = std::string(scratch && *scratch ? scratch : "/tmp") + "/framework.reg";
        // A file left by an earlier run is removed before the registry is pointed at it, so no
        // stored setting leaks into the test.
        std::remove(file.c_str());
        TestRegistryUseFile(file);
        FillAppConfig(config, GetModuleHandleW(nullptr));
        FillSoundConfig(sound);
        sound.rate = 0;   // no sound output
        app = std::make_unique<CLogApp>(log, config, sound);
        g_app = app.get();
    }

    void TearDown() override
    {
        // The order mirrors the start: quit is requested, the game thread's side ends, then the
        // display closes, and the window goes last.
        if (windowOpen)
        {
            app->RequestQuit();
            app->GameThreadEnd();
            app->GetDisplay()->CloseDisplay();
            app->ShutdownWindow();
        }
        // The next test of this process finds no message left over.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        // The screens are destroyed while g_app still points at a live application. Only then is
        // the pointer cleared and the application deleted.
        DestroyAllScreens();
        FreeScreenRegistry();
        g_app = nullptr;
        app.reset();
        TestSetVirtualClock(false);
    }

    // Run's steps up to the game thread, and the thread's start.
    void Start()
    {
        // A failing ASSERT returns from Start only; the test body that called it goes on.
        ASSERT_EQ(app->CheckConfig(), S_OK);
        ASSERT_FALSE(app->RaiseRunningInstance());
        ASSERT_EQ(app->CreateAppWindow(), S_OK);
        // Set as soon as the window exists, so TearDown closes it even when a later step of Start
        // fails.
        windowOpen = true;
        ASSERT_EQ(app->OpenAppDisplay(), S_OK);
        app->PrepareGameThread();
        app->GameThreadBegin();
    }

    // This bypasses the message queue, so the message is fully handled when the call returns.
    // Messages that the program posts to itself still need PumpMessages.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return app->WindowProc(app->GetWindow(), message, wParam, lParam);
    }

    CallLog log;
    AppConfig config;
    SoundConfig sound;
    std::unique_ptr<CLogApp> app;
    bool windowOpen = false;
};
}  // namespace

TEST_F(FrameworkTest, FirstActivationModeChangeRunsBothSurfaceHooksBeforeTheFirstFrame)
{
    RegisterScreen(new CLogScreen(log, SCREEN_FIRST, true));
    Start();
    EXPECT_TRUE(app->IsModeChangeRequested());   // the first screen's activation asked for it
    ASSERT_TRUE(app->GameThreadPass());
    EXPECT_FALSE(app->IsModeChangeRequested());
    // The surface hooks appear as two pairs between "init 0" and the first frame. A mode change
    // accounts for one create and restore; MinimiseAndComeBack shows the same pair after the
    // screen's resume.
    std::vector<std::string> want = {"screen1.create",   "screen1.activate", "init 0",
                                     "surfaces.create", "surfaces.restore", "surfaces.create",
                                     "surfaces.restore", "frame 0",         "screen1.update"};
    EXPECT_EQ(log.calls, want);
}

TEST_F(FrameworkTest, FailingOnInitEndsTheThreadAtOnce)
{
    Start();   // no screens: OnInit fails
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_FALSE(app->GameThreadPass());
    // The shutdown steps are run by hand because "exit" must be in the log before it is compared.
    // Clearing windowOpen afterwards keeps TearDown from running them a second time.
    app->GameThreadEnd();
    app->GetDisplay()->CloseDisplay();
    app->ShutdownWindow();
    windowOpen = false;
    EXPECT_EQ(log.calls, (std::vector<std::string>{"init -1", "exit"}));
    // A failing OnInit sets no error text by itself, and no error is shown to the user.
    EXPECT_EQ(app->GetErrorText()[0], 0);
    EXPECT_FALSE(app->WasErrorShown());
}

TEST_F(FrameworkTest, MinimiseAndComeBack)
{
    RegisterScreen(new CLogScreen(log, SCREEN_FIRST));
    Start();
    // This pass uses up the start-up surface work and the first frame, so the cleared log begins
    // with an ordinary frame.
    ASSERT_TRUE(app->GameThreadPass());
    log.calls.clear();

    // WM_USER + 1 while active is set is ignored when it is clear.
    app->RequestMinimise();
    ASSERT_TRUE(app->GameThreadPass());   // the frame, then the request is posted
    EXPECT_FALSE(app->IsMinimiseRequested());
    app->PumpMessages();   // the window minimises
    EXPECT_FALSE(app->IsActive());
    EXPECT_TRUE(app->SuspendAckRequested());
    // A second minimise message while already inactive is answered with 0 and changes nothing,
    // which is why the count of waits below stays at one.
    EXPECT_EQ(Send(WM_APP_MINIMISE, 0, 0), 0);
    EXPECT_EQ(log.With("wait for ack").size(), 1u);

    ASSERT_TRUE(app->GameThreadPass());   // inactive: no frame; acknowledge and sleep
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));   // not forwarded while inactive
    Send(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(app->IsActive());
    EXPECT_TRUE(app->Resumed());
    ASSERT_TRUE(app->GameThreadPass());   // the frame of the return, then OnResume
    ASSERT_TRUE(app->GameThreadPass());
    // The number after "frame" is the flags value OnFrame receives: 0 before minimising, 2 for the
    // frame that precedes OnResume, and 4 for the first frame after it.
    std::vector<std::string> want = {
        "frame 0",        "screen1.update",  "wait for ack", "suspend",        "screen1.suspend", "sleep",
        "frame 2",        "screen1.update",  "resume",       "screen1.resume", "surfaces.restore",
        // the screen's resume set the display mode again
        "surfaces.create", "surfaces.restore", "frame 4",    "screen1.update",
    };
    EXPECT_EQ(log.calls, want);

    // A second activation while active does nothing.
    Send(WM_ACTIVATE, WA_ACTIVE, 0);
    // The earlier passes have used up the resumed flag. Had this activation set it again, the next
    // pass would run the resume work for a game that was not suspended.
    EXPECT_FALSE(app->Resumed());
}

TEST_F(FrameworkTest, WindowMessages)
{
    RegisterScreen(new CLogScreen(log, SCREEN_FIRST));
    Start();
    log.calls.clear();

    Send(WM_KEYDOWN, VK_LEFT, 1);
    Send(WM_KEYDOWN, VK_LEFT, 1 | KF_REPEAT_BIT);   // auto-repeat: no key down
    Send(WM_KEYUP, VK_LEFT, 1);
    Send(WM_CHAR, 0xE9, 1);
    // The wheel's delta travels in the high word as a signed 16-bit value: -120 is packed as
    // 0xFF88 and has to be read back as a SHORT, or it would come out as 65416.
    Send(WM_MOUSEWHEEL, MAKELONG(0, (WORD)(SHORT)-WHEEL_DELTA), MAKELPARAM(0, 0));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"key down 37", "key repeat 37", "key up 37", "char 233",
                                                   "wheel -120 at 0,0"}));
    // Each reaches the current screen's queue as its own event.
    {
        CScreen* screen = app->GetCurrentScreen();
        ASSERT_NE(screen, nullptr);
        // The queue is shared between the window's side and the game thread, so it is copied under
        // the input lock. No pass has run since Start, so nothing has been taken out of it yet.
        LockInput();
        std::vector<DWORD> types, codes;
        for (int i = 0; i < screen->GetInputQueue().Count(); ++i)
        {
            types.push_back(screen->GetInputQueue()[i].type);
            codes.push_back(screen->GetInputQueue()[i].keyCode);
        }
        UnlockInput();
        EXPECT_EQ(types, (std::vector<DWORD>{INPUT_KEY_DOWN, INPUT_KEY_REPEAT, INPUT_KEY_UP, INPUT_CHAR, INPUT_WHEEL}));
        // A wheel event carries its delta in keyCode, which is unsigned: -120 is stored as
        // 4294967176 and needs a signed cast to be used.
        EXPECT_EQ(codes, (std::vector<DWORD>{VK_LEFT, VK_LEFT, VK_LEFT, 0xE9, (DWORD)-WHEEL_DELTA}));
    }

    // Stylus positions are signed 16-bit values: left of and above the
    // window they stay negative through the conversion.
    log.calls.clear();
    // The low word holds x and the high word y, so -20 and -30 are packed as 0xFFEC and 0xFFE2.
    // Read as unsigned they would land far to the right and below.
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM((WORD)(SHORT)-20, (WORD)(SHORT)-30));
    ASSERT_EQ(log.calls.size(), 1u);
    int x = 0, y = 0;
    // Only the signs are checked, since the conversion of the position may change its size.
    ASSERT_EQ(std::sscanf(log.calls[0].c_str(), "stylus down %d,%d", &x, &y), 2);
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);

    // Losing the focus neither minimises nor stops the game.
    Send(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(app->IsActive());
    EXPECT_FALSE(app->IsMinimiseRequested());

    EXPECT_FALSE(app->IsQuitting());
    // The close command is answered with 0 and only raises the quit request; the window is still
    // there for TearDown to shut down.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(app->IsQuitting());
}

TEST_F(FrameworkTest, SkipFramesAndRates)
{
    RegisterScreen(new CLogScreen(log, SCREEN_FIRST));
    Start();
    ASSERT_TRUE(app->GameThreadPass());
    // Zero is refused by both calls, and the rate that follows is set from a valid value.
    EXPECT_EQ(app->SkipFrames(0), E_FAIL);
    EXPECT_EQ(app->SetFrameRate(0), E_FAIL);
    EXPECT_EQ(app->SetFrameRate(15), S_OK);
    EXPECT_EQ(app->SkipFrames(2), S_OK);
    log.calls.clear();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->GameThreadPass());
    // Three passes less the two skipped leave one call of OnFrame. A skipped pass still returns
    // true, so the thread's loop would go on.
    EXPECT_EQ(log.With("frame").size(), 1u);
}

TEST_F(FrameworkTest, SecondStartRaisesTheFirstAndReturnsZero)
{
    RegisterScreen(new CLogScreen(log, SCREEN_FIRST));
    Start();
    CallLog secondLog;
    CLogApp second(secondLog, config, sound);
    // The fixture's application already holds the instance lock, so Run stops there. It counts as
    // success although no window was made and no hook was called.
    EXPECT_EQ(second.Run(), S_OK);
    EXPECT_EQ(second.GetWindow(), nullptr);
    EXPECT_TRUE(secondLog.calls.empty());   // no second application started
    // Whatever the second application did to the global, it points at the fixture's one again for
    // the shutdown in TearDown.
    g_app = app.get();
}

TEST(SetError, Texts)
{
    AppConfig config;
    FillAppConfig(config, GetModuleHandleW(nullptr));
    CApplication app(config);
    struct Case
    {
        // A code of 0 leaves the text alone, while another code adds a line in hexadecimal without
        // leading zeros, so 8 becomes "0x8". Two display codes replace the text altogether, and a
        // null text fails but still leaves a fixed message.
        const char16_t* text;
        HRESULT code;
        HRESULT result;
        std::u16string want;
    } cases[] = {
        {u"Could not open display.", 0, S_OK, u"Could not open display."},
        {u"Could not open display.", (HRESULT)0x80004005, S_OK, u"Could not open display.\nError code=0x80004005."},
        {u"Could not create primary thread.", 8, S_OK, u"Could not create primary thread.\nError code=0x8."},
        {u"Could not open display.", (HRESULT)0xC8660110, S_OK,
         u"This application requires a 16-bit Pocket PC or Smartphone."},
        {u"Could not open display.", (HRESULT)0xC8660120, S_OK,
         u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this device."},
        {nullptr, 5, E_FAIL, u"Invalid error code description."},
    };
    for (const Case& c : cases)
    {
        // One application serves all cases, so this also shows that a call replaces the text of
        // the one before.
        EXPECT_EQ(app.SetError(c.text, c.code), c.result);
        EXPECT_EQ(std::u16string(app.GetErrorText()), c.want);
    }
    // A text longer than the buffer is cut, never overrun.
    std::u16string longText(400, u'a');
    app.SetError(longText.c_str(), 0x1234);
    // The 259 characters and their terminator make 260 units.
    EXPECT_EQ(std::u16string(app.GetErrorText()).size(), 259u);
}

TEST(Run, InvalidConfigurationFailsWithoutAWindow)
{
    AppConfig config;
    FillAppConfig(config, GetModuleHandleW(nullptr));
    // One bad field is enough: the rest of the configuration is as FillAppConfig left it.
    config.frameRate = 0;
    CApplication app(config);
    EXPECT_EQ(app.Run(), E_FAIL);
    // The text is set for the caller to read, but Run does not show it. The window class name
    // below can be read although no window was created.
    EXPECT_EQ(std::u16string(app.GetErrorText()), u"Invalid configuration.");
    EXPECT_FALSE(app.WasErrorShown());
    EXPECT_EQ(app.GetWindow(), nullptr);
    EXPECT_EQ(std::u16string(app.GetWindowClass()), u"VELMORA Orbisk (PPC) WndCls");
}
