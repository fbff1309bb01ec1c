// Blits, fills, outlines and lines: clipping, colour keys, masks, opacity.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Fixtures.h"

using fixtures::Solid;
using fixtures::Tag;
using fixtures::Tagged;

namespace
{

constexpr DWORD kBack = 0xEEEEEE;

// What a plain copy of srcRect (null = whole) of a sw x sh source to (x, y)
// must leave at target pixel (tx, ty): worked out pixel by pixel.
DWORD Expected(int tx, int ty, LONG x, LONG y, const RECT* srcRect, int sw, int sh)
{
    // A null rectangle stands for the whole source.
    const RECT r = srcRect ? *srcRect : RECT{0, 0, sw, sh};
    // Finds the source pixel that lands on (tx, ty). With x = 2 and a rectangle starting at -1,
    // target column 3 reads source column 0 and column 2 reads -1, which does not exist. The sums
    // need 64 bits because the cases go up to INT_MIN and INT_MAX.
    const long long sx = (long long)tx - x + r.left, sy = (long long)ty - y + r.top;
    // Outside the rectangle. An inverted one, such as left 3 and right 1, has no column that
    // passes both tests, so nothing is drawn.
    if (sx < r.left || sx >= r.right || sy < r.top || sy >= r.bottom)
        return kBack;
    // Inside the rectangle but outside the surface: the target keeps its colour, and the rest of
    // the picture does not slide over to fill the gap.
    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
        return kBack;
    return Tag(int(sx), int(sy));
}

// With hasRect false the test passes a null rectangle and rect is ignored.
struct ClipCase
{
    const char* name;
    LONG x, y;
    bool hasRect;
    RECT rect;
};

const ClipCase kClipCases[] = {
    {"inside", 1, 1, false, {}},
    {"negative x and y", -2, -1, false, {}},
    {"past right and bottom", 4, 3, false, {}},
    {"past every edge", -1, -1, true, {0, 0, 4, 3}},
    {"only the corner pixel", 5, 4, false, {}},
    {"wholly left", -4, 0, false, {}},
    {"wholly right", 6, 0, false, {}},
    {"wholly below", 0, 5, false, {}},
    {"source rectangle outside its surface", 2, 2, true, {-1, -1, 2, 2}},
    {"source rectangle past its right edge", 0, 0, true, {2, 1, 9, 9}},
    {"inverted source rectangle", 0, 0, true, {3, 2, 1, 1}},
    {"far away", INT_MIN / 2, INT_MAX / 2, false, {}},
    {"extreme source rectangle", 0, 0, true, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
};

// The source is 4 x 3 with every pixel different; the target 6 x 5. draw
// returns false for a case it does not apply to.
template <typename Draw> void CheckClipping(Draw draw)
{
    // Source and target are made anew for each case, since a draw function may change the source,
    // for instance by setting a key.
    for (const ClipCase& c : kClipCases)
    {
        SCOPED_TRACE(c.name);
        auto src = Tagged(4, 3);
        auto dst = Solid(6, 5, kBack);
        const RECT* rect = c.hasRect ? &c.rect : nullptr;
        if (!draw(*dst, c.x, c.y, *src, rect))
            continue;
        for (int ty = 0; ty < 5; ++ty)
            for (int tx = 0; tx < 6; ++tx)
                ASSERT_EQ(dst->GetPixel(tx, ty), Expected(tx, ty, c.x, c.y, rect, 4, 3))
                    << "at " << tx << "," << ty;
    }
}

} // namespace

TEST(GdClipping, BltFastCutsAtEveryEdge)
{
    CheckClipping([](CGapiSurface& dst, LONG x, LONG y, CGapiSurface& src, const RECT* r) {
        EXPECT_EQ(dst.BltFast(x, y, &src, r, 0, nullptr), GD_OK);
        return true;
    });
}

TEST(GdClipping, KeyedBltFastCutsAtEveryEdge)
{
    // With a key that matches nothing, the result must equal a plain copy, so the same expectation
    // serves to check the clipping of the keyed path.
    CheckClipping([](CGapiSurface& dst, LONG x, LONG y, CGapiSurface& src, const RECT* r) {
        src.SetColorKey(0x123456); // in no pixel: everything is drawn
        EXPECT_EQ(dst.BltFast(x, y, &src, r, GDBLTFAST_KEYSRC, nullptr), GD_OK);
        return true;
    });
}

TEST(GdClipping, AlphaBltFastCutsAtEveryEdge)
{
    CheckClipping([](CGapiSurface& dst, LONG x, LONG y, CGapiSurface& src, const RECT* r) {
        // The mask lies in a taller surface, below a band of black rows, so its
        // rectangle is the source rectangle moved down by 2.
        if (r && r->top < 0)
            return false; // the mask rectangle would reach into the black band
        // Rows 0 and 1 are black, rows 2 to 4 white. If the mask were read from its top instead of
        // from mr, or not clipped in step with the source, black rows would leave gaps in the
        // picture.
        auto mask = fixtures::MakeSurface(4, 5, [](int, int y) { return y < 2 ? 0u : 0xFFFFFFu; });
        const RECT sr = r ? *r : RECT{0, 0, 4, 3};
        const RECT mr{sr.left, sr.top + 2, sr.right, sr.bottom + 2};
        EXPECT_EQ(dst.AlphaBltFast(x, y, &src, r, mask.get(), &mr, 0, nullptr), GD_OK);
        return true;
    });
}

// Both rectangles are null, so each stands for its whole surface: 4 x 3 for the source and 2 x 2
// for the mask. Only the 2 x 2 area they share is drawn, at columns and rows 1 and 2.
TEST(GdClipping, AlphaBltFastFollowsTheSmallerOfSourceAndMask)
{
    auto src = Tagged(4, 3);
    auto mask = Solid(2, 2, 0xFFFFFF);
    auto dst = Solid(6, 5, kBack);
    EXPECT_EQ(dst->AlphaBltFast(1, 1, src.get(), nullptr, mask.get(), nullptr, 0, nullptr), GD_OK);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(dst->GetPixel(x, y), inside ? Tag(x - 1, y - 1) : kBack) << x << "," << y;
        }
}

TEST(GdClipping, FillRectAndDrawRectCutAtEveryEdge)
{
    struct Case
    {
        RECT r;
        RECT expectFill; // what FillRect covers
    } cases[] = {
        {{-3, -2, 2, 2}, {0, 0, 2, 2}},
        {{4, 3, 40, 30}, {4, 3, 6, 5}},
        {{-10, -10, 100, 100}, {0, 0, 6, 5}},
        {{7, 0, 9, 2}, {0, 0, 0, 0}},
        {{3, 3, 1, 1}, {0, 0, 0, 0}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 6, 5}},
    };
    for (const Case& c : cases)
    {
        auto dst = Solid(6, 5, kBack);
        EXPECT_EQ(dst->FillRect(&c.r, 0x00AB12, 0, nullptr), GD_OK);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const bool in = x >= c.expectFill.left && x < c.expectFill.right &&
                                y >= c.expectFill.top && y < c.expectFill.bottom;
                ASSERT_EQ(dst->GetPixel(x, y), in ? 0x00AB12u : kBack) << x << "," << y;
            }
        auto outlined = Solid(6, 5, kBack);
        EXPECT_EQ(outlined->DrawRect(&c.r, 0x00AB12), GD_OK);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
            {
                // The outline belongs to the rectangle as given, not to its clipped part; no new
                // edge appears where the target cuts it. For {-3, -2, 2, 2} the fill covers four
                // pixels, but the outline only (1, 0), (0, 1) and (1, 1), and (0, 0) stays as it
                // was.
                const bool edge = (x == c.r.left || x == c.r.right - 1 || y == c.r.top ||
                                   y == c.r.bottom - 1) &&
                                  x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom;
                ASSERT_EQ(outlined->GetPixel(x, y), edge ? 0x00AB12u : kBack) << x << "," << y;
            }
    }
}

TEST(GdColorKey, KeyedBlitSkipsTheKeyAndOnlyWithTheFlag)
{
    // Source: a ring of key colour around a 2 x 2 core.
    const DWORD key = 0xFF00FF;
    // The core pixels have values from 0xC5 to 0xCA, all different and none equal to the key, so
    // each one shows where it went.
    auto src = fixtures::MakeSurface(4, 4, [](int x, int y) {
        return (x == 0 || y == 0 || x == 3 || y == 3) ? 0xFF00FFu : 0x0000C0u + DWORD(x + 4 * y);
    });
    src->SetColorKey(key);

    auto keyed = Solid(4, 4, kBack);
    keyed->BltFast(0, 0, src.get(), nullptr, GDBLTFAST_KEYSRC, nullptr);
    auto plain = Solid(4, 4, kBack);
    plain->BltFast(0, 0, src.get(), nullptr, 0, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const DWORD s = src->GetPixel(x, y);
            EXPECT_EQ(keyed->GetPixel(x, y), s == key ? kBack : s);
            EXPECT_EQ(plain->GetPixel(x, y), s);
        }

    // Without a key set, the key flag copies everything.
    auto unkeyed = Tagged(3, 3);
    auto dst = Solid(3, 3, kBack);
    dst->BltFast(0, 0, unkeyed.get(), nullptr, GDBLTFAST_KEYSRC, nullptr);
    EXPECT_EQ(dst->GetPixel(2, 2), Tag(2, 2));
}

// The mask's grey is first scaled by the opacity, then used as the weight of the source. Grey 128
// at opacity 128 gives 128 * 128 / 255, rounded to 64. Red is then 64 (0x40), green 128 * 64 / 255
// = 32 (0x20) and blue 255 - 64 = 191 (0xBF), which makes 0x4020BF.
TEST(GdBlending, MaskGreyLevelsAndOpacity)
{
    // Source (255, 128, 0) over target (0, 0, 255).
    struct Case
    {
        DWORD grey, opacity, expected;
    } cases[] = {
        {0, 255, 0x0000FF},   {255, 255, 0xFF8000}, {128, 255, 0x80407F},
        {255, 128, 0x80407F}, {128, 128, 0x4020BF}, {255, 0, 0x0000FF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "grey " << c.grey << " opacity " << c.opacity);
        auto src = Solid(3, 2, 0xFF8000);
        auto mask = Solid(3, 2, c.grey * 0x010101u);
        auto dst = Solid(3, 2, 0x0000FF);
        const GDALPHABLTFASTFX fx{c.opacity};
        EXPECT_EQ(dst->AlphaBltFast(0, 0, src.get(), nullptr, mask.get(), nullptr,
                                    GDALPHABLTFAST_OPACITY, &fx),
                  GD_OK);
        EXPECT_EQ(dst->GetPixel(2, 1), c.expected);
    }
}

TEST(GdBlending, OpacityOfBlitsAndFills)
{
    // At opacity 128 red becomes 128, green 128 * 128 / 255 = 64 and blue 127, so 0x80407F. A
    // value above 255, here 999, acts as 255.
    struct Case
    {
        DWORD opacity, expected;
    } cases[] = {{0, 0x0000FF}, {128, 0x80407F}, {255, 0xFF8000}, {999, 0xFF8000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opacity);
        auto src = Solid(2, 2, 0xFF8000);
        auto blit = Solid(2, 2, 0x0000FF);
        const GDBLTFASTFX bfx{c.opacity};
        blit->BltFast(0, 0, src.get(), nullptr, GDBLTFAST_OPACITY, &bfx);
        EXPECT_EQ(blit->GetPixel(1, 1), c.expected);

        // Key and opacity together: key pixels stay untouched.
        src->GetBuffer()[0] = 0x00FF00;
        src->SetColorKey(0x00FF00);
        auto both = Solid(2, 2, 0x0000FF);
        both->BltFast(0, 0, src.get(), nullptr, GDBLTFAST_KEYSRC | GDBLTFAST_OPACITY, &bfx);
        EXPECT_EQ(both->GetPixel(0, 0), 0x0000FFu);
        EXPECT_EQ(both->GetPixel(1, 0), c.expected);

        auto fill = Solid(2, 2, 0x0000FF);
        const GDFILLRECTFX ffx{c.opacity};
        fill->FillRect(nullptr, 0xFF8000, GDFILLRECT_OPACITY, &ffx);
        EXPECT_EQ(fill->GetPixel(0, 1), c.expected);
    }
}

TEST(GdBlending, OpacityFlagWithoutRecordIsRefused)
{
    auto src = Solid(2, 2, 0xFF8000);
    auto dst = Solid(2, 2, 0x0000FF);
    EXPECT_EQ(dst->BltFast(0, 0, src.get(), nullptr, GDBLTFAST_OPACITY, nullptr), GDERR_INVALIDPARAMS);
    EXPECT_EQ(dst->FillRect(nullptr, 0, GDFILLRECT_OPACITY, nullptr), GDERR_INVALIDPARAMS);
    EXPECT_EQ(dst->AlphaBltFast(0, 0, src.get(), nullptr, src.get(), nullptr,
                                GDALPHABLTFAST_OPACITY, nullptr),
              GDERR_INVALIDPARAMS);
    // The refused calls must not have drawn anything, not even at full opacity.
    EXPECT_EQ(dst->GetPixel(0, 0), 0x0000FFu);
}

// Source and target overlap, shifted right by one. A simple left-to-right copy would read pixels
// it had just written and spread Tag(0, 0) along the row.
TEST(GdBlit, OntoItselfReadsTheOriginalPixels)
{
    auto s = Tagged(5, 1);
    s->BltFast(1, 0, s.get(), nullptr, 0, nullptr);
    // Pixel 0 is not covered by the shifted copy and keeps its value, so Tag(0, 0) appears twice.
    // The old last pixel is cut off at the right edge.
    const DWORD expected[5] = {Tag(0, 0), Tag(0, 0), Tag(1, 0), Tag(2, 0), Tag(3, 0)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(s->GetPixel(x, 0), expected[x]);
}

// The status depends on what is missing: a null source pointer is a bad parameter, a source or
// target without pixels is GDERR_NOSURFACE, and filling an empty surface counts as success because
// there is nothing to cover.
TEST(GdBlit, EmptyOrMissingSurfacesDrawNothing)
{
    CGapiSurface empty;
    auto dst = Solid(2, 2, kBack);
    EXPECT_EQ(dst->BltFast(0, 0, &empty, nullptr, 0, nullptr), GDERR_NOSURFACE);
    EXPECT_EQ(dst->BltFast(0, 0, nullptr, nullptr, 0, nullptr), GDERR_INVALIDPARAMS);
    EXPECT_EQ(dst->Blt(nullptr, &empty, nullptr, 0, nullptr), GDERR_NOSURFACE);
    EXPECT_EQ(empty.FillRect(nullptr, 0xFF, 0, nullptr), GD_OK);
    EXPECT_EQ(empty.BltFast(0, 0, dst.get(), nullptr, 0, nullptr), GDERR_NOSURFACE);
    EXPECT_EQ(dst->GetPixel(1, 1), kBack);
}

TEST(GdSurface, CreateEmptySizes)
{
    CGapiSurface s;
    EXPECT_EQ(s.CreateSurface(GDSURFACE_EMPTY, 3, 2), GD_OK);
    EXPECT_EQ(s.GetWidth(), 3u);
    EXPECT_EQ(s.GetHeight(), 2u);
    EXPECT_EQ(s.GetPixel(2, 1), 0u); // black
    EXPECT_EQ(s.GetPixel(3, 0), 0u); // outside
    EXPECT_EQ(s.GetPixel(-1, 0), 0u);

    EXPECT_EQ(s.CreateSurface(GDSURFACE_EMPTY, 0, 15), GD_OK); // an empty label's canvas
    EXPECT_EQ(s.GetWidth(), 0u);

    // A negative width as the caller's unsigned argument, and a side over the limit.
    for (DWORD w : {0xFFFFFFFEu, GD_MAX_SURFACE_SIDE + 1})
    {
        EXPECT_NE(s.CreateSurface(GDSURFACE_EMPTY, w, 10), GD_OK);
        EXPECT_EQ(s.GetWidth(), 0u);
        EXPECT_EQ(s.GetHeight(), 0u);
    }
}

// Both end points belong to the line, and clipping must not move the pixels that remain. From (0,
// 0) to (5, 2) the exact heights are 0, 0.4, 0.8, 1.2, 1.6 and 2, rounded to 0, 0, 1, 1, 2 and 2.
// The case from INT_MIN to INT_MAX has a length that does not fit in 32 bits.
TEST(GdLines, StraightDiagonalAndClipped)
{
    struct Case
    {
        LONG x1, y1, x2, y2;
        std::vector<POINT> points;
    } cases[] = {
        {1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {2, 3, 2, 0, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {-2, -2, 1, 1, {{0, 0}, {1, 1}}},
        {4, 0, 8, 4, {{4, 0}, {5, 1}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {-5, 1, 100, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {INT_MIN, 2, INT_MAX, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        auto dst = Solid(6, 4, kBack);
        EXPECT_EQ(dst->DrawLine(c.x1, c.y1, c.x2, c.y2, 0x0A0B0C), GD_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
            {
                bool on = false;
                // The order of the points does not matter; pixels not listed must keep the
                // background.
                for (const POINT& p : c.points)
                    on = on || (p.x == x && p.y == y);
                EXPECT_EQ(dst->GetPixel(x, y), on ? 0x0A0B0Cu : kBack) << x << "," << y;
            }
    }
}

TEST(GdKernels, EveryRowWidthMatchesThePerPixelRule)
{
    // Widths around the vector sizes, with pixel-varying source, target and mask.
    auto channelMix = [](DWORD s, DWORD d, double a) {
        DWORD out = 0;
        for (int shift : {0, 8, 16})
        {
            // Works on one channel at a time: the source weighted by a and the target by 255 - a,
            // divided by 255 and rounded to nearest. Source 160 over target 0 with a = 33 gives
            // 20.7, so 21. The kernels must match this exactly, with no tolerance of one.
            const double v = (((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255.0;
            out |= DWORD(std::floor(v + 0.5)) << shift;
        }
        return out;
    };
    // Running through each width from 1 to 70 covers rows shorter than a vector, exact multiples
    // and the leftovers in between.
    for (int w = 1; w <= 70; ++w)
    {
        SCOPED_TRACE(w);
        auto src = fixtures::MakeSurface(DWORD(w), 2, [](int x, int y) {
            // Each fifth column, starting at 3, holds the key colour, so key pixels fall at
            // changing places within a vector.
            return x % 5 == 3 ? 0x00FF00u : DWORD(x * 37 + y * 91) * 0x10203u & 0xFFFFFFu;
        });
        src->SetColorKey(0x00FF00);
        auto mask = fixtures::MakeSurface(DWORD(w), 2, [](int x, int y) {
            const DWORD g = DWORD((x * 53 + y * 29) % 256);
            // Black and white columns side by side, then varying greys, so that fully transparent,
            // opaque and partial pixels meet within one vector.
            return x % 7 == 0 ? 0u : x % 7 == 1 ? 0xFFFFFFu : g * 0x010101u;
        });
        auto background = [](int x, int y) { return DWORD(x * 11 + y * 200) * 0x030201u & 0xFFFFFFu; };
        // Each target is two columns wider than the source and drawing starts at x = 1. Columns 0
        // and w + 1 must keep the background, which catches a kernel writing past either end of a
        // row.
        auto copy = fixtures::MakeSurface(DWORD(w) + 2, 2, background);
        auto keyed = fixtures::MakeSurface(DWORD(w) + 2, 2, background);
        auto faded = fixtures::MakeSurface(DWORD(w) + 2, 2, background);
        auto masked = fixtures::MakeSurface(DWORD(w) + 2, 2, background);
        auto filled = fixtures::MakeSurface(DWORD(w) + 2, 2, background);
        const GDBLTFASTFX bfx{77};
        const GDALPHABLTFASTFX afx{200};
        const GDFILLRECTFX ffx{33};
        // Covers columns 1 to w, the same ones the blits cover, so one test for being inside
        // serves all five targets.
        const RECT fillRect{1, 0, w + 1, 2};
        copy->BltFast(1, 0, src.get(), nullptr, 0, nullptr);
        keyed->BltFast(1, 0, src.get(), nullptr, GDBLTFAST_KEYSRC | GDBLTFAST_OPACITY, &bfx);
        faded->BltFast(1, 0, src.get(), nullptr, GDBLTFAST_OPACITY, &bfx);
        masked->AlphaBltFast(1, 0, src.get(), nullptr, mask.get(), nullptr, GDALPHABLTFAST_OPACITY, &afx);
        filled->FillRect(&fillRect, 0xA05010, GDFILLRECT_OPACITY, &ffx);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w + 2; ++x)
            {
                const DWORD d = background(x, y);
                const bool in = x >= 1 && x <= w;
                const DWORD s = in ? src->GetPixel(x - 1, y) : 0;
                const DWORD m = in ? mask->GetPixel(x - 1, y) & 0xFF : 0;
                // Mask and opacity are combined and rounded first, and the blend is rounded again
                // afterwards. Grey 128 with opacity 200 gives 100.39, so a weight of 100. Doing it
                // all in one step could differ by one.
                const double a = std::floor(m * 200 / 255.0 + 0.5);
                ASSERT_EQ(copy->GetPixel(x, y), in ? s : d) << x;
                ASSERT_EQ(keyed->GetPixel(x, y), in && s != 0x00FF00u ? channelMix(s, d, 77) : d) << x;
                // The source has a key, but this blit did not ask for it, so key-coloured pixels
                // are blended like the others.
                ASSERT_EQ(faded->GetPixel(x, y), in ? channelMix(s, d, 77) : d) << x;
                ASSERT_EQ(masked->GetPixel(x, y), in ? channelMix(s, d, a) : d) << x;
                ASSERT_EQ(filled->GetPixel(x, y), in ? channelMix(0xA05010, d, 33) : d) << x;
            }
    }
}
