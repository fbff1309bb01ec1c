// The widget base and the image and canvas widgets: placement, hit testing,
// frames, clipping, colour keys, masks, and the reference counts that tie
// widgets to a screen's lists.
#include "UiTestSupport.h"

#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Tells the test when it is deleted.
class ProbeWidget : public CWidget
{
  public:
    // The flag is written from the destructor, so it must outlive the widget; the tests keep it in
    // a local declared before the probe.
    ProbeWidget(int depth_, bool* deleted_)
        : CWidget(RECT{0, 0, 10, 10}, depth_, true, false), deleted(deleted_)
    {
    }
    ~ProbeWidget() override { *deleted = true; }
    bool* deleted;
};

// One SetPosition call and its outcome. h and v say which part of the widget lies on (x, y): 0 the
// left or top edge, 1 the middle, 2 the right or bottom edge. storedH is the code the widget
// should hold afterwards, which differs from h when h is invalid.
struct PositionCase
{
    int x, y, h, v;
    RECT expected;
    int storedH;
};

TEST(WidgetPlacement, SetPositionAlignsOnTheAnchorAndKeepsSize)
{
    // The widget is 76 x 90. Centred on (120, 160) it starts at 120 - 38 = 82 and 160 - 45 = 115;
    // with code 2 it starts at 120 - 76 = 44 and 160 - 90 = 70. The last case shows that bounds
    // may go negative.
    const PositionCase cases[] = {
        {120, 160, 1, 1, {82, 115, 158, 205}, 1},
        {120, 160, 0, 0, {120, 160, 196, 250}, 0},
        {120, 160, 2, 2, {44, 70, 120, 160}, 2},
        {120, 160, 7, -1, {120, 160, 196, 250}, 0}, // invalid codes act as 0
        {-10, 0, 0, 2, {-10, -90, 66, 0}, 0},
    };
    for (const PositionCase& c : cases)
    {
        CWidget w(RECT{0, 0, 76, 90}, 0, true, false);
        w.SetPosition(c.x, c.y, c.h, c.v);
        EXPECT_TRUE(SameRect(w.GetBounds(), c.expected))
            << c.x << "," << c.y << " align " << c.h << "/" << c.v;
        EXPECT_EQ(w.hAlign, c.storedH);
        // The anchor is the given point plus the size, before alignment: the centred case has
        // bounds from 82 but an anchor from 120.
        EXPECT_TRUE(SameRect(w.anchor, RECT{c.x, c.y, c.x + 76, c.y + 90}));
    }
}

TEST(WidgetPlacement, HitTestIsHalfOpenAndNeedsVisibility)
{
    CWidget w(RECT{10, 20, 30, 40}, 0, true, false);
    const struct
    {
        int x, y;
        bool hit;
    } cases[] = {{10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}};
    for (auto& c : cases)
        EXPECT_EQ(w.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // (15, 25) lies well inside the bounds, so only the hidden state can make this miss.
    w.SetVisible(false);
    EXPECT_FALSE(w.HitTest(15, 25));
}

TEST(WidgetPlacement, OpacityOutsideTheRangeIsIgnored)
{
    CWidget w(RECT{0, 0, 1, 1}, 0, true, false);
    // Values outside 0..255 are dropped, not clamped: clamping -1 would leave opacity 0 and
    // blending on.
    w.SetOpacity(256);
    w.SetOpacity(-1);
    EXPECT_FALSE(w.useOpacity);
    EXPECT_EQ(w.opacity, 255);
    // Zero is a valid opacity and must switch blending on; it doesn't mean "not set".
    w.SetOpacity(0);
    EXPECT_TRUE(w.useOpacity);
    EXPECT_EQ(w.opacity, 0);
}

TEST(ImageWidget, SetFrameStepsAlongTheStripAndKeepsTheAnchor)
{
    // The strip holds nine frames of 67 columns, so frame 3 covers 3 * 67 = 201 up to 268.
    // Centring halves 67 to 33, which puts the widget at 120 - 33 = 87 and 100 - 33 = 67, and the
    // frame change must not move it.
    auto strip = MakeColumnStrip(603, 67);
    CImageWidget w(RECT{0, 0, 67, 67}, 0, strip.get(), true, false);
    w.SetPosition(120, 100, 1, 1);
    w.SetFrame(3);
    EXPECT_TRUE(SameRect(w.GetSourceRect(), RECT{201, 0, 268, 67}));
    EXPECT_TRUE(SameRect(w.GetBounds(), RECT{87, 67, 154, 134}));

    auto target = MakeSurface(240, 320, 0x123456);
    w.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 87, 67), Column(201, 0));
    EXPECT_EQ(Pixel(*target, 153, 133), Column(267, 66));
    // Columns 154 and 86 are the first ones outside the widget on either side, so they keep the
    // target's colour.
    EXPECT_EQ(Pixel(*target, 154, 67), 0x123456u);
    EXPECT_EQ(Pixel(*target, 86, 67), 0x123456u);
}

TEST(ImageWidget, ClipsAtBothEdgesWithTheSourceShifted)
{
    auto strip = MakeColumnStrip(100, 20);
    auto target = MakeSurface(240, 320, 0x111111);

    // Only 40 of the 50 columns fit between x = 200 and the target's edge at 240, so the last one
    // drawn is source column 30 + 39 = 69.
    CImageWidget right(RECT{200, 10, 250, 30}, 0, strip.get(), true, false);
    right.SetSourceRect(RECT{30, 0, 80, 20});
    right.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 200, 10), Column(30, 0));
    EXPECT_EQ(Pixel(*target, 239, 29), Column(69, 19));

    // Target x = 0 is 15 columns into the widget, so it shows source column 10 + 15 = 25, and x =
    // 34 shows 10 + 49 = 59.
    CImageWidget left(RECT{-15, 50, 35, 70}, 0, strip.get(), true, false);
    left.SetSourceRect(RECT{10, 0, 60, 20});
    left.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 0, 50), Column(25, 0)); // 15 hidden columns skipped
    EXPECT_EQ(Pixel(*target, 34, 69), Column(59, 19));
    EXPECT_EQ(Pixel(*target, 35, 50), 0x111111u);

    // Entirely outside: nothing drawn, nothing touched.
    auto before = MakeSurface(240, 320, 0x111111);
    // Both rectangles only touch the target: one starts at its width, the other ends at row 0, and
    // edges are half-open.
    CImageWidget away(RECT{240, 0, 290, 20}, 0, strip.get(), true, false);
    away.Draw(before.get());
    CImageWidget above(RECT{0, -20, 50, 0}, 0, strip.get(), true, false);
    above.Draw(before.get());
    for (int x = 0; x < 240; x += 7)
        EXPECT_EQ(Pixel(*before, x, 0), 0x111111u);
}

TEST(ImageWidget, KeyFromPixelIsReadForEachDrawOfASharedSurface)
{
    // Left half red, right half blue; two widgets key out different halves.
    auto pic = MakeSurface(4, 1, 0xFF0000);
    pic->FillRect(nullptr, 0xFF0000, 0, nullptr);
    RECT rightHalf{2, 0, 4, 1};
    pic->FillRect(&rightHalf, 0x0000FF, 0, nullptr);

    CImageWidget keyRed(RECT{0, 0, 4, 1}, 0, pic.get(), true, false);
    keyRed.SetColorKeyFromPixel(0, 0);
    CImageWidget keyBlue(RECT{0, 5, 4, 6}, 0, pic.get(), true, false);
    keyBlue.SetColorKey(0x0000FF);

    auto target = MakeSurface(10, 10, 0x00FF00);
    // Red is drawn again after blue to catch a key left behind on the shared surface: with the
    // blue key still in force, the second red draw would paint (0, 0) red.
    keyRed.Draw(target.get());
    keyBlue.Draw(target.get());
    keyRed.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 0, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(*target, 3, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(*target, 0, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(*target, 3, 5), 0x00FF00u);
    // The widget keeps the marker instead of the colour it found, so the pixel is looked up anew
    // at each draw.
    EXPECT_EQ(keyRed.keyColor, COLORKEY_FROM_PIXEL); // not stored
}

TEST(ImageWidget, AlphaMaskBelowThePictureAndOpacityBlend)
{
    // Two 2x1 frames over their masks: frame 0 white, frame 1 red; mask
    // opaque on the left, transparent on the right.
    auto pic = MakeSurface(4, 2, 0);
    // Row 0 holds the pictures and row 1 the masks. Only the left pixel of each mask is filled
    // white; the right one stays at the surface's black, which is transparent.
    RECT f0{0, 0, 2, 1}, f1{2, 0, 4, 1}, m0{0, 1, 1, 2}, m1{2, 1, 3, 2};
    pic->FillRect(&f0, 0xFFFFFF, 0, nullptr);
    pic->FillRect(&f1, 0xFF0000, 0, nullptr);
    pic->FillRect(&m0, 0xFFFFFF, 0, nullptr);
    pic->FillRect(&m1, 0xFFFFFF, 0, nullptr);

    CImageWidget w(RECT{0, 0, 2, 1}, 0, pic.get(), true, true);
    // The mask rectangle is the source rectangle moved down by its own height, and it has to
    // follow each frame change: frame 1 takes {2, 0, 4, 1} and {2, 1, 4, 2}.
    EXPECT_TRUE(SameRect(w.alphaSourceRect, RECT{0, 1, 2, 2}));
    w.SetFrame(1);
    EXPECT_TRUE(SameRect(w.alphaSourceRect, RECT{2, 1, 4, 2}));
    auto target = MakeSurface(4, 4, 0x0000FF);
    w.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(*target, 1, 0), 0x0000FFu);

    CImageWidget faded(RECT{0, 2, 2, 3}, 0, pic.get(), true, false);
    // At 128 of 255, white over blue gives red and green near 128, with a tolerance of 2 for
    // rounding. Blue is 255 on both sides, so it must come out exact.
    faded.SetOpacity(128);
    faded.Draw(target.get());
    DWORD p = Pixel(*target, 0, 2); // white over blue at about half
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2);
    EXPECT_EQ(p & 0xFF, 0xFFu);
}

TEST(CanvasWidget, SourceIsCutToTheCanvasAndResizeShowsAll)
{
    CCanvasWidget c(RECT{10, 10, 30, 20}, 0, true);
    ASSERT_EQ(c.GetSurface()->GetWidth(), 20u);
    // The request is larger than the 20 x 10 canvas and is cut to it, while the place on screen
    // stays as it was.
    c.SetSourceRect(RECT{0, 0, 50, 50});
    EXPECT_TRUE(SameRect(c.GetSourceRect(), RECT{0, 0, 20, 10}));
    EXPECT_TRUE(SameRect(c.GetBounds(), RECT{10, 10, 30, 20}));
    // The top left corner stays at (10, 10), so the bounds end at 10 + 40 = 50 and 10 + 5 = 15.
    // The source grows along, or column 49 below would stay black.
    c.Resize(40, 5);
    EXPECT_EQ(c.GetSurface()->GetWidth(), 40u);
    EXPECT_TRUE(SameRect(c.GetBounds(), RECT{10, 10, 50, 15}));

    Fill(*c.GetSurface(), 0xABCDEF);
    auto target = MakeSurface(60, 20, 0);
    c.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 10, 10), 0xABCDEFu);
    EXPECT_EQ(Pixel(*target, 49, 14), 0xABCDEFu);
    EXPECT_EQ(Pixel(*target, 50, 14), 0u);
}

// Both lists put a newcomer before its equals, but the draw list runs from low depth to high and
// the hit list from high to low. Among equals the oldest is therefore drawn last, on top, while
// the newest is asked first for hits; neither list is the other reversed.
TEST(WidgetLists, EqualDepthsDrawNewestUnderneathAndHitItFirst)
{
    TestScreen screen;
    CWidget* a = new CWidget(RECT{0, 0, 10, 10}, 5, true, false);
    CWidget* b = new CWidget(RECT{0, 0, 10, 10}, 5, true, false);
    CWidget* low = new CWidget(RECT{0, 0, 10, 10}, 1, true, false);
    CWidget* c = new CWidget(RECT{0, 0, 10, 10}, 5, true, false);
    a->Attach(&screen, 1);
    b->Attach(&screen, 2);
    low->Attach(&screen, 3);
    c->Attach(&screen, 4);

    const CGrowArray<CWidget*>& draw = screen.GetDrawList();
    // An assertion that ends the test, as the indexing below needs all four entries.
    ASSERT_EQ(draw.Count(), 4);
    EXPECT_EQ(draw[0], low);
    EXPECT_EQ(draw[1], c);
    EXPECT_EQ(draw[2], b);
    EXPECT_EQ(draw[3], a);
    const CGrowArray<CWidget*>& hit = screen.GetHitList();
    ASSERT_EQ(hit.Count(), 4);
    EXPECT_EQ(hit[0], c);
    EXPECT_EQ(hit[1], b);
    EXPECT_EQ(hit[2], a);
    EXPECT_EQ(hit[3], low);
    // One reference for each list that holds the widget.
    EXPECT_EQ(a->refCount, 2);
    screen.Leave();
}

TEST(WidgetLists, IdZeroIsDrawnButNotHitAndDetachDeletes)
{
    TestScreen screen;
    bool deleted = false;
    ProbeWidget* w = new ProbeWidget(3, &deleted);
    w->Attach(&screen, 0);
    EXPECT_EQ(screen.GetDrawList().Count(), 1);
    EXPECT_EQ(screen.GetHitList().Count(), 0);
    EXPECT_EQ(w->refCount, 1);
    EXPECT_EQ(w->GetScreen(), &screen);
    // The draw list held the only reference, so this deletes the widget and w must not be used
    // afterwards.
    w->Detach();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(screen.GetDrawList().Count(), 0);

    bool deleted2 = false;
    ProbeWidget* clickable = new ProbeWidget(3, &deleted2);
    // A nonzero id puts the widget in both lists, so Detach has to drop two references before the
    // widget goes.
    clickable->Attach(&screen, 7);
    EXPECT_EQ(clickable->GetId(), 7);
    EXPECT_EQ(clickable->refCount, 2);
    clickable->Detach();
    EXPECT_TRUE(deleted2);
    EXPECT_EQ(screen.GetHitList().Count(), 0);

    // A null screen and a detached widget change nothing.
    bool deleted3 = false;
    // Without a screen no list takes a reference: the count stays 0, Detach deletes nothing, and
    // the test still owns the widget and must delete it itself.
    ProbeWidget* loose = new ProbeWidget(1, &deleted3);
    loose->Attach(nullptr, 5);
    loose->Detach();
    EXPECT_FALSE(deleted3);
    EXPECT_EQ(loose->refCount, 0);
    delete loose;
}

} // namespace
