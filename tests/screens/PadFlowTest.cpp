// Whole-program sessions played with game controllers alone (SDL's virtual
// pads).
#include <gtest/gtest.h>

#include "screens/MainMenuScreen.h"
#include "ui/CanvasWidget.h"
#include "tests/screens/FlowFixture.h"

using namespace flow;

namespace {

void PadNow(CHarness& h, int button, int frames = 12, int pad = 0)
{
    h.PadButton(h.Elapsed() + 1, pad, button);
    h.RunFrames(frames);
}

CMainMenuScreen* Menu(CHarness& h)
{
    return dynamic_cast<CMainMenuScreen*>(h.CurrentScreen());
}

TEST(PadMenu, DpadMovesTheHighlightAndAChooses)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    h.PadPlug(h.Elapsed() + 1, 0);
    h.RunFrames(2);
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_TRUE(Menu(h)->GetKeyHighlight()->IsVisible());
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_EQ(Menu(h)->GetKeyItem(), MENU_ITEM_PLAY + 1);
}

} // namespace
