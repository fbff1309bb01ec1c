// The display: back buffer, frames handed to the window thread, lost
// surfaces after suspend and resume, device to logical conversion.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gd205/gd205.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The program's window on SDL's dummy video driver; this thread is its window thread.
class Window
{
public:
    Window()
    {
        // The class name and instance given to RegisterClassW, CreateWindowExW and
        // UnregisterClassW must agree, or creation fails and handle stays null. The test that uses
        // Window asserts on the handle first.
        instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = u"gd205 test";
        RegisterClassW(&wc);
        handle = CreateWindowExW(0, u"gd205 test", u"gd205 test", WS_VISIBLE, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 instance, nullptr);
    }
    ~Window()
    {
        // The window goes before its class, because a class can't be unregistered while a window
        // of it still exists. Both calls belong on the thread that created the window.
        if (handle)
            DestroyWindow(handle);
        UnregisterClassW(u"gd205 test", instance);
    }
    // Handles messages until done() holds, at most about two seconds.
    template <typename Done> bool PumpUntil(Done done)
    {
        // 400 rounds with a wait of up to 5 ms each give the two seconds. A false result means
        // time ran out, not that something failed.
        for (int i = 0; i < 400; ++i)
        {
            MSG msg;
            // Empties the queue before done() is asked, so the condition sees the effect of the
            // messages already waiting.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            if (done())
                return true;
            // Sleeps until a message arrives, but no longer than 5 ms, so that a condition another
            // thread sets without sending a message is still noticed.
            MsgWaitForMultipleObjectsEx(0, nullptr, 5, 0x7F, 0);
        }
        return false;
    }

    HINSTANCE instance = nullptr;
    HWND handle = nullptr;
};

// The seed shifts the whole pattern so that frames can be told apart: seed 3 gives 0x030303 at (0,
// 0), 0x03030A at (1, 0) and 0x030403 at (0, 1). Rows are stepped by the pitch, which need not
// equal the width.
void Paint(CGapiSurface& s, DWORD seed)
{
    for (DWORD y = 0; y < s.GetHeight(); ++y)
        for (DWORD x = 0; x < s.GetWidth(); ++x)
            s.GetBuffer()[y * s.GetPitch() + x] = (seed * 0x10101u + x * 7 + y * 0x100) & 0xFFFFFF;
}

// True only if a frame was handed over at 240 x 320 and equals s in each pixel. The captured frame
// is packed 240 to a row, while the surface is indexed by its own pitch. It reads the buffer of s,
// so no other thread may be drawing into it.
bool LastFrameIs(const CGapiSurface& s)
{
    std::vector<DWORD> frame;
    LONG w = 0, h = 0;
    if (!TestGetLastFrame(&frame, &w, &h) || w != 240 || h != 320)
        return false;
    for (DWORD y = 0; y < 320; ++y)
        for (DWORD x = 0; x < 240; ++x)
            if (frame[y * 240 + x] != s.GetBuffer()[y * s.GetPitch() + x])
                return false;
    return true;
}

// Opens with the portrait size the display accepts. The same call with width and height swapped is
// refused in the first test below.
HRESULT Open(CGapiDisplay& d, HWND window)
{
    return d.OpenDisplay(2, window, 240, 320, 240, 320, 0, 100);
}

} // namespace

TEST(GdDisplay, OpensOnlyTheBackBufferSize)
{
    CGapiDisplay d;
    CGapiSurface back;
    EXPECT_EQ(d.Flip(), GDERR_NOTOPEN);
    EXPECT_EQ(d.GetBackBuffer(&back), GDERR_NOTOPEN);
    EXPECT_EQ(d.SetDisplayMode(GDDISPLAY_PORTRAIT), GD_OK); // before opening, as the program does
    EXPECT_EQ(d.SetDisplayMode(2), GDERR_INVALIDPARAMS);
    // The refused call must leave the display closed, since the very next line expects a normal
    // open to succeed.
    EXPECT_EQ(d.OpenDisplay(2, nullptr, 320, 240, 320, 240, 0, 100), GDERR_INVALIDPARAMS);
    ASSERT_EQ(Open(d, nullptr), GD_OK);
    // A second open is refused without disturbing the first: the back buffer is fetched from the
    // same display right after.
    EXPECT_EQ(Open(d, nullptr), GDERR_ALREADYOPEN);
    ASSERT_EQ(d.GetBackBuffer(&back), GD_OK);
    EXPECT_EQ(back.GetWidth(), 240u);
    EXPECT_EQ(back.GetHeight(), 320u);
    EXPECT_EQ(back.GetPixel(239, 319), 0u);
    // Starts with all bits set, so the cleared flag below proves that GetHWStatus wrote the value.
    DWORD status = 0xFFFFFFFF;
    EXPECT_EQ(d.GetHWStatus(&status), GD_OK);
    EXPECT_EQ(status & GDHWSTATUS_PACEDFLIP, 0u); // frames are paced by the timer
    EXPECT_EQ(d.CloseDisplay(), GD_OK);
    // The surface still holds the pixels after the display closed.
    back.FillRect(nullptr, 0x123456, 0, nullptr);
    EXPECT_EQ(back.GetPixel(0, 0), 0x123456u);
}

// Surfaces count as lost only after a suspend followed by a resume. Asking does not clear the
// state; RestoreAllVideoSurfaces does.
TEST(GdDisplay, LostSurfacesAreReportedAfterSuspendAndResume)
{
    CGapiDisplay d;
    ASSERT_EQ(Open(d, nullptr), GD_OK);
    EXPECT_EQ(d.SurfacesAreLost(), GD_OK);
    EXPECT_EQ(d.ResumeDisplay(), GD_OK); // a resume without a suspend loses nothing
    EXPECT_EQ(d.SurfacesAreLost(), GD_OK);
    // The second round shows that restoring leaves the display ready to lose and regain its
    // surfaces again.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(d.SuspendDisplay(), GD_OK);
        EXPECT_EQ(d.Flip(), GDERR_SURFACESLOST); // nothing is shown while suspended
        EXPECT_EQ(d.ResumeDisplay(), GD_OK);
        EXPECT_EQ(d.SurfacesAreLost(), GDERR_SURFACESLOST);
        EXPECT_EQ(d.SurfacesAreLost(), GDERR_SURFACESLOST); // until restored
        EXPECT_EQ(d.RestoreAllVideoSurfaces(), GD_OK);
        EXPECT_EQ(d.SurfacesAreLost(), GD_OK);
    }
}

// Flip does two things here: it hands the frame over, then reports that there was no window to
// show it in. A caller therefore can't take GDERR_PRESENTFAILED to mean that the frame was
// dropped.
TEST(GdDisplay, FlipWithoutAWindowHandsTheFrameInButReportsIt)
{
    CGapiDisplay d;
    CGapiSurface back;
    ASSERT_EQ(Open(d, nullptr), GD_OK);
    ASSERT_EQ(d.GetBackBuffer(&back), GD_OK);
    Paint(back, 3);
    EXPECT_EQ(d.Flip(), GDERR_PRESENTFAILED);
    EXPECT_TRUE(LastFrameIs(back));
}

TEST(GdDeviceToLogical, ScaleAndLetterboxOffset)
{
    // The rule is (device - offset) / scale, rounded down and not toward zero. With scale 3 and
    // offset 20, device x 19 gives -1 / 3, which must become -1; plain integer division would give
    // 0 and put the point inside the picture. Device x 16 gives -4 / 3, so -2.
    struct Case
    {
        LONG scale, ox, oy;
        POINT device, logical;
    } cases[] = {
        {1, 0, 0, {0, 0}, {0, 0}},
        {1, 0, 0, {239, 319}, {239, 319}},
        {1, 0, 0, {-5, -1}, {-5, -1}},
        {1, 40, 0, {40, 10}, {0, 10}},
        {3, 0, 0, {719, 959}, {239, 319}},
        {3, 0, 0, {5, 8}, {1, 2}},
        {3, 20, 10, {20, 10}, {0, 0}},
        {3, 20, 10, {22, 12}, {0, 0}},
        {3, 20, 10, {23, 13}, {1, 1}},
        {3, 20, 10, {19, 9}, {-1, -1}}, // just outside the picture stays outside
        {3, 20, 10, {17, 7}, {-1, -1}},
        {3, 20, 10, {16, 6}, {-2, -2}},
        {3, 20, 10, {20 + 720, 10 + 960}, {240, 320}},
        {0, 0, 0, {7, 9}, {7, 9}}, // a bad scale counts as 1
    };
    for (const Case& c : cases)
    {
        const POINT p = CGapiDisplay::DeviceToLogical(c.device, c.scale, c.ox, c.oy);
        EXPECT_EQ(p.x, c.logical.x) << c.scale << " " << c.device.x;
        EXPECT_EQ(p.y, c.logical.y) << c.scale << " " << c.device.y;
    }
}

TEST(GdDisplayWindow, FlipsReachTheWindowThreadAndPointsFollowItsScale)
{
    Window window;
    ASSERT_NE(window.handle, nullptr);
    CGapiDisplay d;
    CGapiSurface back;
    ASSERT_EQ(Open(d, window.handle), GD_OK);
    ASSERT_EQ(d.GetBackBuffer(&back), GD_OK);

    // Frames drawn on a game thread while this thread pumps the window's messages.
    std::atomic<bool> done{false};
    // Keeps the last failure of the game thread, so the check itself can be made on the test's
    // thread after the join.
    std::atomic<HRESULT> status{GD_OK};
    std::thread game([&] {
        for (DWORD i = 1; i <= 5; ++i)
        {
            Paint(back, i);
            const HRESULT hr = d.Flip();
            if (hr != GD_OK)
                status = hr;
        }
        // Set after the fifth Flip has returned, so the pump below runs for as long as the game
        // thread is still handing frames in.
        done = true;
    });
    EXPECT_TRUE(window.PumpUntil([&] { return done.load(); }));
    // The thread uses back, d, status and done by reference, so it must end before they go out of
    // scope. The join also makes it valid for this thread to read the back buffer in LastFrameIs.
    game.join();
    EXPECT_EQ(status.load(), GD_OK);
    EXPECT_TRUE(window.PumpUntil([&] { return LastFrameIs(back); })); // the last frame is shown

    // A 760 x 1000 window shows the picture at scale 3 with 20 pixels of border.
    TEST_INPUT resize{TEST_INPUT_RESIZED};
    resize.x = 760;
    resize.y = 1000;
    ASSERT_TRUE(TestInjectInput(resize));
    PLATFORM_VIEWPORT vp{};
    // The new size takes effect while messages are handled, so the viewport is polled until the
    // scale is 3. The call also fills vp, whose offsetY is needed next.
    ASSERT_TRUE(window.PumpUntil([&] { return PlatformGetViewport(window.handle, &vp) && vp.scale == 3; }));
    // x is 52: less the border of 20 that leaves 32, and 32 / 3 is 10. The extra 2 picks the last
    // device column still belonging to logical column 10. For y the offset comes from the
    // viewport, and 15 / 3 is 5.
    POINT p{20 + 3 * 10 + 2, vp.offsetY + 3 * 5};
    EXPECT_EQ(d.DeviceToLogical(&p), GD_OK);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 5);

    d.CloseDisplay();
    // A refused conversion must leave the caller's point as it was.
    POINT q{7, 7};
    EXPECT_EQ(d.DeviceToLogical(&q), GDERR_NOTOPEN);
    EXPECT_EQ(q.x, 7);
}
