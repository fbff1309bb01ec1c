// The window over SDL's dummy video driver: desktop input becomes window
// messages, frames are shown only when they change, the picture sits at a
// whole scale in the middle of the window, and the message wait wakes for
// posts from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

std::vector<MSG> g_seen;
void* g_createParam = nullptr;

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_seen.push_back(m);
    if (message == WM_CREATE)
        g_createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return message == WM_SYSCOMMAND || message == WM_CLOSE ? DefWindowProcW(window, message, wParam, lParam) : 0;
}

class PlatformWindow : public ::testing::Test
{
protected:
    void Open(UINT style)
    {
        WNDCLASSW windowClass{};
        windowClass.style = style;
        windowClass.lpfnWndProc = Record;
        windowClass.lpszClassName = u"Probe WndCls";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        window = CreateWindowExW(WS_EX_TOPMOST, u"Probe WndCls", u"Probe", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, this);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen[0].message, (UINT)WM_CREATE);
        EXPECT_EQ(g_createParam, this);
        Drain();
        g_seen.clear();
    }
    void SetUp() override { g_seen.clear(); }
    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        Drain();
        UnregisterClassW(u"Probe WndCls", nullptr);
    }

    // Takes and dispatches every waiting message; returns the window's.
    std::vector<MSG> Drain()
    {
        g_seen.clear();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return g_seen;
    }

    std::vector<MSG> After(const TEST_INPUT& input)
    {
        EXPECT_TRUE(TestInjectInput(input));
        return Drain();
    }

    HWND window = nullptr;
};

TEST_F(PlatformWindow, StylusAndKeysBecomeWindowMessages)
{
    Open(CS_HREDRAW | CS_VREDRAW);
    struct Case
    {
        const char* what;
        TEST_INPUT input;
        UINT message;
        WPARAM wParam;
        int x, y;         // stylus messages
        bool repeatBit;   // key messages
    } cases[] = {
        {"down", {TEST_INPUT_MOUSE_DOWN, 10, 20}, WM_LBUTTONDOWN, MK_LBUTTON, 10, 20, false},
        {"drag", {TEST_INPUT_MOUSE_MOVE, 300, 40, 1}, WM_MOUSEMOVE, MK_LBUTTON, 300, 40, false},
        {"drag left of the window", {TEST_INPUT_MOUSE_MOVE, -5, -70, 1}, WM_MOUSEMOVE, MK_LBUTTON, -5, -70, false},
        {"up outside", {TEST_INPUT_MOUSE_UP, -1, 700}, WM_LBUTTONUP, 0, -1, 700, false},
        {"hover", {TEST_INPUT_MOUSE_MOVE, 1000, 2000}, WM_MOUSEMOVE, 0, 1000, 2000, false},
        {"far away", {TEST_INPUT_MOUSE_MOVE, -40000, 40000}, WM_MOUSEMOVE, 0, -32768, 32767, false},
        {"no double click without the class style", {TEST_INPUT_DOUBLE_CLICK, 3, 4}, WM_LBUTTONDOWN, MK_LBUTTON, 3,
         4, false},
        {"left", {TEST_INPUT_KEY_DOWN, 0, 0, VK_LEFT}, WM_KEYDOWN, VK_LEFT, 0, 0, false},
        {"left held", {TEST_INPUT_KEY_DOWN, 0, 0, VK_LEFT, true}, WM_KEYDOWN, VK_LEFT, 0, 0, true},
        {"left up", {TEST_INPUT_KEY_UP, 0, 0, VK_LEFT}, WM_KEYUP, VK_LEFT, 0, 0, true},
        {"return", {TEST_INPUT_KEY_DOWN, 0, 0, VK_RETURN}, WM_KEYDOWN, VK_RETURN, 0, 0, false},
        {"escape", {TEST_INPUT_KEY_DOWN, 0, 0, VK_ESCAPE}, WM_KEYDOWN, VK_ESCAPE, 0, 0, false},
        {"space", {TEST_INPUT_KEY_DOWN, 0, 0, VK_SPACE}, WM_KEYDOWN, VK_SPACE, 0, 0, false},
        {"backspace", {TEST_INPUT_KEY_DOWN, 0, 0, VK_BACK}, WM_KEYDOWN, VK_BACK, 0, 0, false},
        {"letter", {TEST_INPUT_KEY_DOWN, 0, 0, 'Z'}, WM_KEYDOWN, 'Z', 0, 0, false},
        {"digit", {TEST_INPUT_KEY_UP, 0, 0, '7'}, WM_KEYUP, '7', 0, 0, true},
        {"close button", {TEST_INPUT_CLOSE}, WM_SYSCOMMAND, SC_CLOSE, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.message == WM_SYSCOMMAND)
        {
            // The close command goes on through the default handling to WM_DESTROY.
            auto seen = After(c.input);
            ASSERT_GE(seen.size(), 1u);
            EXPECT_EQ(seen[0].message, (UINT)WM_SYSCOMMAND);
            EXPECT_EQ(seen[0].wParam & 0xFFF0, (WPARAM)SC_CLOSE);
            EXPECT_EQ(seen.back().message, (UINT)WM_DESTROY);
            EXPECT_FALSE(IsWindow(window));
            continue;
        }
        auto seen = After(c.input);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, c.message);
        EXPECT_EQ(seen[0].wParam, c.wParam);
        if (c.message == WM_KEYDOWN || c.message == WM_KEYUP)
        {
            EXPECT_EQ((seen[0].lParam & (1L << 30)) != 0, c.repeatBit);
        }
        else
        {
            EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), c.x);
            EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), c.y);
        }
    }
}

TEST_F(PlatformWindow, ADoubleClickNeedsTheClassStyle)
{
    Open(CS_DBLCLKS);
    auto seen = After({TEST_INPUT_DOUBLE_CLICK, 30, 40});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, (UINT)WM_LBUTTONDBLCLK);
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 30);
}

TEST_F(PlatformWindow, FullScreenKeyStaysInsideThePlatform)
{
    Open(0);
    EXPECT_TRUE(After({TEST_INPUT_KEY_DOWN, 0, 0, VK_F11}).empty());
    EXPECT_TRUE(After({TEST_INPUT_KEY_UP, 0, 0, VK_F11}).empty());
}

TEST_F(PlatformWindow, FocusAndMinimiseBecomeOneActivationPerChange)
{
    Open(0);
    struct Step
    {
        TEST_INPUT_KIND input;
        int activation; // -1: no message; else the low word of wParam
        int minimized;
    } steps[] = {
        {TEST_INPUT_FOCUS_GAINED, WA_ACTIVE, 0}, {TEST_INPUT_FOCUS_GAINED, -1, 0},
        {TEST_INPUT_MINIMIZED, WA_INACTIVE, 1},  {TEST_INPUT_FOCUS_LOST, -1, 0},
        {TEST_INPUT_RESTORED, -1, 0},            {TEST_INPUT_FOCUS_GAINED, WA_ACTIVE, 0},
        {TEST_INPUT_FOCUS_LOST, WA_INACTIVE, 0},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        auto seen = After({step.input});
        if (step.activation < 0)
        {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, (UINT)WM_ACTIVATE);
        EXPECT_EQ(LOWORD(seen[0].wParam), step.activation);
        EXPECT_EQ(HIWORD(seen[0].wParam), step.minimized);
    }
}

std::vector<DWORD> Pattern(DWORD seed)
{
    std::vector<DWORD> pixels(240 * 320);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (DWORD)((i * 2654435761u + seed) & 0x00FFFFFF);
    return pixels;
}

TEST_F(PlatformWindow, AFrameIsShownOnceAndOnlyWhenItChanges)
{
    Open(0);
    const uint64_t before = TestPresentedFrameCount();
    // A padded pitch: each row of 240 pixels sits in 256.
    std::vector<DWORD> padded(256 * 320, 0xFFFFFFFF);
    const auto frame = Pattern(1);
    for (int row = 0; row < 320; ++row)
        std::copy(frame.begin() + row * 240, frame.begin() + row * 240 + 240, padded.begin() + row * 256);
    ASSERT_TRUE(PlatformPresentFrame(window, padded.data(), 240, 320, 256 * 4));
    Drain();
    std::vector<DWORD> shown;
    ASSERT_TRUE(TestGetLastFrame(&shown));
    EXPECT_EQ(shown, frame);
    EXPECT_EQ(TestPresentedFrameCount(), before + 1);

    ASSERT_TRUE(PlatformPresentFrame(window, frame.data(), 240, 320, 240 * 4));
    Drain();
    EXPECT_EQ(TestPresentedFrameCount(), before + 1) << "an unchanged frame was shown again";

    // Of two frames handed in before the window thread looks, the newer wins.
    const auto second = Pattern(2), third = Pattern(3);
    PlatformPresentFrame(window, second.data(), 240, 320, 240 * 4);
    PlatformPresentFrame(window, third.data(), 240, 320, 240 * 4);
    Drain();
    ASSERT_TRUE(TestGetLastFrame(&shown));
    EXPECT_EQ(shown, third);
    EXPECT_EQ(TestPresentedFrameCount(), before + 2);

    EXPECT_FALSE(PlatformPresentFrame(window, frame.data(), 320, 240, 320 * 4));
    EXPECT_FALSE(PlatformPresentFrame(window, frame.data(), 240, 320, 100));
}

TEST_F(PlatformWindow, TheLastFrameOutlivesItsWindowAndANewWindowShowsItAgain)
{
    Open(0);
    const auto frame = Pattern(4), other = Pattern(5);
    ASSERT_TRUE(PlatformPresentFrame(window, frame.data(), 240, 320, 240 * 4));
    Drain();
    ASSERT_TRUE(DestroyWindow(window));
    Drain();
    std::vector<DWORD> shown;
    ASSERT_TRUE(TestGetLastFrame(&shown));
    EXPECT_EQ(shown, frame) << "the frame on screen was lost with the window";

    // The same picture handed to the next window is news to that window.
    ASSERT_TRUE(UnregisterClassW(u"Probe WndCls", nullptr));
    Open(0);
    const uint64_t before = TestPresentedFrameCount();
    ASSERT_TRUE(PlatformPresentFrame(window, frame.data(), 240, 320, 240 * 4));
    Drain();
    EXPECT_EQ(TestPresentedFrameCount(), before + 1) << "the new window never showed the frame";

    // A frame like one handed before the newest is shown again.
    ASSERT_TRUE(PlatformPresentFrame(window, other.data(), 240, 320, 240 * 4));
    Drain();
    ASSERT_TRUE(PlatformPresentFrame(window, frame.data(), 240, 320, 240 * 4));
    Drain();
    EXPECT_EQ(TestPresentedFrameCount(), before + 3);
    ASSERT_TRUE(TestGetLastFrame(&shown));
    EXPECT_EQ(shown, frame);
}

TEST_F(PlatformWindow, ThePictureSitsAtTheLargestWholeScaleInTheMiddle)
{
    Open(0);
    struct Case
    {
        int width, height;
        LONG scale, offsetX, offsetY;
    } cases[] = {
        {480, 640, 2, 0, 0}, {1000, 700, 2, 260, 30}, {240, 320, 1, 0, 0}, {725, 999, 3, 2, 19}, {479, 2000, 1, 119, 840},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        After({TEST_INPUT_RESIZED, c.width, c.height});
        PLATFORM_VIEWPORT viewport{};
        ASSERT_TRUE(PlatformGetViewport(window, &viewport));
        EXPECT_EQ(viewport.scale, c.scale);
        EXPECT_EQ(viewport.offsetX, c.offsetX);
        EXPECT_EQ(viewport.offsetY, c.offsetY);
    }
}

TEST_F(PlatformWindow, TheFirstSizeIsAWholeScaleOfThePicture)
{
    Open(0);
    PLATFORM_VIEWPORT viewport{};
    ASSERT_TRUE(PlatformGetViewport(window, &viewport));
    EXPECT_GE(viewport.scale, 1);
    EXPECT_EQ(viewport.offsetX, 0);
    EXPECT_EQ(viewport.offsetY, 0);
    // It leaves room on the desktop.
    EXPECT_LT(320 * viewport.scale, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(PlatformWindow, APostFromAnotherThreadWakesTheWindowThreadsWait)
{
    Open(0);
    HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageW(window, WM_USER + 1, 5, 6);
    });
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &never, 10000, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);
    poster.join();
    auto seen = Drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, (UINT)(WM_USER + 1));

    // And an event set from another thread ends the same wait.
    std::thread setter([never] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SetEvent(never);
    });
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &never, 10000, QS_ALLINPUT, 0), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &never, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    CloseHandle(never);
}

TEST_F(PlatformWindow, TheWindowIsFoundByClassAndTitleAndIsTheOnlyOne)
{
    Open(0);
    EXPECT_EQ(FindWindowW(u"Probe WndCls", u"Probe"), window);
    EXPECT_EQ(FindWindowW(u"probe wndcls", u"PROBE"), window);
    EXPECT_EQ(FindWindowW(u"HHTaskbar", nullptr), nullptr);
    EXPECT_EQ(FindWindowW(u"Probe WndCls", u"Other"), nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"Probe WndCls", u"Second", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
    // Without the desktop's focus the window may not take it from the user's choice.
    EXPECT_FALSE(SetForegroundWindow(window));
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(window));
}

TEST(PlatformWindowClass, CreationNeedsARegisteredClass)
{
    EXPECT_EQ(CreateWindowExW(0, u"Nobody", u"x", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Record;
    windowClass.lpszClassName = u"Twice";
    EXPECT_NE(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_TRUE(UnregisterClassW(u"Twice", nullptr));
}

TEST_F(PlatformWindow, AMessageBoxOfAHeadlessRunIsOneLineOnStandardError)
{
    Open(0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(window, u"Could not create primary thread.", u"Error", MB_ICONERROR | MB_SETFOREGROUND), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orbisk: Error: Could not create primary thread.\n");
}

TEST(PlatformMessageBox, WithoutAWindowItIsOneLineOnStandardError)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"Could not open display.\nError code=0x5.", u"Error", MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orbisk: Error: Could not open display. Error code=0x5.\n");
}

} // namespace
