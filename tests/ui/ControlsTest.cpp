// Boxes, push and toggle buttons, sliders and edit fields, driven through the
// input listeners of a screen as its frame would drive them.
#include "UiTestSupport.h"

#include "platform/testcontrol.h"
#include "ui/BoxWidget.h"
#include "ui/EditField.h"
#include "ui/ImageButton.h"
#include "ui/Label.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace uitest;

namespace
{

POINT Centre(CWidget& w)
{
    RECT b = w.GetBounds();
    return POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

TEST(BoxWidget, FillsWithOpacityAndOutlinesWhenAsked)
{
    auto target = MakeSurface(20, 20, 0x000000);
    CBoxWidget box(RECT{2, 2, 12, 12}, 0, 0xFF0000, true);
    box.SetColorKey(0xFF0000); // ignored by boxes
    EXPECT_FALSE(box.useColorKey);
    box.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 2, 2), 0xFF0000u);
    EXPECT_EQ(Pixel(*target, 12, 12), 0u);

    box.outlineColor = 0x00FF00;
    box.SetOpacity(128);
    Fill(*target, 0x0000FF);
    box.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 2, 2), 0x00FF00u);  // outline
    EXPECT_EQ(Pixel(*target, 11, 7), 0x00FF00u); // outline, right column
    DWORD inside = Pixel(*target, 6, 6);
    EXPECT_NEAR(static_cast<int>(inside >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(inside & 0xFF), 127, 2);
}

class ButtonTest : public ::testing::Test
{
  protected:
    // Two 10x10 frames: 0 red, 1 green.
    std::unique_ptr<CGapiSurface> strip = [] {
        auto s = MakeSurface(20, 10, 0xFF0000);
        RECT f1{10, 0, 20, 10};
        s->FillRect(&f1, 0x00FF00, 0, nullptr);
        return s;
    }();
    TestScreen screen;
    ~ButtonTest() override { screen.Leave(); }
};

TEST_F(ButtonTest, PushReportsOnlyAReleaseOverTheButton)
{
    CImageButton* b = new CImageButton(RECT{50, 50, 60, 60}, 1, strip.get(), false, true, false);
    b->Attach(&screen, 9);
    EXPECT_EQ(screen.GetHitList().Count(), 0);
    ASSERT_EQ(screen.GetInputListeners().Count(), 1);

    EXPECT_TRUE(screen.Offer(INPUT_STYLUS_DOWN, 55, 55));
    EXPECT_EQ(b->GetState(), 1);
    EXPECT_FALSE(screen.Offer(INPUT_STYLUS_UP, 80, 80));
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_TRUE(screen.presses.empty());

    // Down, slide off (released frame), back on (pressed frame), up inside.
    screen.Offer(INPUT_STYLUS_DOWN, 51, 51);
    screen.Offer(INPUT_STYLUS_MOVE, 70, 51);
    EXPECT_EQ(b->GetSourceRect().left, 0);
    screen.Offer(INPUT_STYLUS_MOVE, 58, 58);
    EXPECT_EQ(b->GetSourceRect().left, 10);
    EXPECT_TRUE(screen.Offer(INPUT_STYLUS_UP, 58, 58));
    ASSERT_EQ(screen.presses.size(), 1u);
    EXPECT_EQ(screen.presses[0].widget, b);
    EXPECT_EQ(screen.presses[0].x, 58);
    EXPECT_EQ(b->GetState(), 0);

    // An up without a down over the button reports nothing.
    screen.Offer(INPUT_STYLUS_UP, 55, 55);
    EXPECT_EQ(screen.presses.size(), 1u);
}

TEST_F(ButtonTest, ToggleReportsOnStylusDownAndAlternatesFrames)
{
    CImageButton* t = new CImageButton(RECT{0, 0, 10, 10}, 1, strip.get(), true, true, false);
    t->Attach(&screen, 3);
    auto target = MakeSurface(10, 10, 0);
    const DWORD shown[] = {0x00FF00, 0xFF0000, 0x00FF00};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(screen.Offer(INPUT_STYLUS_DOWN, 5, 5));
        EXPECT_FALSE(screen.Offer(INPUT_STYLUS_UP, 50, 50));
        t->Draw(target.get());
        EXPECT_EQ(Pixel(*target, 5, 5), shown[i]) << i;
    }
    EXPECT_EQ(screen.presses.size(), 3u);
    EXPECT_FALSE(screen.Offer(INPUT_STYLUS_DOWN, 15, 5));
    EXPECT_EQ(screen.presses.size(), 3u);
}

TEST_F(ButtonTest, AttachedWithIdZeroItIsDrawnButHearsNothing)
{
    CImageButton* b = new CImageButton(RECT{0, 0, 10, 10}, 1, strip.get(), true, true, false);
    b->Attach(&screen, 0);
    EXPECT_EQ(screen.GetDrawList().Count(), 1);
    EXPECT_EQ(screen.GetInputListeners().Count(), 0);
    b->Detach(); // deletes it
    EXPECT_EQ(screen.GetDrawList().Count(), 0);
}

// A screen whose handler lets go of the control on its last report, as a
// handler that switches screens does: the control is deleted inside its own
// OnInput, and nothing of it may be touched afterwards (AddressSanitizer
// reports any access).
class LettingGoScreen : public TestScreen
{
  public:
    size_t letGoOn = 1; // the report that lets go
    bool leave = false; // leave the screen, else detach the control
    void OnWidgetPressed(CWidget* widget, int x, int y) override
    {
        TestScreen::OnWidgetPressed(widget, x, y);
        if (presses.size() != letGoOn)
            return;
        if (leave)
            Leave();
        else
            widget->Detach();
    }
};

TEST(Controls, AHandlerMayLetGoOfTheControlThatReportedThePress)
{
    auto strip = MakeSurface(20, 10, 0xFF0000);
    const struct
    {
        const char* name;
        bool slider;
        bool toggle;
        std::vector<std::pair<DWORD, int>> events; // type, x
        size_t reports;
    } cases[] = {
        {"push button", false, false,
         {{INPUT_STYLUS_DOWN, 5}, {INPUT_STYLUS_MOVE, 6}, {INPUT_STYLUS_UP, 6}}, 1},
        {"toggle button", false, true, {{INPUT_STYLUS_DOWN, 5}, {INPUT_STYLUS_UP, 5}}, 1},
        {"slider", true, false,
         {{INPUT_STYLUS_DOWN, 5}, {INPUT_STYLUS_MOVE, 30}, {INPUT_STYLUS_UP, 30}}, 3},
    };
    for (bool leave : {false, true})
        for (auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (leave ? ", screen left" : ", detached"));
            LettingGoScreen screen;
            screen.leave = leave;
            screen.letGoOn = c.reports;
            CWidget* control =
                c.slider ? static_cast<CWidget*>(
                               new CSlider(RECT{0, 0, 10, 10}, 10, 1, strip.get(), 1, 50, true, false))
                         : new CImageButton(RECT{0, 0, 10, 10}, 1, strip.get(), c.toggle, true, false);
            control->Attach(&screen, 7);
            for (auto& e : c.events)
                screen.QueueInput(MakeInputEvent(e.first, e.second, 5, 0, 0));
            screen.Frame(0);
            EXPECT_EQ(screen.presses.size(), c.reports);
            EXPECT_EQ(screen.GetDrawList().Count(), 0);
            EXPECT_EQ(screen.GetInputListeners().Count(), 0);
        }
}

// A knob of 10 x 10 over its mask: a square of ink with a transparent margin
// of 1 at the left and top, 2 at the right and bottom.
std::unique_ptr<CGapiSurface> MaskedKnob()
{
    auto s = MakeSurface(10, 20, 0xFFFFFF);
    RECT mask{0, 10, 10, 20};
    s->FillRect(&mask, 0x000000, 0, nullptr);
    RECT ink{1, 11, 8, 18};
    s->FillRect(&ink, 0x808080, 0, nullptr);
    return s;
}

TEST(Controls, ButtonsAndSlidersHearTapsWhereTheirPictureShows)
{
    auto knob = MaskedKnob();
    CImageButton button(RECT{20, 20, 30, 30}, 1, knob.get(), true, true, true);
    CSlider slider(RECT{20, 40, 30, 50}, 10, 1, knob.get(), 1, 50, true, true);
    const struct
    {
        int x, y;
        bool button, slider; // the slider's points lie 20 further down
    } cases[] = {
        {20, 25, false, false}, {21, 25, true, true},  {27, 25, true, true},
        {28, 25, false, true},  {77, 25, false, true}, {78, 25, false, false},
        {25, 20, false, false}, {25, 21, true, true},  {25, 27, true, true},
        {25, 28, false, false},
    };
    for (auto& c : cases)
    {
        EXPECT_EQ(button.HitTest(c.x, c.y), c.button) << c.x << ", " << c.y;
        EXPECT_EQ(slider.HitTest(c.x, c.y + 20), c.slider) << c.x << ", " << c.y + 20;
    }
    // Keyed pictures show where they are not the key; plain ones everywhere.
    auto plain = MakeSurface(10, 10, 0x00FF00);
    CImageButton keyed(RECT{0, 0, 10, 10}, 1, plain.get(), true, true, false);
    EXPECT_TRUE(keyed.HitTest(0, 0));
    RECT spot{4, 4, 6, 6};
    plain->FillRect(&spot, 0xFF0000, 0, nullptr);
    keyed.SetColorKeyFromPixel(0, 0);
    EXPECT_FALSE(keyed.HitTest(3, 4));
    EXPECT_TRUE(keyed.HitTest(5, 5));
    keyed.visible = false;
    EXPECT_FALSE(keyed.HitTest(5, 5));
}

class SliderTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CGapiSurface> knob = MakeSurface(24, 24, 0xFFFFFF);
    TestScreen screen;
    // The options screen's volume slider.
    CSlider* slider = new CSlider(RECT{96, 134, 120, 158}, 64, 2, knob.get(), 1, 84, true, false);
    SliderTest() { slider->Attach(&screen, 40); }
    ~SliderTest() override { screen.Leave(); }
};

TEST_F(SliderTest, GeometryOfTheVolumeSlider)
{
    EXPECT_EQ(slider->origin.x, 108);
    EXPECT_EQ(slider->origin.y, 146);
    EXPECT_EQ(Centre(*slider).x, 108);
    EXPECT_TRUE(slider->HitTest(96, 146));
    EXPECT_TRUE(slider->HitTest(203, 146));
    EXPECT_FALSE(slider->HitTest(204, 146));
    EXPECT_FALSE(slider->HitTest(95, 146));
    slider->SetValue(32);
    EXPECT_EQ(Centre(*slider).x, 150);
    slider->SetValue(65); // above the maximum: ignored
    EXPECT_EQ(slider->GetValue(), 32u);
    EXPECT_EQ(Centre(*slider).x, 150);
}

TEST_F(SliderTest, DraggingGivesEqualSharesAndHoldsTheKnobAtTheEnds)
{
    const struct
    {
        int x;
        unsigned value;
        int knobX;
    } cases[] = {
        {100, 0, 108}, {108, 0, 108}, {150, 32, 150}, {191, 64, 191},
        {192, 64, 192}, {300, 64, 192}, {-40, 0, 108}, // left of the window
    };
    ASSERT_TRUE(screen.Offer(INPUT_STYLUS_DOWN, 120, 146));
    for (auto& c : cases)
    {
        EXPECT_TRUE(screen.Offer(INPUT_STYLUS_MOVE, c.x, -25)) << c.x; // also above the screen
        EXPECT_EQ(slider->GetValue(), c.value) << c.x;
        EXPECT_EQ(Centre(*slider).x, c.knobX) << c.x;
        EXPECT_EQ(Centre(*slider).y, 146) << c.x;
    }
    EXPECT_EQ(screen.presses.size(), 1u + sizeof(cases) / sizeof(cases[0]));
    EXPECT_FALSE(screen.Offer(INPUT_STYLUS_UP, 300, 300)); // off the track: no change
    EXPECT_FALSE(screen.Offer(INPUT_STYLUS_MOVE, 150, 146)); // no longer dragging
    EXPECT_EQ(slider->GetValue(), 0u);
}

TEST_F(SliderTest, TapsOnAndBesideTheTrack)
{
    EXPECT_FALSE(screen.Offer(INPUT_STYLUS_DOWN, 90, 146));
    EXPECT_TRUE(screen.presses.empty());
    EXPECT_TRUE(screen.Offer(INPUT_STYLUS_DOWN, 300 - 100, 146));
    EXPECT_EQ(slider->GetValue(), 64u);
    EXPECT_TRUE(screen.Offer(INPUT_STYLUS_UP, 100, 146));
    EXPECT_EQ(slider->GetValue(), 0u);
    EXPECT_EQ(Centre(*slider).x, 108);
    ASSERT_EQ(screen.presses.size(), 2u);
    EXPECT_EQ(screen.presses[1].widget, slider);
}

TEST(Slider, VerticalSliderHoldsTheNearestEndAboveAndBelowTheScreen)
{
    auto knob = MakeSurface(20, 10, 0xFFFFFF);
    CSlider s(RECT{10, 100, 30, 110}, 10, 0, knob.get(), 0, 100, true, false);
    EXPECT_TRUE(s.HitTest(20, 209));
    EXPECT_FALSE(s.HitTest(20, 210));
    s.DragTo(500, -30);
    EXPECT_EQ(s.GetValue(), 0u);
    EXPECT_EQ(Centre(s).y, 105);
    EXPECT_EQ(Centre(s).x, 20);
    s.DragTo(-500, 400);
    EXPECT_EQ(s.GetValue(), 10u);
    EXPECT_EQ(Centre(s).y, 205);
    s.DragTo(20, 155);
    EXPECT_EQ(s.GetValue(), 5u); // half the track: 50 % of 11 shares
}

class EditFieldTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CGapiBitmapFont> font = MakeFont();
    CEditField field{RECT{0, 0, 60, 16}, 0, true};
    EditFieldTest() { field.SetFontAndSpacing(font.get(), 0); }
    ~EditFieldTest() override { TestSetVirtualClock(false); }
};

TEST_F(EditFieldTest, LimitsCutAndRefuseInPlainAndPasswordMode)
{
    EXPECT_FALSE(field.Backspace());
    field.SetMaxLength(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(field.InsertChar(static_cast<WCHAR>(u'a' + i)));
    EXPECT_FALSE(field.InsertChar(u'k'));
    EXPECT_TRUE(CWideString::Equals(field.GetText(), u"abcdefghij"));
    field.SetMaxLength(5);
    EXPECT_TRUE(CWideString::Equals(field.GetText(), u"abcde"));
    EXPECT_TRUE(field.Backspace());
    EXPECT_TRUE(field.InsertText(CWideString(u" ")));
    EXPECT_TRUE(CWideString::Equals(field.GetText(), u"abcd "));

    field.SetPasswordMode(true, u'*');
    EXPECT_TRUE(CWideString::Equals(field.label->GetText(), u"*****"));
    field.SetMaxLength(3);
    EXPECT_TRUE(CWideString::Equals(field.GetText(), u"abc"));
    EXPECT_TRUE(CWideString::Equals(field.label->GetText(), u"***"));
    // Room is checked for one character; a longer insert is cut to the limit.
    field.SetMaxLength(4);
    EXPECT_TRUE(field.InsertText(CWideString(u"xyz")));
    EXPECT_TRUE(CWideString::Equals(field.GetText(), u"abcx"));
}

TEST_F(EditFieldTest, TappingFocusesAndDestroyingClearsTheFocus)
{
    TestScreen screen;
    CEditField* other = new CEditField(RECT{0, 30, 60, 46}, 0, true);
    other->Attach(&screen, 12);
    SetFocusedEditField(&field);
    EXPECT_FALSE(screen.Offer(INPUT_STYLUS_DOWN, 5, 5));
    EXPECT_EQ(GetFocusedEditField(), &field);
    EXPECT_TRUE(screen.Offer(INPUT_STYLUS_DOWN, 5, 35));
    EXPECT_EQ(GetFocusedEditField(), other);
    screen.Leave(); // deletes the field
    EXPECT_EQ(GetFocusedEditField(), nullptr);
}

// Is the caret (white at half opacity over the focused dark grey) at x?
bool CaretAt(CGapiSurface& target, int x)
{
    DWORD p = Pixel(target, x, 8);
    int r = static_cast<int>(p >> 16);
    return r > 140 && r < 180;
}

TEST_F(EditFieldTest, ALongTextShowsItsEndNextToTheCaretWhichBlinksIn400msPhases)
{
    field.SetText(CWideString(u"a text far wider than the field"));
    SetFocusedEditField(&field);
    auto target = MakeSurface(60, 16, 0);
    // Margin 3 and caret 2 wide: the caret covers columns 55 and 56, the text
    // ends right before it with the white left column of its last glyph.
    const int caretX = 60 - 3 - 2;
    const int lastGlyph = caretX - CharWidth(u'd');
    const int glyphTop = 8 - kFontHeight / 2;

    TestSetVirtualClock(true, 10000);
    const struct
    {
        DWORD advance;
        bool caret;
    } frames[] = {
        {0, false},   // the first draw turns it on, undrawn
        {100, true},  {299, true}, // 399 ms into the phase
        {1, false},   // 400 ms: it turns off
        {399, false}, {1, false},  // 800 ms: it turns on, undrawn
        {1, true},
    };
    int i = 0;
    for (auto& f : frames)
    {
        TestAdvanceClock(f.advance);
        field.Draw(target.get());
        EXPECT_EQ(CaretAt(*target, caretX), f.caret) << "frame " << i;
        EXPECT_EQ(CaretAt(*target, caretX + 1), f.caret) << "frame " << i;
        ++i;
    }
    EXPECT_EQ(Pixel(*target, lastGlyph, glyphTop), kGlyphColour);
    EXPECT_EQ(Pixel(*target, 0, 0), 0x808080u); // the focused border
    EXPECT_EQ(Pixel(*target, 1, 1), 0x404040u); // the focused background

    // Unfocused: no caret, lighter background, darker border.
    SetFocusedEditField(nullptr);
    field.Draw(target.get());
    EXPECT_FALSE(CaretAt(*target, caretX));
    EXPECT_EQ(Pixel(*target, 0, 0), 0x404040u);
    EXPECT_EQ(Pixel(*target, 1, 1), 0x808080u);
}

TEST_F(EditFieldTest, AShortTextStartsAtTheMargin)
{
    field.SetText(CWideString(u"ab"));
    auto target = MakeSurface(60, 16, 0);
    field.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 3, 8 - kFontHeight / 2), kGlyphColour);
    EXPECT_EQ(Pixel(*target, 3 + CharWidth(u'a'), 8 - kFontHeight / 2), kGlyphColour);

    // The inner canvas the text is cut by is made once, and again only when
    // the margin (or the field's size) changes: the text then starts at the
    // new margin.
    CCanvasWidget* inner = field.inner;
    field.Draw(target.get());
    EXPECT_EQ(field.inner, inner);
    field.SetMargin(6);
    field.Draw(target.get());
    EXPECT_EQ(Pixel(*target, 3, 8 - kFontHeight / 2), 0x808080u);
    EXPECT_EQ(Pixel(*target, 6, 8 - kFontHeight / 2), kGlyphColour);
    EXPECT_EQ(field.inner->GetBounds().right - field.inner->GetBounds().left, 60 - 2 * 6);
}

} // namespace
