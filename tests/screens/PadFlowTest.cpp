// Whole-program sessions of the front-end screens played with a game
// controller alone (SDL's virtual pads): the opening skipped by a button,
// the menu's highlight, the hall of fame scrolled and left, the options
// changed and saved.
#include <gtest/gtest.h>

#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/OptionsScreen.h"
#include "tests/screens/FlowFixture.h"
#include "tests/records/RecordsFixture.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageButton.h"
#include "ui/Slider.h"

using namespace flow;
using namespace records_fixture;

namespace {

void PadNow(CHarness& h, int button, int frames = 12)
{
    h.PadButton(h.Elapsed() + 1, 0, button);
    h.RunFrames(frames);
}

bool PadTo(CHarness& h, int button, int screen)
{
    PadNow(h, button);
    for (int i = 0; i < 60 && CurrentId(h) != screen && !h.HasEnded(); i++)
        h.RunFrames(1);
    return CurrentId(h) == screen;
}

CMainMenuScreen* Menu(CHarness& h)
{
    return dynamic_cast<CMainMenuScreen*>(h.CurrentScreen());
}

bool StartToMenuWithPad(CHarness& h)
{
    if (!StartToMenu(h))
        return false;
    h.PadPlug(h.Elapsed() + 1, 0);
    h.RunFrames(2);
    return true;
}

TEST(PadOpening, AnyPadButtonSkipsTheOpening)
{
    for (int button : {TEST_PAD_A, TEST_PAD_B, TEST_PAD_START, TEST_PAD_BACK, TEST_PAD_Y})
    {
        SCOPED_TRACE(button);
        CSession session;
        CHarness& h = session.h;
        RegisterProgramScreens();
        // Plugged in before the program started: it is there from the first
        // frame on.
        h.PadPlug(0, 0);
        ASSERT_TRUE(h.Start());
        h.PadButton(500, 0, button);
        ASSERT_TRUE(h.RunFrames(1));
        EXPECT_EQ(CurrentId(h), SCREEN_MENU);
        EXPECT_LE(h.Elapsed(), 500u + 34) << "the opening went on after the press";
        h.RunFrames(30);
        EXPECT_EQ(CurrentId(h), SCREEN_MENU) << "the press of the opening reached the menu";
    }
}

TEST(PadMenu, TheDpadAndTheStickMoveTheHighlightAndAChooses)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenuWithPad(h));
    // The first press shows the bar where it stands.
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_TRUE(Menu(h)->GetKeyHighlight()->IsVisible());
    EXPECT_EQ(Menu(h)->GetKeyItem(), MENU_ITEM_PLAY);
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_EQ(Menu(h)->GetKeyItem(), MENU_ITEM_HALL_OF_FAME);
    // The stick pushed down and back: one step.
    h.PadAxis(h.Elapsed() + 1, 0, TEST_PAD_LEFT_Y, 30000);
    h.PadAxis(h.Elapsed() + 100, 0, TEST_PAD_LEFT_Y, 0);
    h.RunFrames(12);
    EXPECT_EQ(Menu(h)->GetKeyItem(), MENU_ITEM_HELP);
    PadNow(h, TEST_PAD_DPAD_UP);
    EXPECT_EQ(Menu(h)->GetKeyItem(), MENU_ITEM_HALL_OF_FAME);
    ASSERT_TRUE(PadTo(h, TEST_PAD_A, SCREEN_HIGHSCORES));
}

TEST(PadHighScores, TheDpadChoosesRowsTheShouldersScrollAndBIsMenu)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("pad-eleven.reg");
    options.keepRegistry = true;
    std::string records = TournamentSection();
    for (int n = 0; n <= 10; n++)
        records += RecordSection(std::to_string(n), Record(1000u * (unsigned)(n + 1), "p" + std::to_string(n)));
    ASSERT_TRUE(WriteRegistryFile(options.registryFile, records));
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenuWithPad(h));
    PadNow(h, TEST_PAD_DPAD_DOWN);
    PadNow(h, TEST_PAD_DPAD_DOWN);
    ASSERT_TRUE(PadTo(h, TEST_PAD_A, SCREEN_HIGHSCORES));
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    CCanvasWidget* list = table->GetList();
    EXPECT_EQ(list->GetSourceRect().top, 0);
    // The D-pad chooses rows as the arrows do.
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_EQ(table->Highlighted(), 0);
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_EQ(table->Highlighted(), 1);
    PadNow(h, TEST_PAD_DPAD_UP);
    EXPECT_EQ(table->Highlighted(), 0);
    PadNow(h, TEST_PAD_RIGHT_SHOULDER);
    EXPECT_EQ(list->GetSourceRect().top, 68);
    PadNow(h, TEST_PAD_LEFT_SHOULDER);
    EXPECT_EQ(list->GetSourceRect().top, 0);
    ASSERT_TRUE(PadTo(h, TEST_PAD_B, SCREEN_MENU));
}

TEST(PadOptions, TheControlsChangeByPadAndAreSavedAndStartPlays)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenuWithPad(h));
    for (int i = 0; i < 4; i++)
        PadNow(h, TEST_PAD_DPAD_DOWN, 2);
    ASSERT_TRUE(PadTo(h, TEST_PAD_A, SCREEN_OPTIONS));
    auto* options = dynamic_cast<COptionsScreen*>(h.CurrentScreen());
    ASSERT_NE(options, nullptr);
    auto* soundBox = FindWidget<CImageButton>(h, OPTIONS_ID_SOUND_ONOFF);
    auto* soundSlider = FindWidget<CSlider>(h, OPTIONS_ID_SOUND_VOLUME);
    ASSERT_NE(soundBox, nullptr);
    ASSERT_NE(soundSlider, nullptr);

    // The first press shows the focus on the sound box; A switches it off.
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_TRUE(options->GetFocusFrame()->IsVisible());
    EXPECT_EQ(options->GetFocus(), OPTIONS_FOCUS_SOUND_ONOFF);
    PadNow(h, TEST_PAD_A);
    EXPECT_EQ(soundBox->GetState(), 0);
    EXPECT_EQ(Stored(u"SOUND_ONOFF"), 0u);
    // Down to the volume; right twice by the D-pad, then the stick held
    // right for a while: it walks on as a held key does.
    PadNow(h, TEST_PAD_DPAD_DOWN);
    EXPECT_EQ(options->GetFocus(), OPTIONS_FOCUS_SOUND_VOLUME);
    PadNow(h, TEST_PAD_DPAD_RIGHT);
    PadNow(h, TEST_PAD_DPAD_RIGHT);
    EXPECT_EQ(soundSlider->GetValue(), 34u);
    unsigned delay = 0, interval = 0;
    TestPadRepeat(&delay, &interval);
    const DWORD held = 1000;
    h.PadAxis(h.Elapsed() + 1, 0, TEST_PAD_LEFT_X, 32767);
    h.PadAxis(h.Elapsed() + 1 + held, 0, TEST_PAD_LEFT_X, 0);
    h.RunFor(held + 200);
    const unsigned steps = soundSlider->GetValue() - 34u;
    // The push, and a repeat after the delay and after each interval (the
    // last may fall after the release as frames fall); never more.
    ASSERT_LT(held, delay + (64u - 35u) * interval);
    EXPECT_GE(steps, 1u + (held - delay) / interval) << "delay " << delay << ", interval " << interval;
    EXPECT_LE(steps, 2u + (held - delay) / interval) << "delay " << delay << ", interval " << interval;

    // B is MENU, which saves; Start on the menu chooses its highlight.
    ASSERT_TRUE(PadTo(h, TEST_PAD_B, SCREEN_MENU));
    std::string saved = h.RegistryText();
    EXPECT_TRUE(Contains(saved, "\"SOUND_ONOFF\"=dword:00000000")) << saved;
    EXPECT_TRUE(Contains(saved, "\"SOUND_VOLUME\"=dword:000000" + std::string(steps + 34 < 0x10 ? "0" : "") +
                                    [](unsigned v) {
                                        char text[8];
                                        std::snprintf(text, sizeof text, "%x", v);
                                        return std::string(text);
                                    }(steps + 34)))
        << saved;
    ASSERT_TRUE(PadTo(h, TEST_PAD_START, SCREEN_GAME));
}

} // namespace
