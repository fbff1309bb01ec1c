// Labels, number labels and text boxes: sizes, anchors, line splitting and
// what the rendered canvas shows.
#include "UiTestSupport.h"

#include "ui/Label.h"
#include "ui/NumberLabel.h"
#include "ui/TextBox.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{

// Reads the width from the bounds, whose right edge is exclusive. The tests use it to see the size
// a widget worked out from its text, in place of the rectangle it was built with.
int Width(CWidget& w)
{
    RECT b = w.GetBounds();
    return b.right - b.left;
}

int Height(CWidget& w)
{
    RECT b = w.GetBounds();
    return b.bottom - b.top;
}

// Widgets get the font as a bare pointer. Being a member, it outlives the labels and boxes that
// each test makes as locals.
class TextTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CGapiBitmapFont> font = MakeFont();
};

// The other tests compute their expected sizes with TextWidth and kFontHeight, so this one first
// checks that those helpers agree with the font itself.
TEST_F(TextTest, TheTestFontMeasuresAsBuilt)
{
    ASSERT_TRUE(font->IsFontCreated());
    EXPECT_EQ(font->GetStringWidth(u"LOADING..."), TextWidth(u"LOADING..."));
    EXPECT_EQ(static_cast<int>(font->GetHeight()), kFontHeight);
}

TEST_F(TextTest, LetterSpacingWidensByTheGapsBetweenCharacters)
{
    // Text of n characters has n - 1 gaps: the ten of LOADING... at spacing 2 gain 9 * 2 = 18, and
    // a single A gains nothing. The empty string counts as minus one gap.
    const struct
    {
        const char16_t* text;
        int spacing;
        int extra;
    } cases[] = {
        {u"LOADING...", 2, 18}, {u"LOADING...", 0, 0}, {u"A", 5, 0}, {u"", 1, -1}, {u"ab", -1, -1},
    };
    for (auto& c : cases)
    {
        CLabel label(CWideString(c.text), RECT{0, 0, 0, 0}, 0, c.spacing, true);
        label.SetFont(font.get());
        // The absolute value matters for the empty string, where the sum would be a negative
        // width.
        EXPECT_EQ(Width(label), std::abs(TextWidth(c.text) + c.extra)) << (int)c.spacing;
        EXPECT_EQ(Height(label), kFontHeight);
    }
}

TEST_F(TextTest, ACentredLabelStaysCentredWhenItsTextGrows)
{
    CLabel label(CWideString(u"Hi"), RECT{0, 0, 0, 0}, 0, 0, true);
    label.SetFont(font.get());
    label.SetPosition(120, 180, 1, 1);
    // The text changes after the position was set, so the box has to be worked out again from the
    // anchor. Half the width is rounded down: a width of 21 would put the left edge at 110.
    label.SetText(CWideString(u"A much longer caption"));
    RECT b = label.GetBounds();
    int w = TextWidth(u"A much longer caption");
    EXPECT_EQ(b.right - b.left, w);
    EXPECT_EQ(b.left, 120 - (w >> 1));
    EXPECT_EQ(b.top, 180 - (kFontHeight >> 1));
}

TEST_F(TextTest, NumberLabelShowsTheDecimalForm)
{
    CNumberLabel n(-5, RECT{0, 0, 0, 0}, 0, true, 0);
    n.SetFont(font.get());
    EXPECT_TRUE(CWideString::Equals(n.GetText(), u"-5"));
    EXPECT_EQ(Width(n), TextWidth(u"-5"));
    n.SetValue(0);
    EXPECT_TRUE(CWideString::Equals(n.GetText(), u"0"));
    EXPECT_EQ(n.GetValue(), 0);
    n.SetValue(1234567);
    EXPECT_TRUE(CWideString::Equals(n.GetText(), u"1234567"));
}

TEST_F(TextTest, RenderedGlyphsAreDrawnAndBlackIsTransparent)
{
    CLabel label(CWideString(u"AB"), RECT{0, 0, 0, 0}, 0, 2, true);
    label.SetFont(font.get());
    label.SetPosition(10, 20, 0, 0);
    // Red differs from both the glyph colour and black, so a pixel the label left alone can be
    // told from one it painted.
    auto target = MakeSurface(40, 40, 0xFF0000);
    label.Draw(target.get());
    const int b = 10 + CharWidth(u'A') + 2; // B starts after A and the spacing
    EXPECT_EQ(Pixel(*target, 10, 20), kGlyphColour); // A's top row
    EXPECT_EQ(Pixel(*target, 10, 27), kGlyphColour); // A's left column
    EXPECT_EQ(Pixel(*target, 11, 23), 0xFF0000u);    // black glyph pixel: transparent
    EXPECT_EQ(Pixel(*target, 12, 25), 0xFF0000u);    // glyph background: transparent
    EXPECT_EQ(Pixel(*target, b - 1, 20), 0xFF0000u); // the gap
    EXPECT_EQ(Pixel(*target, b, 20), kGlyphColour);
}

TEST_F(TextTest, WithoutAFontALabelKeepsItsSizeAndShowsNothing)
{
    CLabel label(CWideString(u"text"), RECT{5, 5, 25, 15}, 0, 0, true);
    EXPECT_EQ(Width(label), 20);
    auto target = MakeSurface(30, 30, 0x00FF00);
    label.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 10, 10), 0x00FF00u);
}

TEST_F(TextTest, TextBoxSplitsAtSeparatorsAndIsLinesTimesFontHeight)
{
    // A run of separators makes one break and leading ones are dropped, but a trailing one leaves
    // an empty last line. Empty text still counts as one line.
    const struct
    {
        const char16_t* text;
        int lines;
    } cases[] = {
        {u"a\n\nb", 2}, {u"a\n", 2}, {u"", 1}, {u"\r\tone\ttwo\n\nthree", 3},
    };
    for (auto& c : cases)
    {
        CTextBox box(CWideString(c.text), RECT{0, 0, 0, 0}, 0, 0, 0, CWideString(u"\n\r\t"), true);
        EXPECT_EQ(box.LineCount(), 0); // no font: not split yet
        box.SetFont(font.get());
        EXPECT_EQ(box.LineCount(), c.lines);
        EXPECT_EQ(Height(box), c.lines * kFontHeight);
    }
}

TEST_F(TextTest, TextBoxIsAsWideAsItsWidestLineAsDrawn)
{
    // With spacing, the line of more narrow characters is the wider one.
    CTextBox box(CWideString(u"mmm\n!!!!"), RECT{0, 0, 0, 0}, 0, 3, 0, CWideString(u"\n"), true);
    box.SetFont(font.get());
    // Three characters have two gaps and four have three. Taking the larger sum keeps the
    // expectation right whichever line is wider in the test font.
    int a = TextWidth(u"mmm") + 3 * 2;
    int b = TextWidth(u"!!!!") + 3 * 3;
    EXPECT_EQ(Width(box), std::max(a, b));
}

TEST_F(TextTest, LineSpacingSeparatesLinesAndSizesTheBox)
{
    CTextBox box(CWideString(u"AA\nAA\nAA"), RECT{0, 0, 0, 0}, 0, 0, 4, CWideString(u"\n"), true);
    box.SetFont(font.get());
    // Line spacing goes between lines only: three lines have two gaps, and nothing is added below
    // the last.
    EXPECT_EQ(Height(box), 3 * kFontHeight + 2 * 4);
    auto target = MakeSurface(40, 60, 0x000080);
    box.Draw(target.get());
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(Pixel(*target, 0, line * (kFontHeight + 4)), kGlyphColour) << line;
    EXPECT_EQ(Pixel(*target, 0, kFontHeight + 1), 0x000080u); // inside the gap
}

// Left edge of the glyph pixels in row 0 of line `line` of a drawn box.
int FirstGlyphColumn(CGapiSurface& s, int line, int width)
{
    // Scans only the top pixel row of the line and assumes a box without line spacing, since lines
    // are taken to be kFontHeight apart.
    for (int x = 0; x < width; ++x)
        if (Pixel(s, x, line * kFontHeight) == kGlyphColour)
            return x;
    // No column can be -1, so a line that was not drawn fails the comparison.
    return -1;
}

TEST_F(TextTest, TextBoxAlignmentsWithAndWithoutLetterSpacing)
{
    // The first line sets the width of the box; the shorter second line is the one whose left edge
    // moves with the alignment.
    const char16_t* text = u"mmmmmm\n!!";
    for (int spacing : {0, 2})
    {
        int wide = TextWidth(u"mmmmmm") + spacing * 5;
        int narrow = TextWidth(u"!!") + spacing;
        // When centring, each width is halved and rounded down by itself. Widths of 12 and 5 give
        // 6 - 2 = 4, where halving the difference would give 3.
        const struct
        {
            int alignment;
            int expectedLeft;
        } cases[] = {
            {TEXT_ALIGN_LEFT, 0},
            {TEXT_ALIGN_CENTER, spacing ? (wide >> 1) - (narrow >> 1) : wide / 2 - narrow / 2},
            {TEXT_ALIGN_RIGHT, wide - narrow},
        };
        for (auto& c : cases)
        {
            CTextBox box(CWideString(text), RECT{0, 0, 0, 0}, 0, spacing, 0, CWideString(u"\n"),
                         true);
            box.SetFont(font.get());
            box.SetAlignment(TEXT_ALIGN_RIGHT); // a change of mind must leave no trace
            // Drawing while right-aligned lets the box render that layout before the alignment
            // changes, so the next Draw has something old to replace.
            box.Draw(nullptr);
            box.SetAlignment(c.alignment);
            auto target = MakeSurface(wide, 2 * kFontHeight, 0);
            box.Draw(target.get());
            EXPECT_EQ(FirstGlyphColumn(*target, 1, wide), c.expectedLeft)
                << "spacing " << spacing << " alignment " << c.alignment;
            // Only a right-aligned second line reaches the last column; otherwise that pixel must
            // still be background.
            if (c.alignment != TEXT_ALIGN_RIGHT)
            {
                EXPECT_EQ(Pixel(*target, wide - 1, kFontHeight), 0u) << "old right-aligned line";
            }
        }
    }
}

} // namespace
