// Blt: exact quarter turns, smooth scaling, stretching, keys.
#include <gtest/gtest.h>

#include "Fixtures.h"

using fixtures::Solid;
using fixtures::Tag;
using fixtures::Tagged;

namespace
{

constexpr DWORD kBack = 0xEEEEEE;

// Turns a w x h picture into its own box as a rotatable image does: the box
// of the turned size, the centre ((bw + 1) / 2, (bh + 1) / 2) of the box.
std::unique_ptr<CGapiSurface> Turn(CGapiSurface& src, LONG hundredths, DWORD extraFlags = 0)
{
    const bool sideways = ((hundredths / 9000) % 2) != 0;
    const LONG bw = sideways ? LONG(src.GetHeight()) : LONG(src.GetWidth());
    const LONG bh = sideways ? LONG(src.GetWidth()) : LONG(src.GetHeight());
    auto box = Solid(DWORD(bw), DWORD(bh), kBack);
    const GDBLTFX fx{hundredths, 100, POINT{(bw + 1) / 2, (bh + 1) / 2}};
    EXPECT_EQ(box->Blt(nullptr, &src, nullptr, GDBLT_ROTATE | GDBLT_CENTER | extraFlags, &fx), GD_OK);
    return box;
}

} // namespace

TEST(GdRotation, QuarterTurnsOfA19By34PictureAreExact)
{
    auto src = Tagged(19, 34);
    struct Case
    {
        LONG angle;
        DWORD w, h;
        // Source pixel shown at (u, v) of the turned picture (clockwise turns).
        POINT (*from)(int u, int v);
    } cases[] = {
        {9000, 34, 19, [](int u, int v) { return POINT{v, 33 - u}; }},
        {18000, 19, 34, [](int u, int v) { return POINT{18 - u, 33 - v}; }},
        {27000, 34, 19, [](int u, int v) { return POINT{18 - v, u}; }},
        {-9000, 34, 19, [](int u, int v) { return POINT{18 - v, u}; }},
        {45000, 34, 19, [](int u, int v) { return POINT{v, 33 - u}; }},
        {0, 19, 34, [](int u, int v) { return POINT{u, v}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        auto out = Turn(*src, c.angle);
        ASSERT_EQ(out->GetWidth(), c.w);
        ASSERT_EQ(out->GetHeight(), c.h);
        for (int v = 0; v < int(c.h); ++v)
            for (int u = 0; u < int(c.w); ++u)
            {
                const POINT p = c.from(u, v);
                ASSERT_EQ(out->GetPixel(u, v), Tag(p.x, p.y)) << u << "," << v;
            }
    }
    // The top-left corner after a clockwise quarter turn is the old bottom-left.
    EXPECT_EQ(Turn(*src, 9000)->GetPixel(0, 0), Tag(0, 33));
}

TEST(GdRotation, FourQuarterTurnsGiveThePictureBack)
{
    auto src = Tagged(5, 8);
    auto a = Turn(*src, 9000);
    auto b = Turn(*a, 9000);
    auto c = Turn(*b, 9000);
    auto d = Turn(*c, 9000);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(d->GetPixel(x, y), Tag(x, y));
}

TEST(GdRotation, KeyColourIsSkippedAndTargetClipped)
{
    // The key-coloured column 0 of the source becomes row 0 after a quarter turn.
    auto src = fixtures::MakeSurface(3, 4, [](int x, int y) { return x == 0 ? 0x00FF00u : Tag(x, y); });
    src->SetColorKey(0x00FF00);
    auto out = Turn(*src, 9000, GDBLT_KEYSRC);
    for (int u = 0; u < 4; ++u)
    {
        EXPECT_EQ(out->GetPixel(u, 0), kBack);
        EXPECT_EQ(out->GetPixel(u, 1), Tag(1, 3 - u));
    }

    // The box reaches past the target's edges: what lies inside is still exact.
    auto big = Tagged(6, 6);
    auto small = Solid(4, 4, kBack);
    const RECT box{-2, -2, 4, 4};
    const GDBLTFX fx{18000, 100, POINT{3, 3}};
    EXPECT_EQ(small->Blt(&box, big.get(), nullptr, GDBLT_ROTATE | GDBLT_CENTER, &fx), GD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(small->GetPixel(x, y), Tag(5 - (x + 2), 5 - (y + 2)));
}

TEST(GdRotation, FreeAnglesCoverTheTurnedShapeOnly)
{
    // A solid 20 x 20 square turned by 45 degrees in a 30 x 30 box: the centre
    // is covered, the box's corners are not, and the diagonal reach is about
    // 20 / sqrt(2) = 14 pixels from the centre.
    auto src = Solid(20, 20, 0x336699);
    auto box = Solid(30, 30, kBack);
    const GDBLTFX fx{4500, 100, POINT{15, 15}};
    EXPECT_EQ(box->Blt(nullptr, src.get(), nullptr, GDBLT_ROTATE | GDBLT_CENTER, &fx), GD_OK);
    EXPECT_EQ(box->GetPixel(15, 15), 0x336699u);
    EXPECT_EQ(box->GetPixel(15, 2), 0x336699u);  // the turned square's top corner
    EXPECT_EQ(box->GetPixel(3, 3), kBack);       // outside it
    EXPECT_EQ(box->GetPixel(26, 26), kBack);
    EXPECT_EQ(box->GetPixel(15, 0), kBack);
}

TEST(GdScaling, HalfSizeInTheMiddleOfTheBox)
{
    // A 67 x 67 frame at 50 % in a box of its own size: 33 pixels wide,
    // 17 pixels of margin on each side.
    auto src = Solid(67, 67, 0xCC0000);
    auto box = Solid(67, 67, 0);
    const GDBLTFX fx{0, 50, POINT{34, 34}};
    EXPECT_EQ(box->Blt(nullptr, src.get(), nullptr, GDBLT_SCALE | GDBLT_CENTER, &fx), GD_OK);
    for (int i = 0; i < 67; ++i)
    {
        const bool in = i >= 17 && i <= 49;
        EXPECT_EQ(box->GetPixel(i, 33), in ? 0xCC0000u : 0u) << i;
        EXPECT_EQ(box->GetPixel(33, i), in ? 0xCC0000u : 0u) << i;
    }
}

TEST(GdScaling, SmoothAndExactWhereThePictureIsFlat)
{
    // Downscale to 50 %: each 2 x 2 block of one colour becomes one pixel of it.
    auto blocks = fixtures::MakeSurface(8, 8, [](int x, int y) { return Tag(x / 2, y / 2); });
    auto half = Solid(4, 4, kBack);
    const GDBLTFX fx{0, 50, POINT{}};
    EXPECT_EQ(half->Blt(nullptr, blocks.get(), nullptr, GDBLT_SCALE, &fx), GD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(half->GetPixel(x, y), Tag(x, y));

    // Upscale a black and a white pixel to 200 %: the middle pixels blend.
    auto pair = fixtures::MakeSurface(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
    auto wide = Solid(4, 2, kBack);
    const GDBLTFX fx2{0, 200, POINT{}};
    EXPECT_EQ(wide->Blt(nullptr, pair.get(), nullptr, GDBLT_SCALE, &fx2), GD_OK);
    const DWORD expected[4] = {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(wide->GetPixel(x, 1), expected[x]) << x;
}

TEST(GdScaling, KeyedPixelsDoNotBleedIntoTheEdges)
{
    // A keyed ring around a red core, scaled up: no pixel takes on the key's colour.
    auto src = fixtures::MakeSurface(6, 6, [](int x, int y) {
        return (x == 0 || y == 0 || x == 5 || y == 5) ? 0x00FF00u : 0xFF0000u;
    });
    src->SetColorKey(0x00FF00);
    auto out = Solid(15, 15, kBack);
    const GDBLTFX fx{0, 250, POINT{}};
    EXPECT_EQ(out->Blt(nullptr, src.get(), nullptr, GDBLT_SCALE | GDBLT_KEYSRC, &fx), GD_OK);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
        {
            const DWORD p = out->GetPixel(x, y);
            EXPECT_TRUE(p == kBack || p == 0xFF0000u) << x << "," << y << " " << std::hex << p;
        }
    EXPECT_EQ(out->GetPixel(7, 7), 0xFF0000u);
    EXPECT_EQ(out->GetPixel(0, 0), kBack);
}

TEST(GdStretch, PlainBltCopiesOrStretches)
{
    auto src = Tagged(3, 2);
    // Same size: a copy at the rectangle, cut by the target.
    auto dst = Solid(4, 3, kBack);
    const RECT at{2, 1, 5, 3};
    EXPECT_EQ(dst->Blt(&at, src.get(), nullptr, 0, nullptr), GD_OK);
    EXPECT_EQ(dst->GetPixel(2, 1), Tag(0, 0));
    EXPECT_EQ(dst->GetPixel(3, 2), Tag(1, 1));
    EXPECT_EQ(dst->GetPixel(1, 1), kBack);

    // Twice the size: each pixel's colour holds at the middle of its 2 x 2 area.
    auto flat = fixtures::MakeSurface(2, 2, [](int x, int y) { return x == y ? 0xFFFFFFu : 0u; });
    auto big = Solid(8, 8, kBack);
    EXPECT_EQ(big->Blt(nullptr, flat.get(), nullptr, 0, nullptr), GD_OK);
    EXPECT_EQ(big->GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(big->GetPixel(7, 0), 0u);
    EXPECT_EQ(big->GetPixel(7, 7), 0xFFFFFFu);
}

TEST(GdBlt, RefusesMissingRecordAndDrawsNothingAtScaleZero)
{
    auto src = Tagged(3, 3);
    auto dst = Solid(3, 3, kBack);
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, GDBLT_ROTATE, nullptr), GDERR_INVALIDPARAMS);
    const GDBLTFX zero{0, 0, POINT{}};
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, GDBLT_SCALE, &zero), GD_OK);
    const GDBLTFX negative{0, -50, POINT{}};
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, GDBLT_SCALE, &negative), GDERR_INVALIDPARAMS);
    EXPECT_EQ(dst->GetPixel(1, 1), kBack);
}
