// Bitmap fonts: cells between separators, the space, unknown characters,
// text alignment and transparency.
#include <gtest/gtest.h>

#include "Fixtures.h"

using fixtures::kFontBackground;
using fixtures::kFontInk;
using fixtures::MakeFont;
using fixtures::TestGlyphWidth;

namespace
{

constexpr DWORD kBack = 0x123456;

// Columns of row 0 of the target that text inked: [first, last], or {-1, -1}.
std::pair<int, int> InkedColumns(const CGapiSurface& s)
{
    int first = -1, last = -1;
    for (int x = 0; x < int(s.GetWidth()); ++x)
        if (s.GetPixel(x, 0) == kFontInk)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

} // namespace

TEST(GdFont, WidthsAreTheCellsWithoutSeparators)
{
    auto font = MakeFont(95, 6);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetHeight(), 6u);
    struct Case
    {
        const char16_t* text;
        LONG width;
    } cases[] = {
        {u"!", TestGlyphWidth(0)},
        {u"\"", TestGlyphWidth(1)},
        {u"A", TestGlyphWidth('A' - '!')},
        {u"~", TestGlyphWidth(93)},
        {u" ", TestGlyphWidth(94)},          // the extra glyph is the space
        {u"\u00e9", TestGlyphWidth(94)},     // outside the set: as the space
        {u"\t", TestGlyphWidth(94)},
        {u"\u007f", TestGlyphWidth(94)},
        {u"!\"#$", 1 + 2 + 3 + 4},
        {u"", 0},
    };
    for (const Case& c : cases)
    {
        LONG sum = 0;
        for (const char16_t* p = c.text; *p; ++p)
            sum += font->GetCharWidth(*p);
        EXPECT_EQ(font->GetStringWidth(c.text), c.width);
        EXPECT_EQ(sum, c.width);
    }
    EXPECT_EQ(font->GetStringWidth(nullptr), 0);
}

TEST(GdFont, OtherLanguagesLettersFollowTheSpaceInTheDefaultOrder)
{
    // 95 + 223 Latin (U+00A1 .. U+017F) + 96 Cyrillic (U+0400 .. U+045F) + 10 marks
    auto full = MakeFont(424, 6);
    ASSERT_TRUE(full);
    // Half way: a strip that ends inside the Cyrillic letters.
    auto part = MakeFont(95 + 223 + 10, 6);
    ASSERT_TRUE(part);
    const LONG space = TestGlyphWidth(94);
    struct Case
    {
        char16_t c;
        int cell;     // in the full strip
        bool inPart;  // the shorter strip has it
    } cases[] = {
        {u'A', 'A' - '!', true},
        {u'\u00a1', 95, true},                   // the first letter after the space
        {u'\u00e9', 95 + 0xE9 - 0xA1, true},
        {u'\u017f', 95 + 222, true},
        {u'\u0400', 95 + 223, true},
        {u'\u0416', 95 + 223 + 0x16, false},      // beyond the shorter strip
        {u'\u045f', 95 + 223 + 95, false},
        {u'\u2013', 95 + 223 + 96, false},
        {u'\u20ac', 95 + 223 + 96 + 9, false},
        {u'\u00a0', -1, false},                   // no cell anywhere: the space
        {u'\u0180', -1, false},
        {u'\u2015', -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(full->GetCharWidth(c.c), c.cell < 0 ? space : TestGlyphWidth(c.cell));
        EXPECT_EQ(part->GetCharWidth(c.c), c.inPart ? TestGlyphWidth(c.cell) : space);
        EXPECT_EQ(full->HasGlyph(c.c), c.cell >= 0);
        EXPECT_EQ(part->HasGlyph(c.c), c.inPart);
    }
    EXPECT_TRUE(part->HasGlyph(u' '));
    // Cells past the known letters are not used.
    auto longer = MakeFont(500, 6);
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->GetCharWidth(u'\u20ac'), TestGlyphWidth(95 + 223 + 96 + 9));
}

TEST(GdFont, StripWithTooFewCellsIsRefused)
{
    auto font = MakeFont(94, 6, false); // the space is missing
    EXPECT_EQ(font->CreateFont(nullptr, kFontBackground, GDFONT_STRIP), GDERR_BADFONT);
    EXPECT_EQ(font->GetCharWidth(u'!'), 0);
    CGapiSurface target;
    target.CreateSurface(GDSURFACE_EMPTY, 10, 6);
    EXPECT_EQ(target.DrawTextW(0, 0, u"!", font.get(), GDDRAWTEXT_LEFT), GDERR_BADFONT);

    CGapiBitmapFont empty;
    EXPECT_EQ(empty.CreateFont(nullptr, 0, GDFONT_STRIP), GDERR_NOSURFACE);

    // Loading a new picture into a font forgets the old strip's cells.
    auto reloaded = MakeFont(95, 6);
    ASSERT_EQ(reloaded->GetCharWidth(u'$'), 4);
    reloaded->CreateSurface(GDSURFACE_EMPTY, 3, 3);
    EXPECT_FALSE(reloaded->IsFontCreated());
    EXPECT_EQ(reloaded->GetCharWidth(u'$'), 0);
}

TEST(GdFont, CharacterSetGivenByTheCaller)
{
    auto font = MakeFont(3, 6, false);
    ASSERT_EQ(font->CreateFont(u"AB ", kFontBackground, GDFONT_STRIP), GD_OK);
    EXPECT_EQ(font->GetCharWidth(u'A'), 1);
    EXPECT_EQ(font->GetCharWidth(u'B'), 2);
    EXPECT_EQ(font->GetCharWidth(u' '), 3);
    EXPECT_EQ(font->GetCharWidth(u'!'), 3); // not in the set: the space
}

TEST(GdText, AlignmentFlagsPlaceTheTextOnX)
{
    auto font = MakeFont(95, 6);
    const char16_t* text = u"#$!"; // widths 3 + 4 + 1 = 8
    ASSERT_EQ(font->GetStringWidth(text), 8);
    struct Case
    {
        DWORD flags;
        int first;
    } cases[] = {
        {GDDRAWTEXT_LEFT, 20},
        {0, 20},
        {GDDRAWTEXT_CENTER, 16},
        {GDDRAWTEXT_RIGHT, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        auto target = fixtures::Solid(40, 8, kBack);
        EXPECT_EQ(target->DrawTextW(20, 0, text, font.get(), c.flags), GD_OK);
        EXPECT_EQ(InkedColumns(*target), std::make_pair(c.first, c.first + 7));
    }
}

TEST(GdText, KeyColourIsTransparentAndUnknownCharactersDrawAsSpace)
{
    auto font = MakeFont(95, 6);
    auto target = fixtures::Solid(20, 8, kBack);
    // "!" (1), an unknown character (space, 3), "!" (1), drawn at y = 1.
    EXPECT_EQ(target->DrawTextW(2, 1, u"!\u20ac!", font.get(), GDDRAWTEXT_LEFT), GD_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool ink = y == 1 && (x == 2 || x == 6);
            ASSERT_EQ(target->GetPixel(x, y), ink ? kFontInk : kBack) << x << "," << y;
        }
}

TEST(GdText, ClippedAtTheEdgesAndWithOpacity)
{
    auto font = MakeFont(95, 6);
    const char16_t* text = u"$$$"; // three glyphs of width 4
    auto left = fixtures::Solid(10, 6, kBack);
    EXPECT_EQ(left->DrawTextW(-6, 0, text, font.get(), GDDRAWTEXT_LEFT), GD_OK);
    EXPECT_EQ(InkedColumns(*left), std::make_pair(0, 5));

    auto right = fixtures::Solid(10, 6, kBack);
    EXPECT_EQ(right->DrawTextW(7, -3, text, font.get(), GDDRAWTEXT_LEFT), GD_OK);
    EXPECT_EQ(right->GetPixel(7, 0), kBack); // the ink row lies above the target
    EXPECT_EQ(right->DrawTextW(7, 0, text, font.get(), GDDRAWTEXT_LEFT), GD_OK);
    EXPECT_EQ(InkedColumns(*right), std::make_pair(7, 9));

    auto faded = fixtures::Solid(10, 6, 0);
    const GDBLTFASTFX half{128};
    EXPECT_EQ(faded->DrawTextW(0, 0, u"!", font.get(), GDDRAWTEXT_LEFT, nullptr,
                               GDBLTFAST_OPACITY, &half),
              GD_OK);
    EXPECT_EQ(faded->GetPixel(0, 0), 0x808080u);
    EXPECT_EQ(faded->GetPixel(0, 1), 0u);
}
