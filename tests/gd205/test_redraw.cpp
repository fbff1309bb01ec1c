// The back buffer redraws only what changed between frames: every frame must
// come out exactly as the same drawing done straight into a plain surface.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gd205/FrameRecorder.h"
#include "gd205/gd205.h"

namespace
{

// Depends on nothing but seed, x and y, so two surfaces of the same size painted with the same
// seed are identical. It writes through GetBuffer(), past the drawing calls.
void Pattern(CGapiSurface& s, DWORD seed)
{
    DWORD* px = s.GetBuffer();
    for (DWORD y = 0; y < s.GetHeight(); ++y)
        for (DWORD x = 0; x < s.GetWidth(); ++x)
            px[y * s.GetPitch() + x] = (seed * 0x10101u + x * 7 + y * 0x300 + (x ^ y) * 0x10000) & 0xFFFFFF;
}

// The pictures the scenes draw, one set for the back buffer and one for the
// plain surface, made alike.
struct Pictures
{
    CGapiSurface background, sprite, mask, canvas;

    Pictures()
    {
        background.CreateSurface(GDSURFACE_EMPTY, 240, 320);
        Pattern(background, 1);
        sprite.CreateSurface(GDSURFACE_EMPTY, 20, 20);
        Pattern(sprite, 9);
        // A 10 x 10 hole of key colour in the middle, columns and rows 5 to 14. Keyed blits must
        // let whatever lies beneath show through it.
        RECT hole{5, 5, 15, 15};
        sprite.FillRect(&hole, 0xFF00FF, 0, nullptr);
        sprite.SetColorKey(0xFF00FF);
        mask.CreateSurface(GDSURFACE_EMPTY, 20, 20);
        DWORD* m = mask.GetBuffer();
        // A grey ramp from 0 in the left column to 19 * 13 = 247 in the right one. Staying below
        // 256 keeps the multiplication from carrying into the next channel.
        for (DWORD y = 0; y < 20; ++y)
            for (DWORD x = 0; x < 20; ++x)
                m[y * mask.GetPitch() + x] = (x * 13) * 0x010101u;
        canvas.CreateSurface(GDSURFACE_EMPTY, 30, 10);
        canvas.FillRect(nullptr, 0x336699, 0, nullptr);
    }
};

using Scene = std::function<void(CGapiSurface& target, Pictures& p, int frame)>;

// Covers the whole target without blending, so a scene that starts with it owes nothing to the
// frame before.
void Background(CGapiSurface& t, Pictures& p)
{
    t.BltFast(0, 0, &p.background, nullptr, 0, nullptr);
}

void Sprite(CGapiSurface& t, Pictures& p, LONG x, LONG y)
{
    t.BltFast(x, y, &p.sprite, nullptr, GDBLTFAST_KEYSRC, nullptr);
}

// A scene is run twice per frame, once on the back buffer and once on the plain surface, so it
// must depend only on its own Pictures and the frame number.
struct Case
{
    const char* name;
    Scene scene;
    // What most frames after the first should be: 'p' partly redrawn,
    // 'u' unchanged, 'w' whole, 'i' drawn at once.
    char expect;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class Redraw : public ::testing::TestWithParam<Case>
{
};

std::vector<Case> Cases()
{
    return {
        {"a still picture is not drawn again",
         [](CGapiSurface& t, Pictures& p, int) {
             // Nothing here uses the frame number, so from the second frame on the calls and their
             // pictures are the same and the result can be kept.
             Background(t, p);
             Sprite(t, p, 50, 60);
             GDFILLRECTFX half{128};
             RECT band{0, 100, 240, 120};
             t.FillRect(&band, 0x102030, GDFILLRECT_OPACITY, &half);
         },
         'u'},
        {"a sprite moving over blended layers",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             GDALPHABLTFASTFX fx{200};
             t.AlphaBltFast(100, 100, &p.sprite, nullptr, &p.mask, nullptr, GDALPHABLTFAST_OPACITY, &fx);
             // Moves 7 right and 3 down per frame, beneath the translucent band drawn last. Both
             // the place it left and the place it reached must be rebuilt from all layers in
             // order, or the band would be blended twice.
             Sprite(t, p, 10 + f * 7, 90 + f * 3);
             GDFILLRECTFX third{85};
             RECT band{0, 95, 240, 130};
             t.FillRect(&band, 0x804020, GDFILLRECT_OPACITY, &third);
         },
         'p'},
        {"sprites leaving the picture and coming back",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             // x runs from -15, with five columns visible, to 265, past the right edge, at frame
             // 7. y is 300, 310, 320 in turn, so at frames 2 and 5 the sprite lies wholly below
             // the picture and only its old place changes.
             Sprite(t, p, -15 + f * 40, 300 + (f % 3) * 10);
         },
         'p'},
        {"a canvas changing between frames",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             // The blit that follows has the same arguments in each frame; only the canvas's
             // pixels differ. Comparing calls alone would miss the change.
             p.canvas.FillRect(nullptr, 0x336699 + DWORD(f), 0, nullptr);
             t.BltFast(40, 40, &p.canvas, nullptr, 0, nullptr);
         },
         'p'},
        {"a canvas changed after it was drawn in the same frame",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             t.BltFast(40, 40, &p.canvas, nullptr, 0, nullptr);
             // The first blit must keep the colour the canvas had when it was drawn. In frame 1
             // that is 0x990000, left over from frame 0, while the second blit shows 0x990001.
             p.canvas.FillRect(nullptr, 0x990000 + DWORD(f), 0, nullptr);
             t.BltFast(40, 60, &p.canvas, nullptr, 0, nullptr);
         },
         'i'},
        {"a picture destroyed after it was drawn",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             // This surface is gone when the scene returns, which is before Flip, so its pixels
             // can't be fetched later.
             auto gone = std::make_unique<CGapiSurface>();
             gone->CreateSurface(GDSURFACE_EMPTY, 16, 16);
             Pattern(*gone, DWORD(f));
             t.BltFast(70, 70, gone.get(), nullptr, 0, nullptr);
         },
         'i'},
        {"the picture builds on the last one",
         [](CGapiSurface& t, Pictures&, int f) {
             GDFILLRECTFX fx{40};
             // There is no background here: each frame blends more white over the previous result,
             // so the old pixels are input and can't be rebuilt from this frame's calls alone. The
             // left edge also moves by one each time.
             RECT box{10 + f, 10, 200, 200};
             t.FillRect(&box, 0xFFFFFF, GDFILLRECT_OPACITY, &fx);
         },
         'w'},
        {"the back buffer read in the middle of a frame",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             Sprite(t, p, 30 + f, 30);
             // The read must see the background and sprite just drawn. It hits the sprite's pixel
             // (5, 5), the first one of the hole, so the value expected is the background's. The
             // dot then carries that value into the picture, where a stale read would show.
             const DWORD seen = t.GetPixel(35 + f, 35) & 0xFFFFFF;
             RECT dot{0, 0, 4, 4};
             t.FillRect(&dot, seen, 0, nullptr);
         },
         'i'},
        {"a layer that comes and goes in the middle",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             Sprite(t, p, 10, 10);
             // The extra sprite appears in frames 1, 4 and 7, so the list of calls changes length
             // in the middle. Frames 1, 2, 4, 5 and 7 differ from the one before; 3 and 6 do not,
             // which leaves five partial redraws.
             if (f % 3 == 1)
                 Sprite(t, p, 100, 150);
             Sprite(t, p, 200, 280);
             t.DrawTextW(5, 300, u"x", nullptr, 0); // refused: no font, nothing drawn
         },
         'p'},
        {"a key colour changed between frames",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             // On odd frames the hole is transparent. On even frames the key is the colour of the
             // corner pixel, so the magenta hole is drawn. Pixels and position stay the same; the
             // key alone makes the difference.
             p.sprite.SetColorKey(f % 2 ? 0xFF00FF : p.sprite.GetPixel(0, 0));
             Sprite(t, p, 60, 60);
         },
         'p'},
        {"a turned picture and a line drawn at once",
         [](CGapiSurface& t, Pictures& p, int f) {
             Background(t, p);
             GDBLTFX fx{f * 1000, 100, {0, 0}};
             RECT where{60, 60, 100, 100};
             t.Blt(&where, &p.sprite, nullptr, GDBLT_ROTATE | GDBLT_KEYSRC, &fx);
             t.DrawLine(0, 0, 239, 100 + f, 0xFFFFFF);
         },
         'i'},
    };
}

// Runs each scene on the back buffer and on a plain surface and compares all pixels after each of
// eight frames. It then checks the reported rectangles and, by the counters, that the expected
// shortcut was really taken; equal pixels alone would not show that.
TEST_P(Redraw, EveryFrameEqualsDrawingItWhole)
{
    gd205::FrameRecorder::SetCheck(false); // the comparison here is the check
    const Case& c = GetParam();
    CGapiDisplay display;
    ASSERT_EQ(display.OpenDisplay(2, nullptr, 240, 320, 240, 320, 0, 100), GD_OK);
    CGapiSurface back, plain;
    ASSERT_EQ(display.GetBackBuffer(&back), GD_OK);
    ASSERT_EQ(plain.CreateSurface(GDSURFACE_EMPTY, 240, 320), GD_OK);
    // Two sets, because some scenes change their pictures. With one set, the second run would
    // start from what the first left behind, such as a canvas already refilled.
    Pictures forBack, forPlain;
    // A new back buffer is black, so zeros stand for the picture before frame 0.
    std::vector<DWORD> before(240 * 320, 0);
    int expected = 0;
    for (int frame = 0; frame < 8; ++frame)
    {
        SCOPED_TRACE(frame);
        const auto countsBefore = display.GetRedrawCounts();
        c.scene(back, forBack, frame);
        display.Flip(); // no window: the frame is finished, but shown nowhere
        c.scene(plain, forPlain, frame);
        const DWORD* got = std::as_const(back).GetBuffer(); // reading only: the next frame may compare
        const DWORD* want = std::as_const(plain).GetBuffer();
        // Indexes both buffers without their pitch, so this relies on rows of 240 pixels following
        // each other with no padding.
        for (int i = 0; i < 240 * 320; ++i)
            ASSERT_EQ(got[i], want[i]) << "pixel (" << i % 240 << ", " << i / 240 << ")";

        // The rectangles reported cover every pixel that changed.
        std::vector<RECT> rects;
        // A false result means there are no rectangles to check for this frame, as after a whole
        // redraw.
        if (display.GetLastChanges(&rects))
            for (int i = 0; i < 240 * 320; ++i)
            {
                if (got[i] == before[i])
                    continue;
                const LONG x = i % 240, y = i / 240;
                bool inside = false;
                // Right and bottom are exclusive, as usual for a RECT.
                for (const RECT& r : rects)
                    inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                // Checked in one direction only: rectangles may cover pixels that stayed the same,
                // but must not miss one that changed.
                ASSERT_TRUE(inside) << "changed pixel (" << x << ", " << y << ") outside the rectangles";
            }
        before.assign(got, got + 240 * 320);

        const auto after = display.GetRedrawCounts();
        // The counters only tell how a frame was made by their growth across it. If none of the
        // three grew, the frame was drawn at once.
        const char kind = after.partial > countsBefore.partial       ? 'p'
                          : after.unchanged > countsBefore.unchanged ? 'u'
                          : after.whole > countsBefore.whole         ? 'w'
                                                                     : 'i';
        // Frame 0 has nothing to be compared with, so seven frames can count.
        if (frame > 0 && kind == c.expect)
            ++expected;
    }
    // Not every frame need be of the kind (a layer that comes and goes leaves
    // some frames equal to the one before), but most must be.
    EXPECT_GE(expected, 4) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, Redraw, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaces become underscores. Two case names must still differ after
                             // that. The cast matters because isalnum is undefined for negative
                             // char values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(RedrawOutside, PixelsWrittenDirectlyBetweenFramesMakeTheNextFrameWhole)
{
    CGapiDisplay display;
    ASSERT_EQ(display.OpenDisplay(2, nullptr, 240, 320, 240, 320, 0, 100), GD_OK);
    CGapiSurface back;
    ASSERT_EQ(display.GetBackBuffer(&back), GD_OK);
    Pictures p;
    // Three equal frames first, so that without the write below the fourth would count as
    // unchanged.
    for (int frame = 0; frame < 3; ++frame)
    {
        Background(back, p);
        display.Flip();
    }
    // The non-const GetBuffer() gives access the drawing calls know nothing about. If the next
    // frame were still compared with the last one, it would be taken as unchanged and this pixel
    // would stay 0x123456.
    back.GetBuffer()[0] = 0x123456; // a tool drawing straight into the pixels
    Background(back, p);
    display.Flip();
    EXPECT_EQ(back.GetPixel(0, 0), p.background.GetPixel(0, 0));
    EXPECT_FALSE(display.GetLastChanges(nullptr));
}

TEST(RedrawOutside, DrawingAfterTheDisplayClosedGoesStraightIn)
{
    // Declared outside the inner block so that the surface outlives the display it came from.
    CGapiSurface back;
    Pictures p;
    {
        CGapiDisplay display;
        ASSERT_EQ(display.OpenDisplay(2, nullptr, 240, 320, 240, 320, 0, 100), GD_OK);
        ASSERT_EQ(display.GetBackBuffer(&back), GD_OK);
        Background(back, p);
        Sprite(back, p, 0, 0); // pending when the display closes
    }
    // Closing must finish the pending calls. The sprite's corner, 0x090909, differs from the
    // background's 0x010101 and lies outside the hole, so this tells whether both calls arrived in
    // order.
    EXPECT_EQ(back.GetPixel(0, 0), p.sprite.GetPixel(0, 0));
    back.FillRect(nullptr, 0x445566, 0, nullptr);
    EXPECT_EQ(back.GetPixel(100, 100), 0x445566u);
}

} // namespace
