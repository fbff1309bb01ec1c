// The frame timer on the test controls' virtual clock.
#include <gtest/gtest.h>

#include "gd205/gd205.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

class GdVirtualClock : public testing::Test
{
protected:
    void SetUp() override { TestSetVirtualClock(true, 1000); }
    void TearDown() override { TestSetVirtualClock(false); }
};

} // namespace

TEST_F(GdVirtualClock, FramesAreDueAtTheRateWithoutDrift)
{
    CGapiTimer timer;
    ASSERT_EQ(timer.StartTimer(30), GD_OK);
    EXPECT_EQ(timer.WaitForNextFrame(), GD_OK);
    EXPECT_EQ(GetTickCount(), 1033u);
    EXPECT_EQ(timer.WaitForNextFrame(), GD_OK);
    EXPECT_EQ(GetTickCount(), 1066u);
    for (int i = 2; i < 30; ++i)
        ASSERT_EQ(timer.WaitForNextFrame(), GD_OK);
    EXPECT_EQ(GetTickCount(), 2000u); // 30 frames are one second exactly
}

TEST_F(GdVirtualClock, ALateFrameIsReportedAndTheCountStartsAgain)
{
    CGapiTimer timer;
    ASSERT_EQ(timer.StartTimer(30), GD_OK);
    TestAdvanceClock(20);
    EXPECT_EQ(timer.WaitForNextFrame(), GD_OK); // 13 ms left of the first frame
    EXPECT_EQ(GetTickCount(), 1033u);

    TestAdvanceClock(40); // the frame drew too long: the next one is already due
    EXPECT_EQ(timer.WaitForNextFrame(), GD_FRAMEALREADYDUE);
    EXPECT_EQ(GetTickCount(), 1073u); // no waiting

    TestAdvanceClock(200); // far behind: no burst of due frames to catch up
    EXPECT_EQ(timer.WaitForNextFrame(), GD_FRAMEALREADYDUE);
    EXPECT_EQ(timer.WaitForNextFrame(), GD_OK);
    EXPECT_EQ(GetTickCount(), 1273u + 33u);
}

TEST_F(GdVirtualClock, RestartAndBadRates)
{
    CGapiTimer timer;
    EXPECT_EQ(timer.WaitForNextFrame(), GDERR_NOTOPEN);
    EXPECT_EQ(timer.StartTimer(0), GDERR_INVALIDPARAMS);
    ASSERT_EQ(timer.StartTimer(10), GD_OK);
    TestAdvanceClock(50);
    ASSERT_EQ(timer.StartTimer(10), GD_OK); // restarting counts from now
    EXPECT_EQ(timer.WaitForNextFrame(), GD_OK);
    EXPECT_EQ(GetTickCount(), 1150u);
}

// Waiting for a later frame keeps the beat: it ends on the first frame at or
// after the time asked for, or, woken, on the first frame after the wake.
TEST_F(GdVirtualClock, AWaitForALaterFrameEndsOnTheBeatOrOnTheFrameAfterAWake)
{
    TestSetVirtualWaitsAdvanceClock(true);
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CGapiTimer timer;
    ASSERT_EQ(timer.StartTimer(30), GD_OK);
    // Due at 1.5 s: frames fall at 1000 + n * 33.33 ms, the first at or after
    // it is the 15th (1500 ms exactly).
    EXPECT_EQ(timer.WaitForFrameOrWake(1500 * 1000, wake), GD_OK);
    EXPECT_EQ(GetTickCount(), 1500u);
    EXPECT_EQ(timer.WaitForNextFrame(), GD_OK);
    EXPECT_EQ(GetTickCount(), 1533u);
    // Due sooner than the next frame: the next frame.
    EXPECT_EQ(timer.WaitForFrameOrWake(1540 * 1000, wake), GD_OK);
    EXPECT_EQ(GetTickCount(), 1566u);
    // Woken at once: the next frame, though nothing is due.
    SetEvent(wake);
    EXPECT_EQ(timer.WaitForFrameOrWake(-1, wake), GD_OK);
    EXPECT_EQ(GetTickCount(), 1600u);
    // Without a wake event a due time is a plain sleep up to its frame.
    EXPECT_EQ(timer.WaitForFrameOrWake(2001 * 1000, nullptr), GD_OK);
    EXPECT_EQ(GetTickCount(), 2033u);
    TestSetVirtualWaitsAdvanceClock(false);
    CloseHandle(wake);
}
