// The on-screen keyboard as the name-entry screen builds it: layers, special
// keys, ids, and what reaches the focused edit field. Each key press flashes
// the key for 70 ms of nested frames on the real clock.
#include "UiTestSupport.h"

#include "ui/BoxWidget.h"
#include "ui/EditField.h"
#include "ui/Label.h"
#include "ui/OnScreenKeyboard.h"
#include "platform/testcontrol.h"
#include "support/Helpers.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{

const int kX = 13, kY = 140;

// Centre of key k of a row (row 0 has no special key at its left).
POINT KeyAt(int row, int k)
{
    static const int special[4] = {0, 33, 40, 50};
    int left = row == 0 ? kX : kX + special[row] + 1;
    return POINT{left + 15 * k + 7, kY + 15 * row + 7};
}
const POINT kCaps{kX + 5, kY + 15 + 7}, kShift{kX + 5, kY + 30 + 7}, kSpace{kX + 5, kY + 45 + 7},
    kBackspace{kX + 200, kY + 7};

class KeyboardTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CGapiBitmapFont> font = MakeFont();
    std::unique_ptr<CGapiSurface> backBuffer = MakeSurface(240, 320, 0);
    TestScreen screen;
    CEditField field{RECT{20, 100, 200, 120}, 3, true};
    COnScreenKeyboard* kb = nullptr;

    KeyboardTest()
    {
        screen.CreateResources(nullptr, backBuffer.get(), nullptr, nullptr);
        field.SetFontAndSpacing(font.get(), 1);
        SetFocusedEditField(&field);
        kb = CreateKeyboard(&screen, 0, kX, kY, 4, 0x808080, 0, 255, font.get(), 1);
    }
    ~KeyboardTest() override
    {
        DestroyKeyboard();
        screen.Leave();
    }

    // The widget the screen's hit test would find at (x, y).
    CWidget* WidgetAt(POINT p)
    {
        const CGrowArray<CWidget*>& hits = screen.GetHitList();
        for (int i = 0; i < hits.Count(); ++i)
            if (hits[i]->HitTest(p.x, p.y))
                return hits[i];
        return nullptr;
    }
    bool Tap(POINT p)
    {
        CWidget* w = WidgetAt(p);
        EXPECT_NE(w, nullptr) << p.x << "," << p.y;
        return w && kb->HandleKeyboardPress(w);
    }
    bool Typed(const char16_t* text) { return CWideString::Equals(field.GetText(), text); }
};

TEST_F(KeyboardTest, BuildsBothLayersOnTheScreenWithThePlainOneShowing)
{
    EXPECT_EQ(CreateKeyboard(&screen, 50, 0, 0, 0, 0, 0, 0, nullptr, 0), kb);
    EXPECT_EQ(GetKeyboard(), kb);
    EXPECT_FALSE(kb->IsShifted());
    // 46 character keys per layer and 4 special keys, each with a label.
    EXPECT_EQ(kb->charBoxes[0].Count(), 46);
    EXPECT_EQ(kb->charBoxes[1].Count(), 46);
    EXPECT_EQ(screen.GetHitList().Count(), 96);
    EXPECT_EQ(screen.GetDrawList().Count(), 192);

    RECT all = {1000, 1000, -1000, -1000};
    const CGrowArray<CWidget*>& hits = screen.GetHitList();
    for (int i = 0; i < hits.Count(); ++i)
    {
        RECT b = hits[i]->GetBounds();
        all = RECT{std::min(all.left, b.left), std::min(all.top, b.top),
                   std::max(all.right, b.right), std::max(all.bottom, b.bottom)};
    }
    EXPECT_EQ(all.right - all.left, 214);
    EXPECT_EQ(all.bottom - all.top, 59);
    EXPECT_EQ(all.left, kX);

    const struct
    {
        POINT at;
        int id;
    } ids[] = {{KeyAt(2, 0), 202}, {KeyAt(0, 0), 105 + '\\'}, {KeyAt(0, 12), 105 + '='},
               {KeyAt(3, 9), 105 + '/'}, {kBackspace, 101}, {kShift, 102}, {kCaps, 103},
               {kSpace, 104}};
    for (auto& c : ids)
    {
        CWidget* w = WidgetAt(c.at);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->GetId(), c.id);
        EXPECT_EQ(w->GetDepth(), 4);
    }
    kb->SetShiftLayer(true);
    EXPECT_EQ(WidgetAt(KeyAt(2, 0))->GetId(), 170);
    EXPECT_EQ(WidgetAt(KeyAt(2, 10))->GetId(), 105 + '"');
}

TEST_F(KeyboardTest, ShiftIsOneShotAndCapsStays)
{
    EXPECT_FALSE(Tap(kShift));
    EXPECT_TRUE(kb->IsShifted());
    EXPECT_TRUE(Tap(KeyAt(2, 0)));
    EXPECT_TRUE(Typed(u"A"));
    EXPECT_FALSE(kb->IsShifted());

    EXPECT_FALSE(Tap(kCaps));
    EXPECT_TRUE(Tap(KeyAt(2, 0)));
    EXPECT_TRUE(Tap(KeyAt(3, 4))); // b
    EXPECT_TRUE(Typed(u"AAB"));
    EXPECT_TRUE(kb->IsShifted());
    Tap(kCaps);
    EXPECT_FALSE(kb->IsShifted());
    EXPECT_FALSE(kb->IsCapsLock());
    EXPECT_TRUE(Tap(KeyAt(2, 0)));
    EXPECT_TRUE(Typed(u"AABa"));
}

TEST_F(KeyboardTest, ShiftTogglesTheLayerWithoutTouchingCaps)
{
    Tap(kShift);
    Tap(kShift);
    EXPECT_FALSE(kb->IsShifted());
    Tap(kCaps);
    Tap(kShift);
    EXPECT_FALSE(kb->IsShifted());
    EXPECT_TRUE(kb->IsCapsLock());
    Tap(kCaps);
    EXPECT_FALSE(kb->IsCapsLock());
    EXPECT_FALSE(kb->IsShifted());
    EXPECT_TRUE(Typed(u""));
}

TEST_F(KeyboardTest, BackslashSpaceAndBackspace)
{
    EXPECT_FALSE(Tap(kBackspace));
    EXPECT_TRUE(Typed(u""));
    Tap(KeyAt(0, 0));
    Tap(kShift);
    Tap(KeyAt(0, 0));
    EXPECT_FALSE(kb->IsShifted());
    EXPECT_FALSE(Tap(kSpace));
    Tap(KeyAt(0, 1));
    EXPECT_TRUE(Typed(u"\\\\ 1"));
    Tap(kBackspace);
    EXPECT_TRUE(Typed(u"\\\\ "));
}

TEST_F(KeyboardTest, AFullFieldStillDropsTheOneShotShift)
{
    field.SetMaxLength(1);
    Tap(KeyAt(2, 0));
    Tap(kShift);
    EXPECT_TRUE(Tap(KeyAt(2, 1)));
    EXPECT_TRUE(Typed(u"a"));
    EXPECT_FALSE(kb->IsShifted());
}

TEST_F(KeyboardTest, OtherWidgetsAndHiddenKeyIdsAreNotKeys)
{
    CBoxWidget* stranger = new CBoxWidget(RECT{0, 0, 10, 10}, 1, 0, true);
    stranger->Attach(&screen, 170); // the id of the hidden capital A
    stranger->SetOpacity(20);
    EXPECT_FALSE(kb->HandleKeyboardPress(stranger));
    EXPECT_EQ(stranger->opacity, 20); // not flashed
    EXPECT_TRUE(Typed(u""));
    EXPECT_FALSE(kb->HandleKeyboardPress(nullptr));
}

TEST_F(KeyboardTest, WithoutAFocusedFieldKeysOnlyFlash)
{
    SetFocusedEditField(nullptr);
    EXPECT_TRUE(Tap(KeyAt(2, 0)));
    EXPECT_FALSE(Tap(kShift));
    EXPECT_FALSE(Tap(kCaps));
    EXPECT_FALSE(kb->IsShifted());
    EXPECT_FALSE(kb->IsCapsLock());
    EXPECT_TRUE(Typed(u""));
}

TEST_F(KeyboardTest, DestroyDetachesEveryKeyAndIsSafeTwice)
{
    DestroyKeyboard();
    EXPECT_EQ(GetKeyboard(), nullptr);
    EXPECT_EQ(screen.GetDrawList().Count(), 0);
    EXPECT_EQ(screen.GetHitList().Count(), 0);
    // Built without a screen, its keys are still freed (the leak check sees it).
    CreateKeyboard(nullptr, 0, kX, kY, 4, 0x808080, 0, 255, font.get(), 1);
    DestroyKeyboard();
    kb = CreateKeyboard(&screen, 1000, kX, kY, 4, 0x808080, 0, 200, font.get(), 1);
    EXPECT_EQ(WidgetAt(KeyAt(2, 0))->GetId(), 1202);
    EXPECT_EQ(WidgetAt(KeyAt(2, 0))->opacity, 200);
    EXPECT_TRUE(Tap(KeyAt(2, 0)));
    screen.Frame(GetTicks() + 70);
    screen.Frame(GetTicks() + 71);
    EXPECT_EQ(WidgetAt(KeyAt(2, 0))->opacity, 200);
    EXPECT_TRUE(Typed(u"a"));
}

// A press lights its key and returns at once, without frames of its own:
// the key looks as before 70 ms later, or as soon as the next key lights. A
// character the full field refuses lights nothing; a lit letter of the
// one-shot shift layer stays lit in its place as the layer drops.
TEST_F(KeyboardTest, APressLightsItsKeyWithoutWaitingForIt)
{
    TestSetVirtualClock(true, 5000);
    auto lit = [&](POINT p) { return static_cast<CBoxWidget*>(WidgetAt(p))->fillColor == KEYBOARD_FLASH_FILL; };
    EXPECT_TRUE(Tap(KeyAt(2, 0)));
    EXPECT_EQ(GetTicks(), 5000u) << "the press ran frames of its own";
    EXPECT_TRUE(lit(KeyAt(2, 0)));
    screen.Frame(5069);
    EXPECT_TRUE(lit(KeyAt(2, 0)));
    screen.Frame(5070);
    screen.Frame(5071);
    EXPECT_FALSE(lit(KeyAt(2, 0)));

    EXPECT_TRUE(Tap(KeyAt(2, 1)));
    EXPECT_TRUE(Tap(KeyAt(2, 2)));
    EXPECT_FALSE(lit(KeyAt(2, 1)));
    EXPECT_TRUE(lit(KeyAt(2, 2)));

    Tap(kShift);
    EXPECT_TRUE(Tap(KeyAt(2, 3)));
    EXPECT_FALSE(kb->IsShifted());
    EXPECT_TRUE(lit(KeyAt(2, 3))) << "the shifted F went out with its layer";
    EXPECT_TRUE(Typed(u"asdF"));

    field.SetMaxLength(4);
    screen.Frame(5200);
    screen.Frame(5201);
    EXPECT_TRUE(Tap(KeyAt(2, 4)));
    EXPECT_FALSE(lit(KeyAt(2, 4))) << "a character past the limit lit its key";
    EXPECT_TRUE(Typed(u"asdF"));
    TestSetVirtualClock(false);
}

} // namespace
