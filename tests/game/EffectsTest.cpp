/*
 * Drives the game's timed effects by hand: the tests build a sprite or image on a bare test
 * screen, pass chosen ticks to Update and read back position, frame and finished flag, so no real
 * time has to pass. A fly tween places a sprite by its centre, a slide tween places a widget by
 * its top-left anchor, and a sprite's own frame animation can end by taking its picture off the
 * screen. Movement tweens are attached, then started, then updated, and are detached while the
 * object they move still exists.
 */
#include "game/AnimatedSprite.h"
#include "game/FlyTween.h"
#include "game/SlideTween.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FrameTween.h"
#include "ui/ImageWidget.h"
#include "ui/RotatableImageWidget.h"

#include <gtest/gtest.h>

namespace
{
// Half the height is rounded down, so a 47-pixel picture centred on 105 has its top at 82.
int CentreY(CWidget* w)
{
    RECT b = w->GetBounds();
    return b.top + (b.bottom - b.top) / 2;
}
int CentreX(CWidget* w)
{
    RECT b = w->GetBounds();
    return b.left + (b.right - b.left) / 2;
}
}  // namespace

TEST(FlyTween, AnArrivingRocketIsHalfWayAt175AndArrivesAt350)
{
    uitest::TestScreen screen;
    auto strip = uitest::MakeSurface(76, 68, 0x808080);
    for (int r : {0, 3, 7})
    {
        // The flight is 300 pixels long in every row; after 175 of 350 ms the centre has moved
        // 150, in row 0 from 356 to 206.
        int x = 25 + 26 * 2, y0 = 356 + 26 * r, y1 = 56 + 26 * r;
        // The first corner is where the centre goes; the rectangle gives the size, 19 by 34.
        CAnimatedSprite sprite(&screen, x, y0, x + 19, y0 + 34, strip.get(), 350, 4, false, false);
        CFlyTween* fly = new CFlyTween(&screen, &sprite, x, y0, x, y1, 350, FLY_Y_FALLS);
        fly->Attach(&screen, 0);
        fly->Start(5000);
        fly->Update(5175);
        EXPECT_EQ(CentreY(sprite.Picture()), 206 + 26 * r);
        EXPECT_EQ(CentreX(sprite.Picture()), x);
        // One millisecond early, 300 * 349 / 350 is just over 299, so the centre must still be
        // short of y1.
        fly->Update(5349);
        EXPECT_FALSE(fly->finished);
        EXPECT_GT(CentreY(sprite.Picture()), y1);
        // Moves off the first frame, or the check for a reset on arrival would prove nothing.
        sprite.Picture()->SetFrame(3);
        fly->Update(5350);
        EXPECT_TRUE(fly->finished);
        EXPECT_EQ(CentreY(sprite.Picture()), y1);
        EXPECT_EQ(sprite.Picture()->GetSourceRect().left, 0) << "back to its first frame";
        fly->Detach();
    }
}

TEST(FlyTween, EachModeEndsOnTheCoordinateThatMoves)
{
    uitest::TestScreen screen;
    auto strip = uitest::MakeSurface(76, 68, 0x808080);
    struct Case
    {
        // Each flight starts at (100, 100) and changes one coordinate.
        int mode, x1, y1;
    } cases[] = {{FLY_Y_FALLS, 100, -40}, {FLY_X_RISES, 380, 100}, {FLY_Y_RISES, 100, 360}, {FLY_X_FALLS, -40, 100}};
    for (const auto& k : cases)
    {
        CAnimatedSprite sprite(&screen, 100, 100, 119, 134, strip.get(), 150, 4, true, true);
        CFlyTween* fly = new CFlyTween(&screen, &sprite, 100, 100, k.x1, k.y1, 200, k.mode);
        fly->Attach(&screen, 0);
        fly->Start(0);
        fly->Update(100);
        EXPECT_FALSE(fly->finished) << k.mode;
        // Gives 240 for x1 = 380 and 30 for -40; in the Y modes x has to stay at 100.
        EXPECT_EQ(CentreX(sprite.Picture()), 100 + (k.x1 - 100) / 2) << k.mode;
        fly->Update(200);
        EXPECT_TRUE(fly->finished) << k.mode;
        EXPECT_EQ(CentreX(sprite.Picture()), k.x1) << k.mode;
        EXPECT_EQ(CentreY(sprite.Picture()), k.y1) << k.mode;
        fly->Detach();
    }
}

TEST(SlideTween, ThePanelsSlideIntoPlace)
{
    uitest::TestScreen screen;
    auto panel = uitest::MakeSurface(166, 45, 0x404040);
    struct Case
    {
        // The distance is cut to whole pixels before it is applied: 95 / 2 gives 47 and 250 - 47 =
        // 203, while 85 / 2 gives 42 and -10 + 42 = 32.
        int x0, x1, mode, halfway;
    } cases[] = {{250, 155, SLIDE_X_FALLS, 203}, {-10, 75, SLIDE_X_RISES, 32}};
    for (const auto& k : cases)
    {
        CImageWidget* w = new CImageWidget(RECT{0, 0, 166, 45}, 10, panel.get(), true, false);
        w->Attach(&screen, 0);
        CSlideTween* slide = new CSlideTween(&screen, w, k.x0, 298, k.x1, 298, 350, k.mode);
        slide->Attach(&screen, 0);
        slide->Start(100);
        slide->Update(275);
        EXPECT_EQ(w->anchor.left, k.halfway);
        EXPECT_FALSE(slide->finished);
        // This is 360 ms after the start, 10 too many, and the panel must not overshoot.
        slide->Update(460);
        EXPECT_TRUE(slide->finished);
        EXPECT_EQ(w->anchor.left, k.x1);
        EXPECT_EQ(w->anchor.top, 298);
        // The slide goes first because it was given a pointer to the widget.
        slide->Detach();
        w->Detach();
    }
}

TEST(AnimatedSprite, IsCentredAttachedAndLeavesTheScreenWithItsPicture)
{
    uitest::TestScreen screen;
    auto strip = uitest::MakeSurface(600, 94, 0x808080);  // 12 frames of 50 x 47 and their masks
    {
        CAnimatedSprite explosion(&screen, 77, 105, 127, 152, strip.get(), 350, 12, false, true);
        ASSERT_NE(explosion.Picture(), nullptr);
        EXPECT_EQ(explosion.Picture()->GetDepth(), 20);
        EXPECT_EQ(CentreX(explosion.Picture()), 77);
        EXPECT_EQ(CentreY(explosion.Picture()), 105);
        EXPECT_EQ(screen.GetDrawList().Count(), 1);
        EXPECT_EQ(screen.GetTweens().Count(), 1);
        // The end of its single pass takes the picture off the screen; the
        // sprite still knows it is gone.
        CFrameTween* animation = explosion.Animation();
        DWORD start = animation->startTick;
        // Updates fall at 330 and 363 ms, so the limit of 400 leaves room for one past the 350 ms
        // pass.
        for (DWORD t = start; t <= start + 400 && explosion.IsShown(); t += 33)
            animation->Update(t);
        EXPECT_FALSE(explosion.IsShown());
        EXPECT_EQ(screen.GetDrawList().Count(), 0);
    }
    EXPECT_EQ(screen.GetTweens().Count(), 0);
    {
        CAnimatedSprite ring(&screen, 50, 60, 91, 74, strip.get(), 550, 11, true, false);
        EXPECT_EQ(screen.GetDrawList().Count(), 1);
        ring.SetCentre(120, 130);
        EXPECT_EQ(CentreX(ring.Picture()), 120);
        // A frame other than the first, so that ResetFrame has something to undo.
        ring.Picture()->SetFrame(4);
        ring.ResetFrame();
        EXPECT_EQ(ring.Picture()->GetSourceRect().left, 0);
    }
    EXPECT_EQ(screen.GetDrawList().Count(), 0) << "a deleted sprite takes its picture along";
    EXPECT_EQ(screen.GetTweens().Count(), 0);
}

TEST(AnimatedSprite, WithOneFrameShowsThatFrameAndStays)
{
    uitest::TestScreen screen;
    auto strip = uitest::MakeSurface(76, 68, 0x808080);
    CAnimatedSprite rocket(&screen, 51, 82, 70, 116, strip.get(), 150, 1, false, false);
    CFrameTween* animation = rocket.Animation();
    DWORD start = animation->startTick;
    // Eleven updates reach 330 ms, more than twice the 150 ms duration.
    for (DWORD t = start; t <= start + 330; t += 33)
        animation->Update(t);
    EXPECT_TRUE(rocket.IsShown());
    EXPECT_EQ(rocket.Picture()->GetSourceRect().left, 0);
    EXPECT_EQ(rocket.Picture()->GetSourceRect().right, 19);
}
