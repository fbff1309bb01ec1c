// The rotatable image widget: boxes of turned and scaled pictures, renders
// into its own surfaces, and the colour key it resolves from them.
#include "UiTestSupport.h"

#include "ui/RotatableImageWidget.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{

const DWORD kBack = 0x0000FF;

RECT Bounds(CWidget& w) { return w.GetBounds(); }
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

TEST(RotatedBox, MultiplesOfNinetyExchangeOrKeepTheSides)
{
    const struct
    {
        int angle, w, h;
    } cases[] = {{90, 34, 19}, {180, 19, 34}, {270, 34, 19}, {-90, 34, 19}, {360, 19, 34}};
    for (auto& c : cases)
    {
        for (RECT r : {RECT{0, 0, 19, 34}, RECT{38, 0, 57, 34}, RECT{91, 143, 110, 177}})
        {
            RECT box = CRotatableImageWidget::RotatedBox(r, c.angle);
            EXPECT_EQ(W(box), c.w) << c.angle << " at " << r.left << "," << r.top;
            EXPECT_EQ(H(box), c.h) << c.angle << " at " << r.left << "," << r.top;
        }
    }
    RECT diag = CRotatableImageWidget::RotatedBox(RECT{0, 0, 10, 10}, 45);
    EXPECT_EQ(W(diag), 14); // 10 * sqrt 2, corners truncated toward zero
}

class RotatableTest : public ::testing::Test
{
  protected:
    // Two 19x34 frames: frame 0 red with a green top-left pixel, frame 1 yellow.
    std::unique_ptr<CGapiSurface> rocket = [] {
        auto s = MakeSurface(38, 34, 0xFF0000);
        RECT f1{19, 0, 38, 34};
        s->FillRect(&f1, 0xFFFF00, 0, nullptr);
        s->GetBuffer()[0] = 0x00FF00;
        return s;
    }();
    std::unique_ptr<CGapiSurface> target = MakeSurface(240, 320, kBack);
};

TEST_F(RotatableTest, TurningToNinetyKeepsTheAnchorAndBackRestoresTheBox)
{
    CRotatableImageWidget w(RECT{0, 0, 19, 34}, 0, rocket.get(), true, false);
    w.SetPosition(100, 100, 1, 1);
    RECT plain = Bounds(w);
    EXPECT_EQ(plain.left, 91);
    EXPECT_EQ(plain.top, 83);
    w.SetTransform(90, 100);
    RECT turned = Bounds(w);
    EXPECT_EQ(turned.left, 83);
    EXPECT_EQ(turned.top, 91);
    EXPECT_EQ(W(turned), 34);
    EXPECT_EQ(H(turned), 19);
    EXPECT_EQ(w.colorSurface->GetWidth(), 34u);

    w.Draw(target.get());
    // Clockwise: the top-left pixel of the picture lands at the top right.
    EXPECT_EQ(Pixel(*target, 116, 91), 0x00FF00u);
    EXPECT_EQ(Pixel(*target, 83, 91), 0xFF0000u);
    EXPECT_EQ(Pixel(*target, 100, 109), 0xFF0000u);
    EXPECT_EQ(Pixel(*target, 100, 110), kBack);
    EXPECT_EQ(Pixel(*target, 117, 100), kBack);

    w.SetTransform(0, 100);
    EXPECT_EQ(Bounds(w).left, plain.left);
    EXPECT_EQ(Bounds(w).top, plain.top);
    EXPECT_EQ(W(Bounds(w)), 19);
    EXPECT_EQ(H(Bounds(w)), 34);
}

TEST_F(RotatableTest, SetFrameOnATurnedWidgetRendersTheNewFrameAtTheSameAngle)
{
    CRotatableImageWidget w(RECT{0, 0, 19, 34}, 0, rocket.get(), true, false);
    w.SetPosition(50, 50, 1, 1);
    w.SetTransform(90, 100);
    w.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 50, 50), 0xFF0000u);
    w.SetFrame(1);
    EXPECT_TRUE(w.angleChanged);
    w.Draw(target.get());
    EXPECT_FALSE(w.angleChanged);
    EXPECT_EQ(Pixel(*target, 50, 50), 0xFFFF00u);
    EXPECT_EQ(Pixel(*target, 66, 41), 0xFFFF00u); // no trace of frame 0's green
    EXPECT_EQ(W(Bounds(w)), 34);
}

TEST_F(RotatableTest, HalfScaleAtAngleZeroDrawsSmallInTheMiddleOfTheFullBox)
{
    // 67x67 magenta background with a white 33x33 middle; keyed from pixel (0, 0).
    auto ring = MakeSurface(67, 67, 0xFF00FF);
    RECT mid{17, 17, 50, 50};
    ring->FillRect(&mid, 0xFFFFFF, 0, nullptr);
    ring->SetColorKey(0xFF00FF);

    CRotatableImageWidget w(RECT{0, 0, 67, 67}, 0, ring.get(), true, false);
    w.SetColorKeyFromPixel(0, 0);
    w.SetPosition(120, 160, 1, 1);
    w.SetTransform(0, 50);
    RECT b = Bounds(w);
    EXPECT_EQ(W(b), 67);
    EXPECT_EQ(H(b), 67);
    EXPECT_EQ(b.left, 87);
    w.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 120, 160), 0xFFFFFFu);
    EXPECT_EQ(Pixel(*target, 120 + 12, 160), kBack); // outside the half-size middle
    EXPECT_EQ(Pixel(*target, 88, 128), kBack);       // margin: transparent
    EXPECT_EQ(w.keyColor, 0u); // resolved from the rendered picture, and kept
    w.Draw(target.get());
    EXPECT_EQ(w.keyColor, 0u);
}

TEST_F(RotatableTest, TheMaskIsTurnedWithThePicture)
{
    // 10x4 picture over its mask: the left half of the mask is opaque.
    auto pic = MakeSurface(10, 8, 0x00FF00);
    RECT maskOpaque{0, 4, 5, 8}, maskClear{5, 4, 10, 8};
    pic->FillRect(&maskOpaque, 0xFFFFFF, 0, nullptr);
    pic->FillRect(&maskClear, 0x000000, 0, nullptr);
    CRotatableImageWidget w(RECT{0, 0, 10, 4}, 0, pic.get(), true, true);
    EXPECT_EQ(w.GetAlphaRect().top, 4);
    w.SetPosition(20, 20, 0, 0);
    w.SetTransform(90, 100); // box 4 x 10 with the opaque half on top
    w.Draw(target.get());
    RECT b = Bounds(w);
    ASSERT_EQ(W(b), 4);
    EXPECT_EQ(Pixel(*target, b.left + 1, b.top + 1), 0x00FF00u);
    EXPECT_EQ(Pixel(*target, b.left + 1, b.bottom - 2), kBack);
}

} // namespace
