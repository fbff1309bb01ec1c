// The game's own pictures, fonts, icons and texts, read through the program's
// loaders: sizes and frame strips, masks and colour keys, where painted words
// and panels sit, font heights, and every text of the screens in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <string>
#include <utility>

#include "gd205/gd205.h"
#include "support/Helpers.h"
#include "support/WideString.h"
#include "tests/resources/ScriptTable.h"
#include "ui/Label.h"
#include "ui/ResourceCache.h"
#include "ui/TextBox.h"

namespace
{

// How a picture's pixels are to be read. The two masked layouts stack colours over mask, so the
// visible height is half the surface height; the other two use the whole surface.
enum Layout
{
    PLAIN,        // drawn as it is
    MASKED,       // colours on top, grey alpha mask of the same size below
    KEYED,        // drawn with the colour of pixel (0, 0) as its key
    // The stricter of the two masked kinds: a pixel must be the key colour with mask 0 or another
    // colour with mask 255, and nothing between is accepted.
    KEYED_MASKED, // keyed by pixel (0, 0), with a black/white mask below
};

// Width and height are those of the whole surface, with the frames side by side and any mask half
// included. Picture 217 is 603 x 134 with 9 frames and a mask, so one visible frame is 603 / 9 =
// 67 by 134 / 2 = 67.
struct Picture
{
    int id;
    const char16_t* type;
    int width;
    int height;
    // Must divide the width without remainder, which the size test asserts before it works out the
    // frame width.
    int frames;
    Layout layout;
};

// Two tests walk this table: one looks each type and id up in the script, the other loads the
// picture and checks its pixels. A new row therefore needs a script entry without a language as
// well as a picture of exactly this size.
const Picture kPictures[] = {
    {198, u"JPEG", 240, 320, 1, PLAIN},  {104, u"JPEG", 240, 320, 1, PLAIN},
    {169, u"JPEG", 240, 320, 1, PLAIN},  {168, u"JPEG", 240, 320, 1, PLAIN},
    {225, u"JPEG", 96, 32, 1, PLAIN},
    {119, u"GIF", 76, 90, 1, KEYED},     {217, u"GIF", 603, 134, 9, KEYED_MASKED},
    {164, u"GIF", 215, 430, 1, MASKED},  {165, u"GIF", 215, 430, 1, MASKED},
    {145, u"GIF", 25, 50, 1, MASKED},    {146, u"GIF", 25, 50, 1, MASKED},
    {147, u"GIF", 25, 50, 1, MASKED},    {148, u"GIF", 25, 50, 1, MASKED},
    {149, u"GIF", 25, 50, 1, MASKED},    {154, u"GIF", 14, 28, 1, MASKED},
    {155, u"GIF", 14, 28, 1, MASKED},    {156, u"GIF", 14, 28, 1, MASKED},
    {157, u"GIF", 14, 28, 1, MASKED},    {158, u"GIF", 14, 28, 1, MASKED},
    {159, u"GIF", 451, 28, 11, MASKED},  {160, u"GIF", 451, 28, 11, MASKED},
    {161, u"GIF", 451, 28, 11, MASKED},  {162, u"GIF", 451, 28, 11, MASKED},
    {163, u"GIF", 451, 28, 11, MASKED},  {144, u"GIF", 76, 68, 4, MASKED},
    {178, u"GIF", 19, 68, 1, MASKED},    {188, u"GIF", 21, 10, 1, MASKED},
    {189, u"GIF", 21, 10, 1, MASKED},    {190, u"GIF", 21, 10, 1, MASKED},
    {191, u"GIF", 21, 10, 1, MASKED},    {192, u"GIF", 21, 10, 1, MASKED},
    {167, u"GIF", 600, 94, 12, MASKED},  {193, u"GIF", 500, 94, 10, MASKED},
    {216, u"GIF", 500, 94, 10, MASKED},  {170, u"GIF", 149, 72, 1, KEYED_MASKED},
    {171, u"GIF", 166, 90, 1, KEYED_MASKED}, {222, u"GIF", 215, 125, 1, KEYED},
    {223, u"GIF", 11, 11, 1, PLAIN},     {224, u"GIF", 11, 11, 1, PLAIN},
    {174, u"GIF", 48, 48, 2, MASKED},    {218, u"GIF", 50, 28, 1, MASKED},
    {219, u"GIF", 50, 28, 1, MASKED},    {5, u"GIF", 15, 15, 1, PLAIN},
    {124, u"GIF", 48, 4, 1, PLAIN},      {125, u"GIF", 7, 10, 1, PLAIN},
    {126, u"GIF", 22, 11, 1, PLAIN},     {127, u"GIF", 22, 11, 1, PLAIN},
};

// The height is the one the loaded font reports, and layout tests below depend on it: the help
// text is measured as 43 rows of 13 pixels, the height of font 175.
struct FontStrip
{
    int id;
    int height;
};
const FontStrip kFonts[] = {{117, 15}, {122, 12}, {123, 35}, {175, 13}};

// Keeps the low byte of each character, which is right for the ASCII type names and labels passed
// here. The text must be zero-terminated and not null, because the loop ends at the terminator.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; *s; ++s)
        out.push_back(static_cast<char>(*s));
    return out;
}

// Colours are read as 0xRRGGBB: 0xD81020 gives R 216, G 16 and B 32. Mask pixels are grey, so the
// tests read a mask through B alone.
int R(DWORD c) { return static_cast<int>((c >> 16) & 0xFF); }
int G(DWORD c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(DWORD c) { return static_cast<int>(c & 0xFF); }
// The weights add up to 1, so black gives 0, white gives 1 and pure green 0.587. The brightness
// limits in the tests below are on this scale.
double Luma(DWORD c) { return (0.299 * R(c) + 0.587 * G(c) + 0.114 * B(c)) / 255.0; }

// Right and bottom are excluded, so (14, 286, 25, 297) averages 11 x 11 = 121 pixels. The
// rectangle must not be empty, since its area is the divisor, and must lie within the surface.
double MeanLuma(const CGapiSurface* s, int l, int t, int r, int b)
{
    double sum = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            sum += Luma(s->GetPixel(x, y));
    return sum / ((r - l) * (b - t));
}

// Hue in degrees of a colour given as channel sums.
double Hue(double r, double g, double b)
{
    // Differences are divided by the range of the channels, so the scale cancels out: sums over
    // many pixels give the same hue as their average would.
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Grey has no hue and a range of zero, which must not reach the divisions below. The result 0
    // is also the hue of pure red.
    if (mx - mn < 1e-9)
        return 0;
    double h;
    if (mx == r)
        h = std::fmod((g - b) / (mx - mn), 6.0);
    else if (mx == g)
        h = (b - r) / (mx - mn) + 2;
    else
        h = (r - g) / (mx - mn) + 4;
    h *= 60;
    // A red with more blue than green comes out negative and is moved up a full turn: (200, 50,
    // 100) gives (50 - 100) / 150 * 60 = -20, returned as 340.
    return h < 0 ? h + 360 : h;
}

// The game colour (0 green, 1 red, 2 blue, 3 orange, 4 purple) whose hue is
// nearest.
int NearestGameColour(double hue)
{
    // Indexed by the game colour number, so the order here has to match the numbers used in the
    // colour table of the test.
    const double hues[5] = {120, 0, 220, 32, 278};
    int best = 0;
    double bestD = 1e9;
    for (int c = 0; c < 5; ++c)
    {
        double d = std::fabs(hue - hues[c]);
        // Hue is a circle, so the shorter way round counts: 350 is 350 away from red's 0 when
        // subtracted, but 360 - 350 = 10 after this step.
        d = std::min(d, 360 - d);
        if (d < bestD)
            bestD = d, best = c;
    }
    return best;
}

// Shares one set of registered resources among the tests of the suite. Pictures and fonts come
// through the program's cached loaders, so a test may ask for the same id repeatedly, and no test
// frees what Image or Font returns; the caches are released once at the end.
class Inventory : public ::testing::Test
{
  protected:
    // The program's embedded table when the build links it, else one read from
    // the script and its files.
    static void SetUpTestSuite()
    {
        // Looked up before the script is read, because the constructor's second argument depends
        // on whether an embedded table was found.
        s_embedded = PlatformRegisteredResources();
        s_resources = new restest::RegisteredScript(ORBISK_RESOURCE_DIR, s_embedded == nullptr);
    }
    static void TearDownTestSuite()
    {
        // The caches go first, while the resources their contents were loaded from still exist.
        // The embedded table is not deleted, as the fixture merely points to it.
        ReleaseResourceCaches();
        delete s_resources;
        s_resources = nullptr;
    }

    static CGapiSurface* Image(int id, const char16_t* type = u"GIF")
    {
        return GetImageSurface(id, type, false, 100);
    }
    // The colour key is taken from a pixel of the font picture itself; the glyph test checks that
    // it equals the pixel at (0, 4).
    static CGapiBitmapFont* Font(int id)
    {
        return GetBitmapFont(id, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    }
    // Width of a one-line label of that text, as the screens measure it.
    static int LabelWidth(int fontId, int spacing, const char16_t* text)
    {
        // The label starts with an empty rectangle, so the width returned comes from the text and
        // not from a given box. The font has to be set before the bounds are read, because the
        // glyph widths come from it.
        CLabel label(CWideString(text), RECT{0, 0, 0, 0}, 0, spacing, true);
        label.SetFont(Font(fontId));
        RECT b = label.GetBounds();
        return b.right - b.left;
    }

    static restest::RegisteredScript* s_resources;
    // Null when the build has no embedded table; the comparison with the script is then skipped
    // and the other tests run on resources read from the files.
    static const PLATFORM_RESOURCE_TABLE* s_embedded;
};

restest::RegisteredScript* Inventory::s_resources = nullptr;
const PLATFORM_RESOURCE_TABLE* Inventory::s_embedded = nullptr;

// Equal counts together with a match for each script entry show that the table has nothing extra,
// provided the script lists no entry twice, which the next test checks.
TEST_F(Inventory, EmbeddedTableHoldsWhatTheScriptLists)
{
    if (!s_embedded)
        GTEST_SKIP() << "the build's embedded resources are not linked into this test";
    const restest::Script& script = s_resources->GetScript();
    EXPECT_EQ(s_embedded->resourceCount, script.entries.size());
    for (const restest::ScriptEntry& e : script.entries)
    {
        const std::vector<unsigned char>* file = s_resources->Bytes(e.type, e.id, e.language);
        // Stops here on a missing file, since its size and bytes are dereferenced in the loop
        // below.
        ASSERT_NE(file, nullptr);
        bool found = false;
        for (DWORD i = 0; i < s_embedded->resourceCount; ++i)
        {
            const PLATFORM_RESOURCE& r = s_embedded->resources[i];
            // An entry is identified by type, id and language. A null language in the table stands
            // for the empty string the script uses, so both mean the form without a language.
            if (r.id != e.id || e.type != r.type || e.language != (r.language ? r.language : ""))
                continue;
            found = true;
            // The sizes are compared first, so memcmp runs only when both blocks have the same
            // length and cannot read past the shorter one.
            EXPECT_TRUE(r.size == file->size() && std::memcmp(r.data, file->data(), r.size) == 0)
                << e.type << " " << e.id << " differs from " << e.path;
        }
        EXPECT_TRUE(found) << e.type << " " << e.id << " is not embedded";
    }
    EXPECT_EQ(s_embedded->stringCount, script.strings.size());
    for (const restest::ScriptString& str : script.strings)
    {
        bool found = false;
        for (DWORD i = 0; i < s_embedded->stringCount; ++i)
            if (s_embedded->strings[i].id == str.id)
            {
                found = true;
                // Built from the stored length rather than up to a terminator, so a wrong length
                // fails even when the characters before it agree.
                EXPECT_TRUE(std::u16string(s_embedded->strings[i].text, s_embedded->strings[i].length) == str.text)
                    << "string " << str.id;
            }
        EXPECT_TRUE(found) << "string " << str.id;
    }
}

TEST_F(Inventory, ScriptIsReadableAndListsEveryPictureFontAndIconOnce)
{
    const restest::Script& script = s_resources->GetScript();
    EXPECT_EQ(script.error, "");
    EXPECT_EQ(s_resources->Problems(), "");

    // Holds just the entries without a language. The picture, font and icon checks below search
    // this set, so a form for one language alone does not satisfy them.
    std::set<std::pair<std::string, int>> seen;
    std::set<std::tuple<std::string, int, std::string>> seenInLanguage;
    const std::set<std::string> types = {"GIF", "JPEG", "ICON", "PNG", "PTMOD", "WAVE"};
    for (const restest::ScriptEntry& e : script.entries)
    {
        EXPECT_TRUE(types.count(e.type)) << "line " << e.line << ": type " << e.type;
        // The second member of insert's result is false when the key was already there, which is
        // how a duplicate shows. The same type and id may recur with a different language.
        EXPECT_TRUE(seenInLanguage.insert({e.type, e.id, e.language}).second)
            << e.type << " " << e.id << " " << e.language << " listed twice";
        if (e.language.empty())
            seen.insert({e.type, e.id});
    }
    // A picture drawn for a language replaces one that every language has.
    for (const restest::ScriptEntry& e : script.entries)
        EXPECT_TRUE(seen.count({e.type, e.id})) << e.type << " " << e.id << " has only a " << e.language << " form";
    for (const Picture& p : kPictures)
        EXPECT_TRUE(seen.count({Narrow(p.type), p.id})) << Narrow(p.type) << " " << p.id;
    for (const FontStrip& f : kFonts)
        EXPECT_TRUE(seen.count({"GIF", f.id})) << "font " << f.id;
    EXPECT_TRUE(seen.count({"ICON", 1}));
}

TEST_F(Inventory, PicturesHaveTheirSizesFramesMasksAndKeys)
{
    for (const Picture& p : kPictures)
    {
        SCOPED_TRACE("picture " + std::to_string(p.id));
        CGapiSurface* s = Image(p.id, p.type);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(static_cast<int>(s->GetWidth()), p.width);
        ASSERT_EQ(static_cast<int>(s->GetHeight()), p.height);
        // Checked before the division below: with a remainder the frames would be cut at the wrong
        // columns and the last ones missed.
        ASSERT_EQ(p.width % p.frames, 0);
        const int fw = p.width / p.frames;
        const bool hasMask = p.layout == MASKED || p.layout == KEYED_MASKED;
        const int h = hasMask ? p.height / 2 : p.height;
        // Read for every layout but used for the keyed ones alone, so a keyed picture must keep
        // its top left pixel in the background colour.
        const DWORD key = s->GetPixel(0, 0);

        // These three add up over the whole strip, while shown starts again for each frame. One
        // blank frame therefore fails even when its neighbours are filled.
        int greyFaults = 0, keyFaults = 0, opaque = 0;
        for (int f = 0; f < p.frames; ++f)
        {
            int shown = 0;
            for (int y = 0; y < h; ++y)
                for (int x = f * fw; x < f * fw + fw; ++x)
                {
                    DWORD colour = s->GetPixel(x, y);
                    if (hasMask)
                    {
                        // The mask pixel lies exactly h rows below its colour pixel: in picture
                        // 217, with h = 67, the mask for (10, 5) is at (10, 72).
                        DWORD m = s->GetPixel(x, y + h);
                        greyFaults += !(R(m) == G(m) && G(m) == B(m));
                        shown += B(m) > 0;
                        opaque += B(m) == 255;
                        if (p.layout == KEYED_MASKED)
                            keyFaults += !((B(m) == 255 && colour != key) || (B(m) == 0 && colour == key));
                    }
                    else if (p.layout == KEYED)
                        shown += colour != key;
                    else
                        shown += 1;
                }
            EXPECT_GT(shown, 0) << "frame " << f << " shows nothing";
        }
        // The fault counters stay 0 for layouts that never touch them, so these two checks need no
        // condition on the layout.
        EXPECT_EQ(greyFaults, 0) << "mask pixels that are not grey";
        EXPECT_EQ(keyFaults, 0) << "key colour and mask disagree";
        if (hasMask)
        {
            // Counted over all frames together, so a strip may contain frames that are translucent
            // throughout as long as some pixel elsewhere has mask 255.
            EXPECT_GT(opaque, 0) << "nothing fully opaque";
        }
    }
}

// Adds up the channels of the visible pixels and names the nearest game colour. This pins the id
// order of each range, which differs: the first planet picture is red, the first seed purple and
// the first brick green.
TEST_F(Inventory, EachColourRangeFollowsItsOwnColourOrder)
{
    // 0 green, 1 red, 2 blue, 3 orange, 4 purple; each range lists them its own way.
    const std::pair<int, int> kColoured[] = {
        {145, 1}, {146, 2}, {147, 3}, {148, 4}, {149, 0}, // planets
        {154, 4}, {155, 1}, {156, 2}, {157, 3}, {158, 0}, // seeds
        {159, 4}, {160, 1}, {161, 2}, {162, 3}, {163, 0}, // selection rings
        {188, 0}, {189, 1}, {190, 2}, {191, 3}, {192, 4}, // bricks
    };
    for (auto [id, colour] : kColoured)
    {
        CGapiSurface* s = Image(id);
        ASSERT_NE(s, nullptr) << id;
        const int w = static_cast<int>(s->GetWidth()), h = static_cast<int>(s->GetHeight()) / 2;
        double r = 0, g = 0, b = 0;
        // Pixels less than about half opaque are left out, so faint edges and whatever colour lies
        // under the clear areas do not shift the hue. For the ring strips the sum runs over the 11
        // frames together.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (B(s->GetPixel(x, y + h)) >= 128)
                {
                    DWORD c = s->GetPixel(x, y);
                    r += R(c), g += G(c), b += B(c);
                }
        // The sums go in undivided, as Hue does not depend on scale; bright pixels thus weigh more
        // than dark ones.
        EXPECT_EQ(NearestGameColour(Hue(r, g, b)), colour) << "picture " << id;
    }
}

TEST_F(Inventory, GridCellsLieOnTheFieldPitch)
{
    // The grid is drawn at (9, 37); cell (c, r) covers x 12 + 26c .. 37 + 26c on
    // the screen, so its planet (25 x 25 around the cell centre) covers
    // 4 + 26c .. 28 + 26c in the picture, and the lines run at 3 + 26k.
    CGapiSurface* s = Image(164);
    ASSERT_NE(s, nullptr);
    // The surface is 430 pixels high, so the mask half begins at row 215. The grid lines are found
    // in the mask alone, not in the colours.
    auto mask = [&](int x, int y) { return B(s->GetPixel(x, y + 215)); };
    // The centre of cell (0, 0), whose planet covers 4 to 28 both ways. It serves as the reference
    // value for ground without lines.
    const int ground = mask(16, 16);
    EXPECT_GT(ground, 0) << "the ground is translucent, not clear";
    // The last cell starts at 4 + 26 * 7 = 186 and ends at 210, still one pixel before the closing
    // line at 211.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            int off = 0;
            for (int y = 4 + 26 * r; y <= 28 + 26 * r; ++y)
                for (int x = 4 + 26 * c; x <= 28 + 26 * c; ++x)
                    off += mask(x, y) != ground;
            EXPECT_EQ(off, 0) << "a line crosses the planet of cell " << c << "," << r;
        }
    // Eight cells need nine lines, at 3, 29 and so on up to 211. Each is sampled at 16 on the
    // other axis, the middle of the first cell, so a crossing line cannot be mistaken for it.
    for (int k = 0; k <= 8; ++k)
    {
        EXPECT_GT(mask(3 + 26 * k, 16), ground) << "vertical line " << k;
        EXPECT_GT(mask(16, 3 + 26 * k), ground) << "horizontal line " << k;
    }
}

TEST_F(Inventory, MenuWordsFillTheirTapRectangles)
{
    struct Item
    {
        const char* word;
        RECT rect;
    };
    const Item kItems[] = {{"PLAY", {102, 75, 143, 87}},     {"HALL OF FAME", {64, 94, 178, 106}},
                           {"HELP", {103, 113, 141, 125}},   {"OPTIONS", {87, 132, 154, 144}},
                           {"TOURNAMENT", {69, 151, 175, 163}}, {"EXIT", {103, 189, 139, 201}}};
    CGapiSurface* s = Image(169, u"JPEG");
    ASSERT_NE(s, nullptr);
    for (const Item& item : kItems)
    {
        // The bright letters found around the rectangle span exactly the rectangle.
        const RECT& r = item.rect;
        // Starts as an inverted box: if no bright pixel is found, left stays 999 and right stays
        // -1, and the comparisons below fail instead of passing unnoticed.
        LONG l = 999, t = 999, rr = -1, b = -1;
        // The margin of 6 lets letters that stick out be noticed without reaching the next word:
        // the rows for PLAY end at 92, and HALL OF FAME starts at 94.
        for (LONG y = r.top - 6; y < r.bottom + 6; ++y)
            for (LONG x = r.left - 6; x < r.right + 6; ++x)
                if (Luma(s->GetPixel(x, y)) > 0.6)
                    l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x + 1), b = std::max(b, y + 1);
        // The found box also excludes its right and bottom edge, hence the x + 1 and y + 1 above,
        // so it compares directly with the RECT. One pixel of difference is allowed on each side.
        SCOPED_TRACE(item.word);
        EXPECT_NEAR(l, r.left, 1);
        EXPECT_NEAR(t, r.top, 1);
        EXPECT_NEAR(rr, r.right, 1);
        EXPECT_NEAR(b, r.bottom, 1);
    }
}

TEST_F(Inventory, GameButtonsAreLabelledUnderTheirBoxesBesideTheIndicatorSlots)
{
    CGapiSurface* s = Image(104, u"JPEG");
    ASSERT_NE(s, nullptr);
    struct Button
    {
        const char* name;
        RECT box;
        int labelFrom; // first column the label may use (right of the indicator)
    };
    const Button kButtons[] = {
        {"exit", {13, 271, 38, 282}, 13}, {"pause", {13, 285, 38, 296}, 25}, {"mute", {13, 301, 38, 312}, 25}};
    for (const Button& b : kButtons)
    {
        SCOPED_TRACE(b.name);
        int inside = 0, outside = 0;
        for (LONG y = b.box.top - 2; y < b.box.bottom + 2; ++y)
            for (LONG x = b.box.left - 4; x < b.box.right + 4; ++x)
            {
                DWORD c = s->GetPixel(x, y);
                // A label pixel has all three channels at 216 or more; anything darker in one
                // channel counts as background.
                if (R(c) < 0xD8 || G(c) < 0xD8 || B(c) < 0xD8)
                    continue;
                // Pause and mute may use columns from 25 on, because their 11-pixel indicators
                // cover 14 to 24. Exit has no indicator and may use its full box from 13.
                bool in = x >= b.labelFrom && x < b.box.right && y >= b.box.top && y < b.box.bottom;
                (in ? inside : outside) += 1;
            }
        EXPECT_GE(inside, 6) << "no label under the box";
        EXPECT_EQ(outside, 0) << "label pixels outside their room";
    }
    // The indicators (11 x 11, placed at (14, 291) and (14, 306) left/centre)
    // light up dark slots.
    EXPECT_LT(MeanLuma(s, 14, 286, 25, 297), 0.15);
    // The same 11 x 11 area as above, 15 rows further down, for the mute indicator.
    EXPECT_LT(MeanLuma(s, 14, 301, 25, 312), 0.15);
}

TEST_F(Inventory, TitlePictureLeavesRoomForTheRingAndTheLoadingLine)
{
    CGapiSurface* s = Image(198, u"JPEG");
    ASSERT_NE(s, nullptr);
    // The area is 67 x 67 with its centre pixel at (118, 125), the size of one frame of picture
    // 217.
    EXPECT_LT(MeanLuma(s, 85, 92, 152, 159), 0.3) << "behind the ring centred on (118, 125)";
    EXPECT_LT(MeanLuma(s, 75, 172, 165, 189), 0.2) << "behind LOADING... centred on (120, 180)";
}

TEST_F(Inventory, MissionPanelSlotsSitUnderTheItemsAndBricks)
{
    // The panel is centred on (155, 298): its left edge at x 72, its top at y 276.
    CGapiSurface* s = Image(171);
    ASSERT_NE(s, nullptr);
    const DWORD key = s->GetPixel(0, 0);
    // A single pixel in the key colour would be a hole in the panel, so the rectangle must be free
    // of it. Coordinates are relative to the panel, which is why the callers subtract 72 and 276
    // from screen positions.
    auto inside = [&](int l, int t, int r, int b) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (s->GetPixel(x, y) == key)
                    return false;
        return true;
    };
    // The middle of the first item slot: 142 - 72 = 70 and 14 wide gives x 77, and rows 13 to 26
    // surround y 20. The other slots must show exactly this colour at steps of 15.
    const DWORD well = s->GetPixel(77, 20);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(inside(142 + 15 * i - 72, 289 - 276, 156 + 15 * i - 72, 303 - 276)) << "item " << i;
        EXPECT_EQ(s->GetPixel(77 + 15 * i, 20), well) << "item slot " << i;
    }
    // Likewise for the bricks: the first starts at 89 - 72 = 17 and is 21 wide, so 17 + 10 is its
    // middle column, and 32 is the middle of rows 30 to 34. The pitch is 23.
    const DWORD socket = s->GetPixel(17 + 10, 32);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_TRUE(inside(89 + 23 * k - 72, 306 - 276, 110 + 23 * k - 72, 311 - 276)) << "brick " << k;
        EXPECT_EQ(s->GetPixel(17 + 23 * k + 10, 32), socket) << "brick socket " << k;
    }
    // Point (40, 20) is plain panel, left of the item slots that begin at 70 and above the brick
    // sockets that begin at row 30. Both kinds of recess must be darker than it.
    EXPECT_LT(Luma(well), Luma(s->GetPixel(40, 20)));
    EXPECT_LT(Luma(socket), Luma(s->GetPixel(40, 20)));
}

TEST_F(Inventory, FontsHaveTheirHeightsAndEveryGlyph)
{
    for (const FontStrip& strip : kFonts)
    {
        SCOPED_TRACE("font " + std::to_string(strip.id));
        CGapiBitmapFont* f = Font(strip.id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(static_cast<int>(f->GetHeight()), strip.height);
        const DWORD key = f->GetColorKey();
        EXPECT_EQ(key, f->GetPixel(0, 4));
        // Covers the 95 printable ASCII characters, the range from which the screen texts and key
        // caps tested below are taken.
        for (char16_t c = u' '; c <= u'~'; ++c)
        {
            RECT g = f->GetGlyphRect(c);
            int ink = 0, black = 0;
            for (LONG y = g.top; y < g.bottom; ++y)
                for (LONG x = g.left; x < g.right; ++x)
                {
                    DWORD p = f->GetPixel(x, y);
                    ink += p != key;
                    // Black is counted apart from the key, because a glyph pixel of value 0 would
                    // not show on the screen even though it counts as ink.
                    black += p != key && p == 0;
                }
            EXPECT_GT(f->GetCharWidth(c), 0) << "char " << static_cast<char>(c);
            if (c == u' ')
            {
                EXPECT_EQ(ink, 0) << "the space shows ink";
            }
            else
            {
                EXPECT_GT(ink, 0) << "char " << static_cast<char>(c) << " is empty";
            }
            EXPECT_EQ(black, 0) << "char " << static_cast<char>(c) << " has black (transparent) pixels";
        }
    }
}

// The pieces are cut in the middle of sentences and even words, so their leading spaces and line
// breaks matter: one ends in "At each next move,the" and the next begins with " comp-". The help
// text is right only when they are joined in this order with nothing between.
const char16_t* const kRules[] = {
    u"You need to range planets and rock-\nets to compose vertical, horizontal\nor diagonal lines of at "
    u"least four si-\nmilar objects so they could be des-\ntroyed.The longer line you compose,\nthe "
    u"more points you will get for it.",
    u"\n To move a planet, just click on it\nand then point its new destination.\nPlanets can move only "
    u"in horizon-\ntal or vertical directions,not diago-\nnal ones.Additionally, if you compo-\nse a line "
    u"of five items or more,you\nwill get a colored bonus brick at",
    u"\nthe bottom of the screen.Selecting\nthis brick you will remove all pla-\nnets of the same color "
    u"from the\nscreen.But if you use one brick,you\nwill lose all bricks you have receiv-\ned before.\n "
    u"One shift of a planet is one game\nmove.At each next move,the",
    u" comp-\nuter will place three new planets\non your field.But having composed a\nline,you will get "
    u"one bonus move to\nbe ahead of the computer.\n But the zest of this game is the\nmission bar right "
    u"below the game\nfield. It shows you the color sequ-\nence you ",
    u"have to follow to destroy\nthe planets.If you have managed to\nmatch the first mission item, "
    u"you\nget your score doubled, the second\none - tripled, and so on.\n After completion of each "
    u"mission,\nyou get a rocket.Rockets are tar-\ngets for you as well ",
    u"as planets,but\nthey provide you with additional\n1000 points per line.\n Remember that ignoring an "
    u"assig-\nned mission for a long time will put\nyou in trouble planets will appear\nmore faster and "
    u"in the most unex-\npected places.",
};
// Paired by index with kRules and joined in this order for the help window. The ids are not
// consecutive: 302 is followed by 307.
const UINT kRuleIds[] = {302, 307, 308, 309, 310, 311};

TEST_F(Inventory, StringTableHoldsTheRulesExactly)
{
    for (int i = 0; i < 6; ++i)
    {
        CWideString text = LoadResourceString(kRuleIds[i]);
        EXPECT_TRUE(std::u16string(text.CStr()) == std::u16string(kRules[i])) << "entry " << kRuleIds[i];
        EXPECT_LE(text.Length(), 251) << "entry " << kRuleIds[i];
    }
}

TEST_F(Inventory, HelpTextFitsItsWindowRowByRow)
{
    CWideString joined;
    for (UINT id : kRuleIds)
        joined = CWideString((std::u16string(joined.CStr()) + LoadResourceString(id).CStr()).c_str());
    CTextBox box(joined, RECT{15, 95, 15, 95}, 10, 2, 0, CWideString(u"\n\r\t"), true);
    box.SetFont(Font(175));
    // Asserted before the first row is dereferenced. The count depends on the line breaks in the
    // texts as well as on the box, so editing a rule can change it.
    ASSERT_EQ(box.LineCount(), 43);
    EXPECT_TRUE(std::u16string((*box.lines)[0]->CStr()) == u"You need to range planets and rock-");
    RECT b = box.GetBounds();
    EXPECT_LE(b.right - b.left, 190) << "the widest row leaves the 190-pixel window";
    // The rows follow each other without a gap: 43 rows of 13 pixels make 559.
    EXPECT_EQ(b.bottom - b.top, 43 * 13);
}

TEST_F(Inventory, FrontEndTextsEndBeforeTheirRulesAndControls)
{
    struct Fit
    {
        const char16_t* text;
        int left;  // where the text starts
        int limit; // the first column it must not reach
        int spacing;
    };
    const Fit kFits[] = {
        // high-score rows: position, name, score and date between the rules at 17, 86 and 130
        {u"11", 4, 17, 2},
        {u"Alexandra", 20, 86, 2},
        {u"JONATHAN K", 20, 86, 2},
        {u"0123456789", 20, 86, 2},
        {u"999999", 90, 130, 2},
        {u"12/31/2026", 134, 200, 2},
        {u"10/28/2026", 134, 200, 2},
        // options: texts left of the check boxes (from x 98) and the sliders (from x 96)
        {u"Sound (On\\Off) :", 10, 98, 2},
        {u"Sound Volume :", 10, 96, 2},
        {u"Music (On\\Off) :", 10, 98, 2},
        {u"Music Volume :", 10, 96, 2},
        // name entry: the score value at x 100, the panel's edge at 235
        {u"Your score :  ", 11, 100, 2},
        {u"Enter your name :", 11, 235, 2},
        {u"OK", 161, 229, 2},
    };
    // The limit is itself excluded, so a sum equal to it still fits: a name from x 20 that is 66
    // wide ends in column 85, just before the rule at 86.
    for (const Fit& fit : kFits)
        EXPECT_LE(fit.left + LabelWidth(175, fit.spacing, fit.text), fit.limit) << Narrow(fit.text);

    // Any ten letters or digits fit the name column, except runs of the wide m and w.
    int widest = 0;
    for (char16_t c : std::u16string(u"ABCDEFGHIJKLNOPQRSTUVXYZabcdefghijklnopqrstuvxyz0123456789"))
        widest = std::max(widest, static_cast<int>(Font(175)->GetCharWidth(c)));
    // Ten glyphs have nine gaps of 2 between them. That leaves 86 - 20 - 18 = 48 pixels, so no
    // glyph in the set may be wider than 4.
    EXPECT_LE(20 + 10 * widest + 9 * 2, 86);
    EXPECT_LE(static_cast<int>(Font(175)->GetHeight()), 16) << "a row's frame is 16 pixels high";
}

TEST_F(Inventory, KeyCapsAndSpecialLabelsFitTheirKeys)
{
    // The first four rows are the plain keys, the last four the same keys with shift.
    const char16_t* const kRows[] = {u"\\1234567890-=", u"qwertyuiop[]", u"asdfghjkl;'", u"zxcvbnm,./",
                                     u"\\!@#$%^&*()_+", u"QWERTYUIOP{}", u"ASDFGHJKL:\"", u"ZXCVBNM<>?"};
    CGapiBitmapFont* f = Font(122);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(static_cast<int>(f->GetHeight()), 14);
    for (const char16_t* row : kRows)
        for (const char16_t* c = row; *c; ++c)
        {
            // LabelWidth takes a zero-terminated text, so the single character needs its own
            // two-element array.
            const char16_t one[2] = {*c, 0};
            EXPECT_LE(LabelWidth(122, 1, one), 12) << "key " << static_cast<char>(*c);
        }
    // Labels start 3 pixels into their boxes; the boxes are 33, 40, 50 and 19 wide.
    const std::pair<const char16_t*, int> kSpecial[] = {{u"Caps", 33}, {u"Shift", 40}, {u"Space", 50}, {u"BS", 19}};
    // The last column of the box stays free as well: Caps in 33 pixels may be at most 33 - 1 - 3 =
    // 29 wide, and BS in 19 at most 15.
    for (auto [label, width] : kSpecial)
        EXPECT_LE(3 + LabelWidth(122, 1, label), width - 1) << Narrow(label);
}

TEST_F(Inventory, GameTextsFitThePanelAndTheScreen)
{
    // "Score" and "Hi Score" from x 21, values up to 999999 right-aligned at x 110.
    const int value = LabelWidth(117, 1, u"999999");
    // Takes the widest case, a six-digit value that ends at 110, and keeps at least 2 pixels
    // between the caption and its first digit.
    EXPECT_LE(21 + LabelWidth(117, 1, u"Hi Score") + 2, 110 - value);
    EXPECT_LE(21 + LabelWidth(117, 1, u"Score") + 2, 110 - value);
    // Spacing -1 sets the large letters closer together than their glyph widths. The limit 240 is
    // the width of the full-screen pictures.
    EXPECT_LE(LabelWidth(123, -1, u"Game Over!"), 240);
    EXPECT_LE(LabelWidth(123, 0, u"Pause..."), 240);
}

TEST_F(Inventory, IconsAreThirtyTwoBitPictures)
{
    const std::vector<unsigned char>* bmp = s_resources->Bytes("ICON", 1);
    ASSERT_NE(bmp, nullptr);
    // 54 bytes are the 14-byte BMP file header and the 40-byte info header, enough for the fields
    // read below at offsets 18, 22 and 28.
    ASSERT_GE(bmp->size(), 54u);
    // BMP numbers are little-endian. The top byte is widened to unsigned before the shift, since
    // moving it into the sign bit of an int could overflow.
    auto le32 = [&](const std::vector<unsigned char>& d, size_t at) {
        return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24);
    };
    EXPECT_EQ((*bmp)[0], 'B');
    EXPECT_EQ((*bmp)[1], 'M');
    EXPECT_EQ(le32(*bmp, 18), 64);
    // A BMP height may be negative when the rows are stored from the top down, so just its size is
    // compared.
    EXPECT_EQ(std::abs(le32(*bmp, 22)), 64);
    EXPECT_EQ((*bmp)[28] | (*bmp)[29] << 8, 32);

    for (int size : {32, 48, 64, 128, 256})
    {
        bool ok = false;
        std::string png = restest::ReadFile(std::string(ORBISK_RESOURCE_DIR) + "/icons/hicolor/" +
                                                std::to_string(size) + "x" + std::to_string(size) +
                                                "/apps/orbisk.png",
                                            &ok);
        ASSERT_TRUE(ok) << size;
        // The fields read below end at offset 25: the width is at 16, the height at 20 and the
        // colour type at 25.
        ASSERT_GE(png.size(), 26u);
        // PNG numbers are big-endian. Each char is made unsigned first, as a byte from 0x80 up
        // could otherwise be sign-extended and spoil the higher bits. The bytes 0, 0, 1, 0 give
        // 256.
        auto be32 = [&](size_t at) {
            return static_cast<int>(static_cast<unsigned char>(png[at]) << 24 |
                                    static_cast<unsigned char>(png[at + 1]) << 16 |
                                    static_cast<unsigned char>(png[at + 2]) << 8 |
                                    static_cast<unsigned char>(png[at + 3]));
        };
        EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
        EXPECT_EQ(be32(16), size);
        EXPECT_EQ(be32(20), size);
        // Colour type 6 in the PNG header means true colour with an alpha channel.
        EXPECT_EQ(static_cast<unsigned char>(png[25]), 6) << "RGBA";
    }
}

} // namespace
