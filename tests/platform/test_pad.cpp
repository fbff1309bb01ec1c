// Game controllers over SDL's virtual pads and dummy video: their buttons as
// key messages of their own codes, the D-pad and the stick held as the
// desktop's keys are held (first repeat after the delay, then one each
// interval, never faster, on the virtual clock), the stick's dead zone and
// its way near a diagonal, the focus, a pad pulled out, and the window
// thread woken for a pad from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

struct Seen
{
    UINT message;
    WPARAM key;
    bool repeat;
    DWORD tick;
};

std::mutex g_mutex;
std::vector<Seen> g_seen;

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_INPUT_DEVICE_CHANGE)
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_seen.push_back(Seen{message, wParam, message == WM_KEYDOWN && (lParam & KF_REPEAT_BIT) != 0, GetTickCount()});
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return message == WM_SYSCOMMAND || message == WM_CLOSE ? DefWindowProcW(window, message, wParam, lParam) : 0;
}

std::vector<Seen> Take()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Seen> taken;
    taken.swap(g_seen);
    return taken;
}

void Drain()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message != WM_QUIT)
            DispatchMessageW(&message);
}

HWND OpenWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Record;
    windowClass.lpszClassName = u"Pad Probe WndCls";
    if (!RegisterClassW(&windowClass))
        return nullptr;
    return CreateWindowExW(0, u"Pad Probe WndCls", u"Pad Probe", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

void CloseWindow(HWND window)
{
    if (IsWindow(window))
        DestroyWindow(window);
    Drain();
    UnregisterClassW(u"Pad Probe WndCls", nullptr);
}

void Inject(TEST_INPUT_KIND kind, int pad, UINT which = 0, int value = 0)
{
    TEST_INPUT input{};
    input.kind = kind;
    input.x = pad;
    input.key = which;
    input.y = value;
    ASSERT_TRUE(TestInjectInput(input));
}

// The window on this thread, on the virtual clock, with pad 0 plugged in.
class PadWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSetVirtualClock(true, 1000);
        window = OpenWindow();
        ASSERT_NE(window, nullptr);
        Inject(TEST_INPUT_PAD_ADDED, 0);
        Drain();
        std::vector<Seen> seen = Take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, (UINT)WM_INPUT_DEVICE_CHANGE);
        EXPECT_EQ(seen[0].key, (WPARAM)GIDC_ARRIVAL);
        TestPadRepeat(&delay, &interval);
    }
    void TearDown() override
    {
        CloseWindow(window);
        TestSetVirtualClock(false);
    }
    // The clock on by steps of 1 ms, messages taken at each.
    std::vector<Seen> Run(DWORD ms)
    {
        for (DWORD t = 0; t < ms; ++t)
        {
            TestAdvanceClock(1);
            Drain();
        }
        return Take();
    }
    std::vector<Seen> Press(int button, bool down)
    {
        Inject(TEST_INPUT_PAD_BUTTON, 0, (UINT)button, down ? 1 : 0);
        Drain();
        return Take();
    }
    std::vector<Seen> Stick(int x, int y)
    {
        Inject(TEST_INPUT_PAD_AXIS, 0, TEST_PAD_LEFT_X, x);
        Inject(TEST_INPUT_PAD_AXIS, 0, TEST_PAD_LEFT_Y, y);
        Drain();
        return Take();
    }

    HWND window = nullptr;
    unsigned delay = 0;
    unsigned interval = 0;
};

TEST_F(PadWindow, ButtonsAreKeysOfTheirOwnAndDoNotRepeat)
{
    const struct
    {
        int button;
        UINT key;
    } cases[] = {
        {TEST_PAD_A, VK_GAMEPAD_A},
        {TEST_PAD_B, VK_GAMEPAD_B},
        {TEST_PAD_X, VK_GAMEPAD_X},
        {TEST_PAD_Y, VK_GAMEPAD_Y},
        {TEST_PAD_START, VK_GAMEPAD_MENU},
        {TEST_PAD_BACK, VK_GAMEPAD_VIEW},
        {TEST_PAD_LEFT_SHOULDER, VK_GAMEPAD_LEFT_SHOULDER},
        {TEST_PAD_RIGHT_SHOULDER, VK_GAMEPAD_RIGHT_SHOULDER},
    };
    for (const auto& c : cases)
    {
        std::vector<Seen> down = Press(c.button, true);
        ASSERT_EQ(down.size(), 1u) << c.button;
        EXPECT_EQ(down[0].message, (UINT)WM_KEYDOWN);
        EXPECT_EQ(down[0].key, (WPARAM)c.key);
        EXPECT_FALSE(down[0].repeat);
        EXPECT_TRUE(Run(2000).empty()) << "a held button repeats: " << c.button;
        EXPECT_EQ(TestPadNextWake(), -1);
        std::vector<Seen> up = Press(c.button, false);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].message, (UINT)WM_KEYUP);
        EXPECT_EQ(up[0].key, (WPARAM)c.key);
    }
    // A trigger is a button once pulled half-way (a virtual pad's trigger
    // axis runs over the whole range: -32768 is let go).
    Inject(TEST_INPUT_PAD_AXIS, 0, TEST_PAD_RIGHT_TRIGGER, -20000);
    Drain();
    EXPECT_TRUE(Take().empty());
    Inject(TEST_INPUT_PAD_AXIS, 0, TEST_PAD_RIGHT_TRIGGER, 30000);
    Drain();
    std::vector<Seen> pulled = Take();
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled[0].key, (WPARAM)VK_GAMEPAD_RIGHT_TRIGGER);
}

// Held at some 30 degrees right of straight right-down: one way, right, at
// the desktop's repeat, exactly as a held key; let go, nothing more and
// nothing to wake for.
TEST_F(PadWindow, AStickHeldAtAnAngleRepeatsAsTheDesktopDoesAndNeverFaster)
{
    ASSERT_GE(delay, 100u);
    ASSERT_GE(interval, 20u);
    const DWORD start = GetTickCount();
    std::vector<Seen> pushed = Stick(28000, 16000);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].key, (WPARAM)VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT);
    EXPECT_FALSE(pushed[0].repeat);

    const DWORD held = 3000;
    std::vector<Seen> repeats = Run(held);
    const size_t expected = 1 + (held - delay) / interval;
    ASSERT_EQ(repeats.size(), expected);
    for (size_t i = 0; i < repeats.size(); ++i)
    {
        EXPECT_EQ(repeats[i].message, (UINT)WM_KEYDOWN);
        EXPECT_EQ(repeats[i].key, (WPARAM)VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT);
        EXPECT_TRUE(repeats[i].repeat);
        EXPECT_EQ(repeats[i].tick - start, delay + i * interval) << i;
    }
    EXPECT_GT(TestPadNextWake(), 0);

    std::vector<Seen> back = Stick(3000, 2000);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].message, (UINT)WM_KEYUP);
    EXPECT_TRUE(Run(1000).empty());
    EXPECT_EQ(TestPadNextWake(), -1);
}

// Woken late (here: the clock moved at once by seconds), the pad posts one
// repeat, never the ones it missed.
TEST_F(PadWindow, ALateWakeGivesOneRepeatNotABurst)
{
    Press(TEST_PAD_DPAD_DOWN, true);
    TestAdvanceClock(5000);
    Drain();
    std::vector<Seen> late = Take();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_TRUE(late[0].repeat);
    EXPECT_EQ(late[0].key, (WPARAM)VK_GAMEPAD_DPAD_DOWN);
    std::vector<Seen> on = Run(interval);
    EXPECT_EQ(on.size(), 1u);
}

TEST_F(PadWindow, TheStickHasADeadZoneAndKeepsItsWayNearADiagonal)
{
    // Within the dead zone nothing; out of it, one way.
    EXPECT_TRUE(Stick(12000, 8000).empty());
    std::vector<Seen> right = Stick(20000, 0);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].key, (WPARAM)VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT);
    // Back a little (a resting thumb) keeps it; back well in lets it go.
    EXPECT_TRUE(Stick(13000, 0).empty());
    // Near the diagonal it stays right; clearly down, it turns.
    EXPECT_TRUE(Stick(20000, 24000).empty());
    std::vector<Seen> turned = Stick(16000, 26000);
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_EQ(turned[0].message, (UINT)WM_KEYUP);
    EXPECT_EQ(turned[0].key, (WPARAM)VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT);
    EXPECT_EQ(turned[1].message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(turned[1].key, (WPARAM)VK_GAMEPAD_LEFT_THUMBSTICK_DOWN);
    std::vector<Seen> released = Stick(0, 9000);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].message, (UINT)WM_KEYUP);
}

// As on a keyboard only the newest direction held repeats, with a delay of
// its own; let go, the one still held does not take up repeating.
TEST_F(PadWindow, TheNewestDirectionRepeats)
{
    Press(TEST_PAD_DPAD_LEFT, true);
    Run(delay + interval / 2);
    Press(TEST_PAD_DPAD_UP, true);
    std::vector<Seen> seen = Run(delay - 1);
    EXPECT_TRUE(seen.empty());
    seen = Run(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].key, (WPARAM)VK_GAMEPAD_DPAD_UP);
    Press(TEST_PAD_DPAD_UP, false);
    EXPECT_TRUE(Run(2000).empty());
}

// Behind another window the pads press nothing, and what they held is let
// go; a pad pulled out lets go of what it held and says it went.
TEST_F(PadWindow, FocusLostLetsGoAndAPadPulledOutSaysSo)
{
    Press(TEST_PAD_DPAD_RIGHT, true);
    TEST_INPUT focus{};
    focus.kind = TEST_INPUT_FOCUS_LOST;
    ASSERT_TRUE(TestInjectInput(focus));
    Drain();
    std::vector<Seen> lost = Take();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].message, (UINT)WM_KEYUP);
    EXPECT_TRUE(Press(TEST_PAD_A, true).empty());
    EXPECT_TRUE(Run(2000).empty());
    Press(TEST_PAD_A, false);
    focus.kind = TEST_INPUT_FOCUS_GAINED;
    ASSERT_TRUE(TestInjectInput(focus));
    Drain();
    Take();

    Press(TEST_PAD_X, true);
    Inject(TEST_INPUT_PAD_REMOVED, 0);
    Drain();
    std::vector<Seen> gone = Take();
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].message, (UINT)WM_KEYUP);
    EXPECT_EQ(gone[0].key, (WPARAM)VK_GAMEPAD_X);
    EXPECT_EQ(gone[1].message, (UINT)WM_INPUT_DEVICE_CHANGE);
    EXPECT_EQ(gone[1].key, (WPARAM)GIDC_REMOVAL);
}

// The window on a thread of its own waiting for messages: a pad plugged in
// and pressed from another thread wakes it, and a rumble asked from another
// thread reaches the pad.
TEST(PadThreads, APadFromAnotherThreadWakesTheWindowThreadAndRumbles)
{
    Take();
    std::atomic<bool> open{false};
    std::atomic<bool> stop{false};
    std::atomic<HWND> handle{nullptr};
    std::thread windowThread([&] {
        HWND window = OpenWindow();
        handle.store(window);
        open.store(true);
        MSG message;
        while (!stop.load() && GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        CloseWindow(window);
    });
    while (!open.load())
        std::this_thread::yield();
    ASSERT_NE(handle.load(), nullptr);

    auto waitFor = [](size_t count) {
        for (int i = 0; i < 2000; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                if (g_seen.size() >= count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    Inject(TEST_INPUT_PAD_ADDED, 3);
    EXPECT_TRUE(waitFor(1));
    Inject(TEST_INPUT_PAD_BUTTON, 3, TEST_PAD_A, 1);
    Inject(TEST_INPUT_PAD_BUTTON, 3, TEST_PAD_A, 0);
    EXPECT_TRUE(waitFor(3));
    std::vector<Seen> seen = Take();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].key, (WPARAM)VK_GAMEPAD_A);
    EXPECT_EQ(seen[2].message, (UINT)WM_KEYUP);

    PlatformPadRumble(0x2000, 0x4000, 100);
    bool rumbled = false;
    for (int i = 0; i < 2000 && !rumbled; ++i)
    {
        rumbled = TestPadRumbles(3) == 1;
        if (!rumbled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(rumbled);
    WORD low = 0, high = 0;
    TestPadRumbles(3, &low, &high);
    EXPECT_EQ(low, 0x2000);
    EXPECT_EQ(high, 0x4000);

    stop.store(true);
    PostMessageW(handle.load(), WM_NULL, 0, 0);
    windowThread.join();
}

} // namespace
