// The window over SDL's dummy video driver: desktop input becomes window
// messages, frames are shown only when they change, the picture sits at a
// whole scale in the middle of the window, and the message wait wakes for
// posts from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

// Holds the messages Record has received, in order of arrival. It sits outside the fixture because
// a window procedure is a plain function that cannot see the test object. SetUp, Open and Drain
// empty it, so a test should read the copy Drain returns.
std::vector<MSG> g_seen;
void* g_createParam = nullptr;

// Runs in two ways: through DispatchMessageW for queued messages, and directly inside
// CreateWindowExW and DestroyWindow. Messages of the second kind are recorded before any Drain,
// and the next Drain clears them.
LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_seen.push_back(m);
    // For WM_CREATE lParam points to a structure that lives only during this call, so the
    // parameter is copied out here. The lParam kept in g_seen must not be followed later.
    if (message == WM_CREATE)
        g_createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    // Only these two messages need the default handling: a close command has to lead to WM_CLOSE,
    // and that to the window's destruction. The rest are answered with 0, which for WM_CREATE lets
    // the creation go on.
    return message == WM_SYSCOMMAND || message == WM_CLOSE ? DefWindowProcW(window, message, wParam, lParam) : 0;
}

class PlatformWindow : public ::testing::Test
{
protected:
    // A separate step rather than part of SetUp, because each test picks its own class style. The
    // class name must be free when it is called, so a test that opens a second window destroys the
    // first and unregisters the class beforehand.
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
        // Nothing has been dispatched yet, so WM_CREATE can only be here if it was sent during
        // CreateWindowExW itself. The check also guards the read of g_seen[0] below.
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen[0].message, (UINT)WM_CREATE);
        EXPECT_EQ(g_createParam, this);
        // Takes whatever opening the window left in the queue, so that a test's first Drain
        // returns only the results of its own input. Drain leaves its messages in g_seen, hence
        // the clear after it.
        Drain();
        g_seen.clear();
    }
    void SetUp() override { g_seen.clear(); }
    void TearDown() override
    {
        // Some tests destroy the window themselves, and the handle then still holds its old value,
        // so IsWindow decides and not a null check.
        if (IsWindow(window))
            DestroyWindow(window);
        // Empties the queue, including the WM_QUIT that Record posts on WM_DESTROY, so nothing
        // reaches the next test. The class is unregistered last, when no window uses it any more.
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
            // PeekMessageW reports whether it took a message, not whether to quit, so the loop can
            // step over WM_QUIT and go on until the queue is empty. WM_QUIT belongs to no window
            // and is not dispatched.
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return g_seen;
    }

    std::vector<MSG> After(const TEST_INPUT& input)
    {
        // Expects the platform to accept the input, so an empty result means that accepted input
        // made no message. Input that should be refused is given to TestInjectInput directly.
        EXPECT_TRUE(TestInjectInput(input));
        return Drain();
    }

    HWND window = nullptr;
};

// Typed text comes as WM_CHAR, one UTF-16 unit a message, only while text
// input is on; the wheel as WM_MOUSEWHEEL with the distance and the pointer.
TEST_F(PlatformWindow, TypedTextBecomesCharactersAndTheWheelItsMessage)
{
    Open(CS_HREDRAW | CS_VREDRAW);
    TEST_INPUT text;
    text.kind = TEST_INPUT_TEXT;
    text.text = "a";
    EXPECT_FALSE(TestInjectInput(text)) << "text input is off until asked for";
    PlatformTextInput(TRUE);
    // units are the wParam values of the WM_CHAR messages in order. The bytes F0 9F 9A 80 are
    // U+1F680; less 0x10000 that is 0xF680, whose upper ten bits 0x3D give 0xD83D and lower ten
    // bits 0x280 give 0xDE80. The split literals keep the letters c and d from being read as
    // further digits of the hex escape before them.
    struct Case
    {
        const char* what;
        std::string utf8;
        std::vector<WPARAM> units;
    } cases[] = {
        {"ascii", "a\\ ", {'a', '\\', ' '}},
        {"two and three bytes", "\xc3\xa9\xe2\x82\xac", {0xE9, 0x20AC}},
        {"beyond the basic plane", "\xf0\x9f\x9a\x80!", {0xD83D, 0xDE80, '!'}},
        {"malformed: the text ends there", "b\xff" "c", {'b'}},
        {"a surrogate in UTF-8 is malformed", "\xed\xa0\x80" "d", {}},
        {"longer than an event holds", std::string(40, 'x') + "\xc3\xa9", {}},
    };
    // Fills in the sixth case, whose expected list is too long to write out: 40 letters and one
    // accented character, 42 bytes of UTF-8 but 41 units. The index 5 has to follow if cases are
    // added before it.
    cases[5].units.assign(40, 'x');
    cases[5].units.push_back(0xE9);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        text.text = c.utf8;
        // Malformed text is accepted as input too; the fault shows only in which characters
        // arrive.
        ASSERT_TRUE(TestInjectInput(text));
        std::vector<WPARAM> got;
        for (const MSG& m : Drain())
            if (m.message == WM_CHAR)
                got.push_back(m.wParam);
        EXPECT_EQ(got, c.units);
    }

    // The delta is the notches times WHEEL_DELTA, which is 120: half a notch gives 60 and -3 gives
    // -360. 0.001 of a notch is 0.12, which comes to 0, and then no message is expected at all.
    struct Turn
    {
        float notches;
        int delta;
    } turns[] = {{1, WHEEL_DELTA}, {-3, -3 * WHEEL_DELTA}, {0.5f, WHEEL_DELTA / 2}, {0.001f, 0}};
    for (const Turn& t : turns)
    {
        SCOPED_TRACE(t.notches);
        TEST_INPUT wheel;
        wheel.kind = TEST_INPUT_WHEEL;
        wheel.x = 30;
        wheel.y = 45;
        wheel.wheel = t.notches;
        auto seen = After(wheel);
        if (t.delta == 0)
        {
            EXPECT_TRUE(seen.empty()) << "a turn too small for a message";
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, (UINT)WM_MOUSEWHEEL);
        // The macro reads the upper half of wParam as a signed value, so a turn of -360 compares
        // as negative.
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[0].wParam), t.delta);
        EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 30);
        EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 45);
    }

    PlatformTextInput(FALSE);
    text.text = "a";
    EXPECT_FALSE(TestInjectInput(text));
}

TEST_F(PlatformWindow, StylusAndKeysBecomeWindowMessages)
{
    Open(CS_HREDRAW | CS_VREDRAW);
    // The fourth value of an input is 1 for a move with the button held, or the key code for a
    // key; the fifth marks a key repeat. The cases share one window, so the close button must stay
    // last, as it destroys that window.
    struct Case
    {
        const char* what;
        TEST_INPUT input;
        UINT message;
        WPARAM wParam;
        // Both coordinates travel in one lParam, 16 bits each, so values out of range are expected
        // at the nearest limit: -40000 arrives as -32768. Merely cut to 16 bits it would become
        // 25536, on the wrong side of the window.
        int x, y;         // stylus messages
        // Bit 30 of lParam tells whether the key was already down before the message. It is
        // therefore expected for a held key and for each release, and not for a first press.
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
        {"page up", {TEST_INPUT_KEY_DOWN, 0, 0, VK_PRIOR}, WM_KEYDOWN, VK_PRIOR, 0, 0, false},
        {"page down", {TEST_INPUT_KEY_DOWN, 0, 0, VK_NEXT}, WM_KEYDOWN, VK_NEXT, 0, 0, false},
        {"home", {TEST_INPUT_KEY_DOWN, 0, 0, VK_HOME}, WM_KEYDOWN, VK_HOME, 0, 0, false},
        {"end held", {TEST_INPUT_KEY_DOWN, 0, 0, VK_END, true}, WM_KEYDOWN, VK_END, 0, 0, true},
        {"tab", {TEST_INPUT_KEY_DOWN, 0, 0, VK_TAB}, WM_KEYDOWN, VK_TAB, 0, 0, false},
        {"F1", {TEST_INPUT_KEY_DOWN, 0, 0, VK_F1}, WM_KEYDOWN, VK_F1, 0, 0, false},
        {"close button", {TEST_INPUT_CLOSE}, WM_SYSCOMMAND, SC_CLOSE, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.message == WM_SYSCOMMAND)
        {
            // The close command goes on through the default handling to WM_DESTROY.
            auto seen = After(c.input);
            // Only the first and the last message are pinned down; how many come between them is
            // left open. Finding WM_DESTROY last means the whole chain ran within one Drain.
            ASSERT_GE(seen.size(), 1u);
            EXPECT_EQ(seen[0].message, (UINT)WM_SYSCOMMAND);
            // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are
            // masked off before the comparison.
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
            // The macros extend the sign of each half. LOWORD would turn the -5 of the drag case
            // into 65531.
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
    // After has already checked that the key was accepted, so an empty result shows that the
    // platform kept it. The release is tested as well, since a key up without its key down would
    // confuse the window.
    EXPECT_TRUE(After({TEST_INPUT_KEY_DOWN, 0, 0, VK_F11}).empty());
    EXPECT_TRUE(After({TEST_INPUT_KEY_UP, 0, 0, VK_F11}).empty());
}

TEST_F(PlatformWindow, FocusAndMinimiseBecomeOneActivationPerChange)
{
    Open(0);
    // The steps run on one window and each depends on the state before it. Minimising the active
    // window already deactivates it, so the loss of focus that follows is no change, and restoring
    // does not activate until focus comes back.
    struct Step
    {
        TEST_INPUT_KIND input;
        int activation; // -1: no message; else the low word of wParam
        // The high word of wParam: 1 only when the deactivation came from minimising.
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
    // The multiplier is odd, so the products differ in their low 24 bits for all 76800 pixels, and
    // a shifted or misplaced pixel shows up. Another seed adds a constant, so two small different
    // seeds give pictures that differ in every pixel. The top byte stays 0.
    std::vector<DWORD> pixels(240 * 320);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (DWORD)((i * 2654435761u + seed) & 0x00FFFFFF);
    return pixels;
}

TEST_F(PlatformWindow, AFrameIsShownOnceAndOnlyWhenItChanges)
{
    Open(0);
    // The count is not reset between tests, so each check compares with a value read beforehand.
    const uint64_t before = TestPresentedFrameCount();
    // A padded pitch: each row of 240 pixels sits in 256.
    std::vector<DWORD> padded(256 * 320, 0xFFFFFFFF);
    const auto frame = Pattern(1);
    for (int row = 0; row < 320; ++row)
        std::copy(frame.begin() + row * 240, frame.begin() + row * 240 + 240, padded.begin() + row * 256);
    // The pitch is in bytes: 1024 for a row whose pixels take 960. The padding is 0xFFFFFFFF, a
    // value Pattern cannot produce, so any padding read as picture would show.
    ASSERT_TRUE(PlatformPresentFrame(window, padded.data(), 240, 320, 256 * 4));
    // Presenting only hands the frame over; the window takes it up while its messages are
    // processed. The screen and the count are therefore read after a Drain.
    Drain();
    std::vector<DWORD> shown;
    ASSERT_TRUE(TestGetLastFrame(&shown));
    EXPECT_EQ(shown, frame);
    EXPECT_EQ(TestPresentedFrameCount(), before + 1);

    // The same picture from another buffer with another pitch: what counts as unchanged is the
    // pixels, not the pointer or the layout.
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

    // Two refusals: width and height exchanged, and a pitch of 100 bytes, less than the 960 one
    // row needs.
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
    // Open registers the class again and asserts that this works, which is why the class was
    // unregistered just before.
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
    // The new window has had frame, other and frame again, one showing each. A frame is compared
    // with the newest one only, so a return to an earlier picture counts as a change.
    EXPECT_EQ(TestPresentedFrameCount(), before + 3);
    ASSERT_TRUE(TestGetLastFrame(&shown));
    EXPECT_EQ(shown, frame);
}

// Where two pictures first differ, or "" when they are alike.
std::string Mismatch(const std::vector<DWORD>& got, const std::vector<DWORD>& want, int width)
{
    // The loop below indexes both pictures by the length of got, so unequal sizes must be reported
    // first.
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
        {
            char text[96];
            // Turns the index back into a position: index 500 at width 240 is (20, 2). One short
            // line is returned because comparing the vectors directly could print tens of
            // thousands of pixels.
            std::snprintf(text, sizeof text, "first at (%d, %d): 0x%06X instead of 0x%06X", (int)(i % width),
                          (int)(i / width), (unsigned)got[i], (unsigned)want[i]);
            return text;
        }
    return "";
}

// Picture a with the pixels of b inside the rectangles (cut to the picture).
std::vector<DWORD> Merged(const std::vector<DWORD>& a, const std::vector<DWORD>& b, const std::vector<RECT>& rects)
{
    // right and bottom are exclusive. A rectangle that is empty, turned over or outside the
    // picture needs no special case: {80, 80, 70, 90} would run x from 80 while below 70, so
    // nothing is copied.
    std::vector<DWORD> merged = a;
    for (const RECT& r : rects)
        for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, 320); ++y)
            for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, 240); ++x)
                merged[y * 240 + x] = b[y * 240 + x];
    return merged;
}

// The window a picture makes at width x height: the largest whole scale, in
// the middle, black around it.
std::vector<DWORD> InWindow(const std::vector<DWORD>& picture, int width, int height)
{
    // For 1000x700 the width allows 4 and the height 2, so the scale is 2, left is (1000 - 480) /
    // 2 = 260 and top is 30. A window smaller than the picture still gets scale 1; left or top
    // then turns negative and the picture is cut on both sides.
    const int scale = std::max(1, std::min(width / 240, height / 320));
    const int left = (width - 240 * scale) / 2, top = (height - 320 * scale) / 2;
    std::vector<DWORD> window((size_t)width * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // With scale 2 and an origin of (260, 30), window pixel (265, 33) is (5, 3) inside the
            // picture and shows picture pixel (2, 1). The sign is tested before dividing, because
            // -1 / 2 is 0 and would draw the border with the first column.
            const int px = x - left, py = y - top;
            if (px >= 0 && py >= 0 && px < 240 * scale && py < 320 * scale)
                window[(size_t)y * width + x] = picture[(py / scale) * 240 + px / scale];
        }
    return window;
}

class PlatformWindowFrames : public PlatformWindow
{
protected:
    // The window shows picture, found whole (the shown frame) and scaled.
    void ExpectShown(const std::vector<DWORD>& picture)
    {
        // Two separate checks: the stored frame at its own size, and the window's pixels at
        // whatever size the window has. The second catches an area that was stored but never
        // redrawn, or drawn in the wrong place.
        std::vector<DWORD> shown;
        ASSERT_TRUE(TestGetLastFrame(&shown));
        EXPECT_EQ(Mismatch(shown, picture, 240), "") << "in the last frame";
        std::vector<DWORD> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(TestGetWindowPixels(&pixels, &width, &height));
        EXPECT_EQ(Mismatch(pixels, InWindow(picture, width, height), width), "") << "in the window";
    }
    // Shows picture as a frame of its own and checks it is on screen.
    void Show(const std::vector<DWORD>& picture)
    {
        ASSERT_TRUE(PlatformPresentFrame(window, picture.data(), 240, 320, 240 * 4));
        Drain();
        ExpectShown(picture);
    }
};

TEST_F(PlatformWindowFrames, ChangedRectanglesBringOnlyThoseAreasToTheWindow)
{
    Open(0);
    const auto before = Pattern(6), after = Pattern(7); // alike in no pixel
    // The result must equal Merged exactly, so even with a dozen rectangles no pixel between them
    // may be taken from the new frame. Rectangles that only touch the picture's edge from outside,
    // such as one starting at x = 240, count as nothing to show.
    struct Case
    {
        const char* what;
        std::vector<RECT> rects;
        bool shown; // anything to show
    } cases[] = {
        {"one in the middle", {{100, 150, 141, 164}}, true},
        {"one pixel in the last corner", {{239, 319, 240, 320}}, true},
        {"reaching out of the picture", {{-20, -30, 5, 7}, {230, 310, 400, 500}}, true},
        {"two far apart", {{0, 0, 10, 10}, {200, 280, 240, 320}}, true},
        {"overlapping", {{10, 10, 60, 60}, {40, 40, 90, 90}, {20, 50, 30, 200}}, true},
        {"more than are kept apart",
         {{0, 0, 3, 3}, {30, 40, 33, 43}, {60, 80, 63, 83}, {90, 120, 93, 123}, {120, 160, 123, 163},
          {150, 200, 153, 203}, {180, 240, 183, 243}, {210, 280, 213, 283}, {237, 317, 240, 320},
          {5, 300, 9, 310}, {200, 5, 230, 8}, {100, 100, 101, 101}},
         true},
        {"the whole picture", {{0, 0, 240, 320}}, true},
        {"empty and turned over", {{50, 50, 50, 90}, {80, 80, 70, 90}}, false},
        {"outside the picture", {{240, 0, 300, 320}, {0, -10, 240, 0}}, false},
        {"none", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case leaves a mixture on screen, so the starting picture is put back first. That
        // may itself count as a showing, so the count is read only afterwards.
        Show(before);
        const uint64_t count = TestPresentedFrameCount();
        // Outside the rectangles the frame differs too: the promise that it
        // does not lets the window skip it, so the window keeps the old pixels.
        const RECT unused{};
        // An empty vector may give a null pointer, and a null list is no promise about the frame.
        // A real pointer with a count of 0 says that nothing changed, which is what the last case
        // is about.
        ASSERT_TRUE(PlatformPresentFrameRects(window, after.data(), 240, 320, 240 * 4,
                                              c.rects.empty() ? &unused : c.rects.data(), (UINT)c.rects.size()));
        Drain();
        EXPECT_EQ(TestPresentedFrameCount(), count + (c.shown ? 1 : 0));
        ExpectShown(Merged(before, after, c.rects));
    }
}

TEST_F(PlatformWindowFrames, AChangeFoundByComparingIsShownWhereverItIs)
{
    Open(0);
    const auto base = Pattern(8);
    struct Point
    {
        int x, y;
    };
    struct Case
    {
        const char* what;
        std::vector<Point> changed;
    } cases[] = {
        {"first corner", {{0, 0}}},
        {"last corner", {{239, 319}}},
        {"top right", {{239, 0}}},
        {"bottom left", {{0, 319}}},
        {"two far apart", {{0, 0}, {239, 319}}},
        {"one row apart from end to end", {{0, 100}, {239, 100}}},
        {"two close rows", {{120, 10}, {3, 14}}},
        {"more runs of rows than are kept apart",
         {{1, 0}, {50, 30}, {200, 60}, {7, 90}, {239, 120}, {100, 150}, {0, 180}, {33, 210}, {180, 240}, {90, 270},
          {238, 300}, {2, 319}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Show(base);
        auto edited = base;
        // Flipping bits with a nonzero mask changes the pixel whatever its value was, and the top
        // byte stays 0. The point (239, 319) is index 76799, the last pixel.
        for (const Point& p : c.changed)
            edited[p.y * 240 + p.x] ^= 0x00808080;
        const uint64_t count = TestPresentedFrameCount();
        // No rectangles are given, so the platform has to find the changed pixels itself. One
        // missed pixel fails ExpectShown, even if the count is right.
        ASSERT_TRUE(PlatformPresentFrame(window, edited.data(), 240, 320, 240 * 4));
        Drain();
        EXPECT_EQ(TestPresentedFrameCount(), count + 1);
        ExpectShown(edited);
    }
}

TEST_F(PlatformWindowFrames, NothingChangedIsNotShownAgain)
{
    Open(0);
    const auto first = Pattern(9), second = Pattern(10);
    Show(first);
    const uint64_t count = TestPresentedFrameCount();
    const RECT all{0, 0, 240, 320};
    // Said to be unchanged; changed everywhere but promised alike; compared
    // and found alike; and changed and changed back before the window looked.
    EXPECT_TRUE(PlatformPresentFrameRects(window, first.data(), 240, 320, 240 * 4, &all, 0));
    // The promise is believed, so this differing frame is not taken over and first stays the last
    // frame. That is why first, handed in next with the whole area named, still brings nothing
    // new.
    EXPECT_TRUE(PlatformPresentFrameRects(window, second.data(), 240, 320, 240 * 4, &all, 0));
    EXPECT_TRUE(PlatformPresentFrameRects(window, first.data(), 240, 320, 240 * 4, &all, 1));
    EXPECT_TRUE(PlatformPresentFrameRects(window, first.data(), 240, 320, 240 * 4, nullptr, 0));
    Drain();
    // Both frames come before the window looks. The second undoes the first, so what counts is the
    // difference from the screen, and there is none.
    EXPECT_TRUE(PlatformPresentFrame(window, second.data(), 240, 320, 240 * 4));
    EXPECT_TRUE(PlatformPresentFrame(window, first.data(), 240, 320, 240 * 4));
    Drain();
    EXPECT_EQ(TestPresentedFrameCount(), count);
    ExpectShown(first);
    // The arguments are checked before the rectangles are believed.
    EXPECT_FALSE(PlatformPresentFrameRects(window, nullptr, 240, 320, 240 * 4, &all, 1));
    EXPECT_FALSE(PlatformPresentFrameRects(window, first.data(), 240, 319, 240 * 4, &all, 1));
    // 962 bytes are enough for a row but no whole number of four-byte pixels, so the pitch is
    // refused.
    EXPECT_FALSE(PlatformPresentFrameRects(window, first.data(), 240, 320, 240 * 4 + 2, &all, 1));
}

TEST_F(PlatformWindowFrames, AfterAFrameToNoWindowOrBeforeAnyTheWholeFrameIsNew)
{
    Open(0);
    const auto first = Pattern(11), second = Pattern(12);
    const RECT corner{0, 0, 1, 1};
    // The window's first frame, said to change nothing, is still shown whole.
    const uint64_t count = TestPresentedFrameCount();
    // A count of 0 promises that nothing changed since the last frame, but this window has not
    // shown one yet, so the promise cannot be used.
    ASSERT_TRUE(PlatformPresentFrameRects(window, first.data(), 240, 320, 240 * 4, &corner, 0));
    Drain();
    EXPECT_EQ(TestPresentedFrameCount(), count + 1);
    ExpectShown(first);

    // A frame to no window is kept as the last one; the promise of the next
    // frame to the window is about that one, so the window takes it whole.
    EXPECT_FALSE(PlatformPresentFrameRects(nullptr, second.data(), 240, 320, 240 * 4, &corner, 1));
    std::vector<DWORD> last;
    ASSERT_TRUE(TestGetLastFrame(&last));
    EXPECT_EQ(Mismatch(last, second, 240), "");
    // Only one pixel is named, yet the whole picture must appear: the window still shows first,
    // while the frame the promise refers to never reached it.
    ASSERT_TRUE(PlatformPresentFrameRects(window, second.data(), 240, 320, 240 * 4, &corner, 1));
    Drain();
    EXPECT_EQ(TestPresentedFrameCount(), count + 2);
    ExpectShown(second);
}

TEST_F(PlatformWindowFrames, TheWindowShowsThePictureScaledWithABlackBorderAtAnySize)
{
    Open(0);
    const auto first = Pattern(13), second = Pattern(14);
    Show(first);
    // The areas touch the top left corner, the right edge and the bottom edge, where an error in
    // scaling or in the offset would spill into the border.
    const RECT changed[] = {{0, 0, 7, 5}, {233, 100, 240, 140}, {100, 315, 130, 320}};
    auto expected = first;
    int index = 0;
    // The sizes include odd remainders. 721x961 has scale 3 with one pixel to spare each way;
    // halved and rounded down that makes both offsets 0, so the spare column and row lie at the
    // right and the bottom.
    const struct
    {
        int width, height;
    } sizes[] = {{480, 640}, {1000, 700}, {240, 320}, {725, 999}, {479, 2000}, {721, 961}, {965, 1290}, {1210, 1605}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // No frame is handed in after the resize, so the window has to redraw the picture from
        // what it kept.
        After({TEST_INPUT_RESIZED, size.width, size.height});
        ExpectShown(expected); // drawn whole at the new size
        // Then a few areas change at that size.
        const RECT& area = changed[index++ % 3];
        // index has already been advanced: the first round puts pixels of second into area 0, and
        // the next puts first into area 1, which changes nothing there. Such a round is fine
        // because only the picture is checked, not the count.
        expected = Merged(expected, index % 2 ? second : first, {area});
        ASSERT_TRUE(PlatformPresentFrameRects(window, expected.data(), 240, 320, 240 * 4, &area, 1));
        Drain();
        ExpectShown(expected);
    }
}

TEST_F(PlatformWindow, ThePictureSitsAtTheLargestWholeScaleInTheMiddle)
{
    Open(0);
    // The expected values are written out, not computed by InWindow, so an error shared with that
    // helper would still show. 725x999 gives scale 3, with 5 and 39 pixels over, halved and
    // rounded down to 2 and 19.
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
    // An auto-reset event that starts unsignalled: during the first wait it stays unset, so only
    // the posted message can end that wait.
    HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageW(window, WM_USER + 1, 5, 6);
    });
    // With one handle, a result of WAIT_OBJECT_0 + 1 means a message arrived and WAIT_OBJECT_0
    // means the event was set. The ten seconds are only a limit, so that a missed wake fails the
    // test and does not hang it.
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
    // The previous wait reset the event and the queue is empty, so this short wait has to run out.
    // Were the event still set, it would return at once.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &never, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    CloseHandle(never);
}

TEST_F(PlatformWindow, TheWindowIsFoundByClassAndTitleAndIsTheOnlyOne)
{
    Open(0);
    EXPECT_EQ(FindWindowW(u"Probe WndCls", u"Probe"), window);
    // Neither the class name nor the title depends on letter case.
    EXPECT_EQ(FindWindowW(u"probe wndcls", u"PROBE"), window);
    EXPECT_EQ(FindWindowW(u"HHTaskbar", nullptr), nullptr);
    EXPECT_EQ(FindWindowW(u"Probe WndCls", u"Other"), nullptr);
    // The class is registered, so this creation is refused because a window already exists.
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
    // Read straight after the failed call, since a later call may replace the error code.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Record;
    windowClass.lpszClassName = u"Twice";
    EXPECT_NE(RegisterClassW(&windowClass), 0);
    // Registering a name twice fails and leaves the first registration in place, so one
    // unregistration below is enough.
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_TRUE(UnregisterClassW(u"Twice", nullptr));
}

TEST_F(PlatformWindow, AMessageBoxOfAHeadlessRunIsOneLineOnStandardError)
{
    Open(0);
    ::testing::internal::CaptureStderr();
    // There is no user to press a button, so the call must return IDOK by itself, or the run would
    // wait here.
    EXPECT_EQ(MessageBoxW(window, u"Could not create primary thread.", u"Error", MB_ICONERROR | MB_SETFOREGROUND), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orbisk: Error: Could not create primary thread.\n");
}

TEST(PlatformMessageBox, WithoutAWindowItIsOneLineOnStandardError)
{
    ::testing::internal::CaptureStderr();
    // The line break inside the text comes out as a space, so that each message stays one line of
    // output.
    EXPECT_EQ(MessageBoxW(nullptr, u"Could not open display.\nError code=0x5.", u"Error", MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orbisk: Error: Could not open display. Error code=0x5.\n");
}

} // namespace
