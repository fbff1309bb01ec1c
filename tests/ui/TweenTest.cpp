// Frame and fade tweens: timing, turns, pause and resume, and how they end.
#include "UiTestSupport.h"

#include "ui/FadeTween.h"
#include "ui/FrameTween.h"
#include "ui/ImageWidget.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{

// The tests pass made-up ticks to Update and read back the widget's opacity or frame, so no real
// time goes by. The picture is a strip of nine frames side by side, each 67 pixels wide, and frame
// n begins at x = 67 * n.
class TweenTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CGapiSurface> strip = MakeColumnStrip(603, 67); // 9 frames of 67
    CImageWidget widget{RECT{0, 0, 67, 67}, 0, strip.get(), true, false};
    // Recovers the frame number from the source rectangle: a left edge of 201 is frame 3.
    int Frame() { return widget.GetSourceRect().left / 67; }
};

TEST_F(TweenTest, LogoFadeGoesUpAndDownThenFinishesAtFullOpacity)
{
    // A ping-pong fade crosses its range in half the duration, here 800 ms. The way back starts at
    // the turn and is given the full 1600 ms, so it reaches 0 early, stays there and ends at 800 +
    // 1600 = 2400.
    CFadeTween fade(&widget, 1600, 0, 255, 1, true);
    fade.Start(0);
    // The steps must run in this order, because the turn at 800 is the start for the later values.
    // On the way down the truncated change is taken from 255: 400 ms after the turn it is 127,
    // which leaves 128.
    const struct
    {
        DWORD tick;
        int opacity;
        bool finished;
    } steps[] = {
        // 255 / 800 per ms in double precision: the peak truncates to 254.
        {0, 0, false},     {400, 127, false},  {800, 254, false}, // turns here
        {1200, 128, false}, {1600, 1, false},  {2000, 0, false},  // held at 0
        {2399, 0, false},  {2400, 0, true},
    };
    for (auto& s : steps)
    {
        fade.Update(s.tick);
        EXPECT_EQ(widget.opacity, s.opacity) << s.tick;
        EXPECT_EQ(fade.finished, s.finished) << s.tick;
    }
    // Finish sets the far end of the range, 255, although the last update had left the widget at
    // 0.
    fade.Finish();
    EXPECT_EQ(widget.opacity, 255);
}

TEST_F(TweenTest, FadeDownHasDirectionMinusOneAndReachesZeroAtTheDuration)
{
    CFadeTween fade(&widget, 1000, 255, 0, 1, false);
    EXPECT_EQ(fade.direction, -1);
    fade.Start(5000);
    // Time counts from the start tick. Halfway, the change of 127.5 truncates to 127 and 255 - 127
    // leaves 128.
    fade.Update(5500);
    EXPECT_EQ(widget.opacity, 128);
    EXPECT_FALSE(fade.finished);
    fade.Update(6000);
    EXPECT_EQ(widget.opacity, 0);
    EXPECT_TRUE(fade.finished);
}

TEST_F(TweenTest, PauseAndResumeShiftLaterValuesByThePausedTime)
{
    // The fade gains 200 / 4000 = 0.05 per ms, so 1000 ms give 50. The frame tween shows each
    // frame for 900 / 9 = 100 ms.
    CFadeTween fade(&widget, 4000, 0, 200, 1, false);
    CFrameTween frames(&widget, false, 900, 9, FramePasses::Forever(), false, false);
    fade.Start(0);
    frames.Start(0);
    fade.Update(1000);
    EXPECT_EQ(widget.opacity, 50);
    fade.Pause(1000);
    frames.Pause(1000);
    EXPECT_TRUE(fade.paused);
    fade.Resume(1500);
    frames.Resume(1500);
    EXPECT_FALSE(frames.paused);
    fade.Update(2000);
    EXPECT_EQ(widget.opacity, 75); // 1500 ms counted, not 2000
    frames.Update(1750);           // 1250 ms counted: frame 12 mod 9
    EXPECT_EQ(Frame(), 3);
}

TEST_F(TweenTest, WaitingRingLoopsForeverOverTheWholeStrip)
{
    // A frame count of 0 means the tween counts the frames in the picture itself: 603 / 67 = 9. At
    // 1800 ms a pass, each is shown for 200 ms.
    CFrameTween ring(&widget, true, 1800, 0, FramePasses::Forever(), false, false);
    EXPECT_EQ(ring.frameCount, 9);
    ring.Start(100);
    // A new pass begins at the update that finds the old one over, here 2000, not at the exact
    // end, 1900. So 2350 is 350 ms in and shows frame 1, and 9999 is 7999 ms in: 39 frame times,
    // and 39 mod 9 = 3.
    const struct
    {
        DWORD tick;
        int frame;
    } steps[] = {{350, 1}, {1050, 4}, {1899, 8}, {2000, 0}, {2350, 1}, {9999, 3}};
    for (auto& s : steps)
    {
        ring.Update(s.tick);
        EXPECT_EQ(Frame(), s.frame) << s.tick;
        EXPECT_FALSE(ring.finished) << s.tick;
    }
}

TEST_F(TweenTest, AReverseTweenShowsTheLastFrameFirst)
{
    CFrameTween back(&widget, false, 900, 9, FramePasses::Times(1), false, true);
    back.Start(0);
    back.Update(0);
    EXPECT_EQ(Frame(), 8);
    back.Update(100);
    EXPECT_EQ(Frame(), 7);
    // An even count must not skip the middle frame either.
    CFrameTween even(&widget, false, 1000, 8, FramePasses::Forever(), false, true);
    even.Start(0);
    for (int f = 0; f < 8; ++f)
    {
        // Each of the 8 frames lasts 125 ms. The extra 10 ms put each update inside a frame, clear
        // of the boundary.
        even.Update(static_cast<DWORD>(f * 125 + 10));
        EXPECT_EQ(Frame(), 7 - f) << f;
    }
}

TEST_F(TweenTest, FinishWithoutDetachShowsTheEndFrameOfTheDirection)
{
    CFrameTween forward(&widget, false, 900, 9, FramePasses::Times(1), false, false);
    // Finish is called without Start or Update, so the end frame has to come from the count and
    // direction alone.
    forward.Finish();
    EXPECT_EQ(Frame(), 8);
    CFrameTween reverse(&widget, false, 900, 9, FramePasses::Times(1), false, true);
    reverse.Finish();
    EXPECT_EQ(Frame(), 0);
}

TEST_F(TweenTest, AFramelessWidgetDoesNotDivideByZero)
{
    CImageWidget empty(RECT{0, 0, 0, 0}, 0, nullptr, true, false);
    CFrameTween t(&empty, false, 500, 0, FramePasses::Forever(), false, false);
    // With no picture and a requested count of 0, the count is raised to 1, which keeps it usable
    // as a divisor.
    EXPECT_EQ(t.frameCount, 1);
    t.Start(0);
    t.Update(250);
    EXPECT_FALSE(t.finished);
}

// Counts the frames it is told to show.
class FrameCounter : public CImageWidget
{
  public:
    explicit FrameCounter(CGapiSurface* s) : CImageWidget(RECT{0, 0, 67, 67}, 0, s, true, false) {}
    void SetFrame(int n) override
    {
        // The call is counted and then passed on, so the widget still behaves as an ordinary
        // image.
        ++setFrameCalls;
        CImageWidget::SetFrame(n);
    }
    int setFrameCalls = 0;
};

TEST_F(TweenTest, ASingleFrameEndsAfterOnePassWithoutChangingTheFrame)
{
    // The resting rocket: one frame, 150 ms, played once.
    const struct
    {
        bool loopForever;
        int repeats;
        DWORD tick;
        bool finished;
    } cases[] = {
        {false, 1, 0, false},    {false, 1, 149, false}, {false, 1, 150, true},
        {false, 1, 5000, true},  {false, 2, 150, false}, {true, 1, 5000, false},
    };
    for (auto& c : cases)
    {
        // A new widget and tween for each row start the call count at zero and leave no passes
        // from the row before.
        FrameCounter w(strip.get());
        CFrameTween once(&w, false, 150, 1,
                         c.loopForever ? FramePasses::Forever() : FramePasses::Times(c.repeats),
                         false, false);
        once.Start(0);
        once.Update(c.tick);
        EXPECT_EQ(once.finished, c.finished) << c.tick << " loop " << c.loopForever;
        EXPECT_EQ(w.setFrameCalls, 0) << c.tick;
        EXPECT_EQ(w.GetSourceRect().left, 0);
    }
    // Two passes wanted: the second ends 150 ms after the first.
    FrameCounter w(strip.get());
    CFrameTween twice(&w, false, 150, 1, FramePasses::Times(2), false, false);
    twice.Start(0);
    // The update at 150 ends the first pass and starts the second, which therefore runs until 300.
    twice.Update(150);
    EXPECT_FALSE(twice.finished);
    twice.Update(299);
    EXPECT_FALSE(twice.finished);
    twice.Update(300);
    EXPECT_TRUE(twice.finished);
}

TEST_F(TweenTest, ATweenOfNoDurationEndsAfterItsPasses)
{
    // A pass of 0 ms is over at the first update after it began; a ping-pong
    // pass turns at one update and ends at the next.
    const struct
    {
        // Each update ends at most one leg. A plain pass has one leg and a ping-pong pass has two,
        // so 2 ping-pong passes take 4 updates.
        int frames;
        int repeats;
        bool pingPong;
        bool reverse;
        int updates; // the update that ends it
    } cases[] = {
        {9, 1, false, false, 1}, {9, 3, false, false, 3}, {9, 1, false, true, 1},
        {9, 2, true, false, 4},  {1, 1, false, false, 1}, {9, 1, true, true, 2},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames, " << c.repeats << " passes"
                                          << (c.pingPong ? ", ping-pong" : "")
                                          << (c.reverse ? ", reverse" : ""));
        CFrameTween t(&widget, false, 0, c.frames, FramePasses::Times(c.repeats), c.pingPong, c.reverse);
        t.Start(1000);
        int updates = 0;
        // The limit of 50 turns a tween that never ends into a failure instead of a hang. The
        // counter goes up inside the call, so after the loop it equals the number of updates made.
        while (!t.finished && updates < 50)
            t.Update(1000 + 33 * static_cast<DWORD>(updates++));
        EXPECT_TRUE(t.finished);
        EXPECT_EQ(updates, c.updates);
        t.Finish();
        // Turning changes the direction, so the end frame is chosen by the direction the tween
        // finished in, not by the one it was built with.
        EXPECT_EQ(Frame(), t.forward ? c.frames - 1 : 0);
    }
    CFadeTween fade(&widget, 0, 0, 255, 1, false);
    fade.Start(1000);
    // Even an update at the start tick itself ends a fade of 0 ms.
    fade.Update(1000);
    EXPECT_TRUE(fade.finished);
}

// Tweens and widgets attached to a screen, ended by the tween itself.
class Probe : public CImageWidget
{
  public:
    Probe(CGapiSurface* s, bool* gone_) : CImageWidget(RECT{0, 0, 67, 67}, 0, s, true, false), gone(gone_) {}
    // The flag belongs to the test and outlives the widget, so deletion can be seen without
    // touching the freed object.
    ~Probe() override { *gone = true; }
    bool* gone;
};

class ProbeTween : public CFrameTween
{
  public:
    // The true asks the tween to detach its widget at the end; one pass of 900 ms brings that
    // about.
    ProbeTween(CWidget* w, bool* gone_) : CFrameTween(w, true, 900, 9, FramePasses::Times(1), false, false), gone(gone_) {}
    ~ProbeTween() override { *gone = true; }
    bool* gone;
};

TEST_F(TweenTest, DetachAtEndRemovesWidgetAndTweenFromTheScreen)
{
    TestScreen screen;
    bool widgetGone = false, tweenGone = false;
    Probe* w = new Probe(strip.get(), &widgetGone);
    w->Attach(&screen, 0);
    ProbeTween* t = new ProbeTween(w, &tweenGone);
    t->Attach(&screen, 0);
    // The screen's reference is the only one, so detaching the tween brings the count to zero and
    // deletes it.
    EXPECT_EQ(t->refCount, 1);
    ASSERT_EQ(screen.GetTweens().Count(), 1);
    t->Start(0);
    t->Update(450);
    EXPECT_FALSE(tweenGone);
    t->Update(900); // ends: both detach and, held by nothing, delete themselves
    // Both pointers are dangling by now; the checks use only the flags and the screen's lists.
    EXPECT_TRUE(widgetGone);
    EXPECT_TRUE(tweenGone);
    EXPECT_EQ(screen.GetTweens().Count(), 0);
    EXPECT_EQ(screen.GetDrawList().Count(), 0);
}

TEST_F(TweenTest, ASingleFrameWithDetachAtEndRemovesItsWidget)
{
    TestScreen screen;
    bool widgetGone = false;
    Probe* w = new Probe(strip.get(), &widgetGone);
    w->Attach(&screen, 0);
    // A single frame never makes the tween change the picture, so this checks that the end of the
    // pass still detaches the widget.
    CFrameTween* t = new CFrameTween(w, true, 150, 1, FramePasses::Times(1), false, false);
    t->Attach(&screen, 0);
    t->Start(0);
    t->Update(100);
    EXPECT_FALSE(widgetGone);
    t->Update(160);
    EXPECT_TRUE(widgetGone);
    EXPECT_EQ(screen.GetTweens().Count(), 0);
    EXPECT_EQ(screen.GetDrawList().Count(), 0);
}

TEST_F(TweenTest, PingPongFadeRepeats)
{
    // The way up takes 100 ms and the way back is given 200, of which the second half is spent at
    // 0. One round trip therefore lasts 300 ms and two end at 600.
    CFadeTween pulse(&widget, 200, 0, 100, 2, true);
    pulse.Start(0);
    const struct
    {
        DWORD tick;
        int opacity;
    } steps[] = {{50, 50}, {100, 100}, {150, 50}, {200, 0}, {300, 0}, {350, 50}, {400, 100}};
    for (auto& s : steps)
    {
        pulse.Update(s.tick);
        EXPECT_EQ(widget.opacity, s.opacity) << s.tick;
    }
    // Only the round trip that ended at 300 is counted; at 400 the second has just reached its
    // peak.
    EXPECT_EQ(pulse.repeatsDone, 1);
    pulse.Update(600);
    EXPECT_TRUE(pulse.finished);
}

} // namespace

// A frame tween names the tick of its next picture: updated only from that
// tick on, it goes through the same frames, passes and end as one updated
// at every frame.
TEST_F(TweenTest, UpdatedOnlyWhenItSaysSoAFrameTweenShowsWhatAnUpdateEveryFrameShows)
{
    // The rows mix loops, turns and directions with awkward timings: 333 ms over 7 frames does not
    // divide evenly, 50 ms over 9 lets a 33 ms step jump several frames, and a duration of 0 or a
    // single frame has no next picture to wait for.
    const struct
    {
        int duration, frames;
        bool forever, pingPong, reverse;
    } cases[] = {
        {900, 9, true, false, false}, {1800, 9, true, false, false}, {1000, 8, false, false, true},
        {700, 10, false, true, false}, {333, 7, true, true, true},  {50, 9, false, false, false},
        {0, 5, false, false, false},   {600, 1, false, false, false},
    };
    for (const auto& c : cases)
        for (DWORD step : {1u, 33u})
        {
            SCOPED_TRACE(testing::Message() << "duration " << c.duration << ", " << c.frames << " frames, step "
                                            << step);
            const FramePasses passes = c.forever ? FramePasses::Forever() : FramePasses::Times(3);
            // No widget is needed, since the comparison reads the tweens' own state; a frame tween
            // must therefore accept null here.
            CFrameTween every(nullptr, false, c.duration, c.frames, passes, c.pingPong, c.reverse);
            CFrameTween lazy(nullptr, false, c.duration, c.frames, passes, c.pingPong, c.reverse);
            every.Start(1000);
            lazy.Start(1000);
            // Starting at the start tick gives both tweens the same first update.
            DWORD due = 1000;
            int updates = 0;
            // The 4000 ms limit is what ends the rows that loop forever.
            for (DWORD tick = 1000; tick < 1000 + 4000 && !every.finished; tick += step)
            {
                every.Update(tick);
                // The signed difference still orders ticks when the counter wraps: with due at 5
                // and tick at 0xFFFFFFFE it is -7, so not yet due.
                if (static_cast<LONG>(tick - due) >= 0)
                {
                    lazy.Update(tick);
                    ++updates;
                    due = lazy.NextUpdate(tick);
                    // The named tick may be the current one but never an earlier one.
                    ASSERT_TRUE(static_cast<LONG>(due - tick) >= 0);
                }
                ASSERT_EQ(lazy.currentFrame, every.currentFrame) << "at " << tick;
                ASSERT_EQ(lazy.repeatsDone, every.repeatsDone) << "at " << tick;
                ASSERT_EQ(lazy.finished, every.finished) << "at " << tick;
            }
            // With 100 ms a frame, 4000 ticks need about 40 updates. Single frames and zero
            // durations are left out, as they have no frame changes to wait for.
            if (step == 1 && c.frames > 1 && c.duration > 0)
            {
                EXPECT_LT(updates, 1000) << "it would have run every millisecond";
            }
        }
}
