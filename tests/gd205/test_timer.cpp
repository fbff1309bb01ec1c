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
