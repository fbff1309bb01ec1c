// Whole-program sessions of the first screen and the front-end screens on
// the virtual clock: the real application, screens, registry file and sound
// output, driven by taps.
#include <gtest/gtest.h>

#include <algorithm>

#include "screens/HelpScreen.h"
#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/OptionsScreen.h"
#include "support/RegKey.h"
#include "tests/screens/FlowFixture.h"
#include "tests/records/RecordsFixture.h"
#include "gd205/CGapiBitmapFont.h"
#include "ui/CanvasWidget.h"
#include "ui/EditField.h"
#include "ui/ImageButton.h"
#include "ui/ResourceCache.h"
#include "ui/TextBox.h"

using namespace flow;
using namespace records_fixture;

namespace {

// Menu words.
const int PLAY_X = 120, PLAY_Y = 80;
// These points must stay inside the menu words. The tests below show the margins: HELP still
// answers at y 124, and the bar of TOURNAMENT covers x 69 to 174 and y 151 to 162.
const int HALL_X = 120, HALL_Y = 100;
const int HELP_X = 120, HELP_Y = 118;
const int OPTIONS_X = 120, OPTIONS_Y = 138;
const int TOURNAMENT_X = 120, TOURNAMENT_Y = 157;
const int EXIT_X = 120, EXIT_Y = 195;

bool KeyExists(const WCHAR* path)
{
    CRegKey key;
    return key.Open(HKEY_CURRENT_USER, path);
}

// ---------------------------------------------------------------------------
// First screen

TEST(FirstScreen, FirstRunStoresDefaultsMakesTheKeysAndOpensWithMusic)
{
    CSession session;
    CHarness& h = session.h;
    // StartToMenu is not used here because the checks below need the state between Start and the
    // first frame, before the opening has run.
    RegisterProgramScreens();
    ASSERT_TRUE(h.Start());

    // The resource step ran while the screens were preloaded.
    EXPECT_EQ(Stored(u"SOUND_ONOFF"), 1u);
    EXPECT_EQ(Stored(u"SOUND_VOLUME"), 32u);
    EXPECT_EQ(Stored(u"MUSIC_ONOFF"), 1u);
    EXPECT_EQ(Stored(u"MUSIC_VOLUME"), 32u);
    EXPECT_TRUE(g_soundOn);
    EXPECT_TRUE(g_musicOn);
    // The volume in force and the stored value are compared separately, as a store that was filled
    // but not applied would pass the checks above.
    EXPECT_EQ(GetSoundVolume(), 32);
    EXPECT_EQ(GetMusicVolume(), 32);
    EXPECT_TRUE(KeyExists(u"Software\\Velmora\\Orbisk"));
    EXPECT_TRUE(KeyExists(u"Software\\Velmora\\Orbisk\\Tournaments"));
    EXPECT_TRUE(KeyExists(u"Software\\Velmora\\Orbisk\\Tournaments\\0"));
    ASSERT_NE(g_frontEndMusic, nullptr);
    ASSERT_NE(g_clickSound, nullptr);
    // Before the first frame the opening screen exists and the music is silent; the same two
    // checks are reversed after that frame.
    EXPECT_NE(FindScreen(SCREEN_FIRST), nullptr);
    EXPECT_FALSE(MusicPlaying());

    // The whole opening runs in the first frame, which ends on the title
    // picture with "LOADING..." and hands over to the menu.
    ASSERT_TRUE(h.RunFrames(1));
    // Time is the harness's virtual clock, so one outer frame can take the whole opening, whose
    // nested frames advance it.
    EXPECT_GE(h.Elapsed(), 3400u);
    SaveFrame(h, "first_screen_loading");
    // Serves as the reference for the frame. The two points compared lie clear of the text, while
    // row 180 runs through it.
    CGapiSurface* title = GetImageSurface(198, u"JPEG", false, 100);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(h.Pixel(20, 20), title->GetPixel(20, 20));
    EXPECT_EQ(h.Pixel(230, 60), title->GetPixel(230, 60));
    int differing = 0;
    for (int x = 70; x < 170; x++)
        differing += h.Pixel(x, 180) != title->GetPixel(x, 180);
    // Of the hundred columns compared, more than ten must differ, so a few odd pixels do not pass
    // for the text.
    EXPECT_GT(differing, 10) << "no LOADING... text on the title";
    ReleaseImageSurface(198);

    EXPECT_EQ(CurrentId(h), SCREEN_MENU);
    EXPECT_EQ(FindScreen(SCREEN_FIRST), nullptr);
    EXPECT_TRUE(MusicPlaying());

    // Run on for a while to show that the menu stays, then compare two points with its own
    // picture.
    h.RunFrames(30);
    EXPECT_EQ(CurrentId(h), SCREEN_MENU);
    SaveFrame(h, "main_menu");
    CGapiSurface* menu = GetImageSurface(169, u"JPEG", false, 100);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(h.Pixel(120, 40), menu->GetPixel(120, 40));
    EXPECT_EQ(h.Pixel(120, 250), menu->GetPixel(120, 250));

    EXPECT_TRUE(AudioHeard(h, 8)) << "the front-end music was not mixed";

    // Ends the program before its registry file is read. The session's destructor calls Finish
    // once more. The default volume 32 appears in the file as hex 20.
    h.Finish();
    std::string file = h.RegistryText();
    EXPECT_TRUE(Contains(file, "\"SOUND_ONOFF\"=dword:00000001"));
    EXPECT_TRUE(Contains(file, "\"SOUND_VOLUME\"=dword:00000020"));
    EXPECT_TRUE(Contains(file, "\"MUSIC_ONOFF\"=dword:00000001"));
    EXPECT_TRUE(Contains(file, "\"MUSIC_VOLUME\"=dword:00000020"));
    EXPECT_TRUE(Contains(file, "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0]"));
}

TEST(FirstScreen, AClickOrAKeySkipsTheRestOfTheOpeningAndIsUsedUpByIt)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure names the case it came from.
        const char* what;
        DWORD at;       // during the logo (0 .. 1.7 s) or "LOADING..." (1.7 .. 3.5 s)
        UINT key;       // 0: a click on the menu's PLAY word
        bool skips;
    };
    const Case cases[] = {
        {"a key as the window shows, before the opening", 0, VK_SPACE, true},
        {"a key during the logo", 500, VK_SPACE, true},
        {"a click during the logo", 500, 0, true},
        {"Enter during LOADING...", 2500, VK_RETURN, true},
        {"a click during LOADING...", 2500, 0, true},
        {"a letter during LOADING...", 3000, 'Q', true},
        {"a lone Shift", 500, VK_SHIFT, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh session for each case: the opening runs once per start, and the destructor gives
        // the window class back for the next one.
        CSession session;
        CHarness& h = session.h;
        RegisterProgramScreens();
        ASSERT_TRUE(h.Start());
        // The press is queued before the first frame, since the opening runs entirely inside that
        // frame and leaves the test no chance to act in between.
        if (c.key)
            h.Key(c.at, c.key);
        else
            h.Tap(c.at, PLAY_X, PLAY_Y);

        // The opening runs inside the first frame; a skip ends it within the
        // nested frame that sees the press.
        const DWORD pressed = std::max<DWORD>(c.at, h.Elapsed());
        ASSERT_TRUE(h.RunFrames(1));
        EXPECT_EQ(CurrentId(h), SCREEN_MENU);
        EXPECT_EQ(FindScreen(SCREEN_FIRST), nullptr);
        if (c.skips)
        {
            // The base is the later of the case's time and the clock after Start. A press at 0 may
            // lie before the first frame, and the allowance has to count from when it could be
            // seen.
            EXPECT_GE(h.Elapsed(), pressed);
            EXPECT_LE(h.Elapsed(), pressed + 34) << "the opening went on after the press";
        }
        else
        {
            // A Shift alone must not skip, so the lower bound of the uninterrupted opening
            // applies.
            EXPECT_GE(h.Elapsed(), 3400u);
        }
        EXPECT_TRUE(MusicPlaying()) << "the front-end music did not start";

        // The next frame shows the menu, which never saw the press: a tap on
        // PLAY that reached it would start a game, Enter would too.
        h.RunFrames(1);
        CGapiSurface* menu = GetImageSurface(169, u"JPEG", false, 100);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(h.Pixel(120, 40), menu->GetPixel(120, 40));
        EXPECT_EQ(h.Pixel(120, 250), menu->GetPixel(120, 250));
        // Thirty frames outlast the twenty that the menu test gives a tap to change the screen, so
        // a press that leaked through would show by now.
        h.RunFrames(30);
        EXPECT_EQ(CurrentId(h), SCREEN_MENU) << "the press of the opening reached the menu";
        EXPECT_TRUE(AudioHeard(h, 8)) << "the front-end music was not mixed";
    }
}

TEST(FirstScreen, StoredSettingsAreAppliedAndMusicOffKeepsTheOpeningSilent)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("first-screen-settings.reg");
    // WithSound deletes only a file it named itself, so this one, named here, is left in place for
    // the start to load.
    options.keepRegistry = true;
    {
        // The file is written and closed in a block of its own, so its contents are on disk before
        // the session below starts the program.
        FILE* f = std::fopen(options.registryFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string text = RegistryFileText(
            "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n" + Dword("SOUND_ONOFF", 0) +
            Dword("SOUND_VOLUME", 100) + Dword("MUSIC_ONOFF", 0) + Dword("MUSIC_VOLUME", 7) + "\n");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));

    EXPECT_FALSE(g_soundOn);
    EXPECT_FALSE(g_musicOn);
    // The stored 100 is applied as 64, while 7 passes unchanged: the limit acts on the volume in
    // use and not on the setting.
    EXPECT_EQ(GetSoundVolume(), 64);
    EXPECT_EQ(GetMusicVolume(), 7);
    EXPECT_EQ(Stored(u"SOUND_VOLUME"), 100u);  // the store keeps what was stored
    EXPECT_FALSE(MusicPlaying());

    // Effects are off as well: a menu tap makes no click.
    TapNow(h, 120, 90);
    // The point (120, 90) lies between two words. With effects on, the same tap clicks and stays
    // on the menu, as the next test shows, so silence here comes from the setting.
    EXPECT_FALSE(ClickPlaying());
    EXPECT_FALSE(AudioHeard(h, 8));
}

// ---------------------------------------------------------------------------
// Main menu

TEST(MainMenu, TapsSelectTheItemUnderThemAndAlwaysClick)
{
    struct Case
    {
        const char* what;
        int x, y;
        int screen;  // where the tap leads; -1: the program ends
    };
    // The cases pin the edges of the words: left and top belong to a word, right and bottom do
    // not. HELP answers at y 124 and no longer at 125.
    const Case cases[] = {
        {"PLAY top-left corner", 102, 75, SCREEN_GAME},
        {"PLAY right edge is outside", 143, 80, SCREEN_MENU},
        {"between PLAY and HALL OF FAME", 120, 90, SCREEN_MENU},
        {"HALL OF FAME", 64, 94, SCREEN_HIGHSCORES},
        {"HELP bottom-right pixel", 140, 124, SCREEN_HELP},
        {"HELP bottom edge is outside", 120, 125, SCREEN_MENU},
        {"OPTIONS", 153, 143, SCREEN_OPTIONS},
        {"TOURNAMENT plays the daily challenge", TOURNAMENT_X, TOURNAMENT_Y, SCREEN_GAME},
        {"EXIT", EXIT_X, EXIT_Y, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSession session;
    CHarness& h = session.h;
        ASSERT_TRUE(StartToMenu(h));
        // Makes sure that a click found after the tap was started by that tap.
        EXPECT_FALSE(ClickPlaying());
        TapNow(h, c.x, c.y, 20);
        if (c.screen < 0)
        {
            // EXIT has no screen to compare, so the end of the program is checked, and then that
            // the settings, here the defaults, are in the registry text.
            EXPECT_TRUE(h.HasEnded()) << "on screen " << CurrentId(h) << " at " << h.Elapsed();
            EXPECT_TRUE(Contains(h.RegistryText(), "\"MUSIC_VOLUME\"=dword:00000020"));
            continue;
        }
        EXPECT_FALSE(h.HasEnded());
        EXPECT_EQ(CurrentId(h), c.screen);
        if (c.screen == SCREEN_MENU)
        {
            // TapNow pulls no audio, so the twenty frames do not play the click out before this
            // check.
            EXPECT_TRUE(ClickPlaying());
        }
    }
}

// A menu that nothing moves on runs no frames; a tap is still answered on
// the first frame after it, and the name entry's caret still blinks.
TEST(MainMenu, RunsNoFramesWhileNothingMovesAndAnswersATapOnTheNextFrame)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    // Gives the menu a second to settle, so that frames left over from the opening are not counted
    // as idle ones.
    ASSERT_TRUE(h.RunFor(1000));
    const int passes = h.Passes();
    const uint64_t shown = TestPresentedFrameCount();
    ASSERT_TRUE(h.RunFor(10000));
    // A few passes of the loop are tolerated, but the count of presented frames must not change at
    // all.
    EXPECT_LE(h.Passes() - passes, 3) << "ten idle seconds took frames";
    EXPECT_EQ(TestPresentedFrameCount(), shown);

    // The highlight answers the tap in the frame after it (and the window
    // shows that frame on the pass after).
    const DWORD tapped = h.Elapsed() + 500;
    // Zero means that no frame has been seen since the tap. As the idle menu shows none by itself,
    // the first one at or after the tap is its answer.
    DWORD firstShown = 0;
    h.OnFrameShown([&] {
        // The difference is taken as signed: a frame shown 100 ms before the tap gives -100, which
        // unsigned would be a huge number and count as after it.
        if (!firstShown && static_cast<LONG>(h.Elapsed() - tapped) >= 0)
            firstShown = h.Elapsed();
    });
    h.Tap(tapped, 153, 143); // OPTIONS
    ASSERT_TRUE(h.RunUntil([&] { return CurrentId(h) == SCREEN_OPTIONS; }, 2000));
    // The callback refers to locals of this test, so it is removed as soon as the measurement is
    // done.
    h.OnFrameShown(nullptr);
    ASSERT_NE(firstShown, 0u);
    EXPECT_LE(firstShown - tapped, 67u) << "the tap waited for more than a frame";
}

TEST(MainMenu, HighlightBarIsFilledAndOutlinedAfterEachResize)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    auto* menu = dynamic_cast<CMainMenuScreen*>(h.CurrentScreen());
    ASSERT_NE(menu, nullptr);

    // TOURNAMENT (106 wide) after the bar was made 114 wide: the bar as the
    // flash shows it, and the frame after it is hidden again.
    const DWORD underBar = GetImageSurface(169, u"JPEG", false, 100)->GetPixel(100, 157);
    // The callback runs for each frame shown. These two flags make it record the first frame with
    // the bar and the first one without it after that.
    bool shown = false, hiddenAgain = false;
    RECT b{};
    DWORD fill = 0, outlineTopLeft = 0, outlineBottomRight = 0, width = 0;
    DWORD afterFlash = 0;
    h.OnFrameShown([&] {
        // The tap leads on to the game, and frames shown after the switch still arrive here. The
        // menu pointer is used only while the menu is the current screen, because it may be gone
        // afterwards.
        CCanvasWidget* bar = CurrentId(h) == SCREEN_MENU ? menu->GetHighlight() : nullptr;
        if (!bar)
            return;
        if (bar->IsVisible() && !shown && bar->GetSurface())
        {
            // The values are copied out during the flash, since the bar is hidden and the screen
            // left by the time the checks run.
            shown = true;
            b = bar->GetBounds();
            CGapiSurface* s = bar->GetSurface();
            width = s->GetWidth();
            // The bar is 106 by 12 pixels, so (50, 6) lies well inside, and (0, 0) and (105, 11)
            // are opposite corners of the outline.
            fill = s->GetPixel(50, 6);
            outlineTopLeft = s->GetPixel(0, 0);
            outlineBottomRight = s->GetPixel(105, 11);
        }
        else if (shown && !bar->IsVisible() && !hiddenAgain)
        {
            hiddenAgain = true;
            // The same point as underBar, which was read from the menu's picture; it lies inside
            // the bar's bounds.
            afterFlash = h.Pixel(100, 157);
        }
    });
    TapNow(h, TOURNAMENT_X, TOURNAMENT_Y);
    h.OnFrameShown(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(b.left, 69);
    EXPECT_EQ(b.top, 151);
    // The right edge is exclusive: 175 - 69 = 106, the width checked on the surface below. A
    // surface left at the width of an earlier, wider bar would fail there.
    EXPECT_EQ(b.right, 175);
    EXPECT_EQ(b.bottom, 163);
    ASSERT_EQ(width, 106u);
    EXPECT_EQ(fill, MENU_HIGHLIGHT_FILL);
    EXPECT_EQ(outlineTopLeft, MENU_HIGHLIGHT_OUTLINE);
    EXPECT_EQ(outlineBottomRight, MENU_HIGHLIGHT_OUTLINE);
    // Hidden again: the menu shows its picture there.
    ASSERT_TRUE(hiddenAgain);
    EXPECT_EQ(afterFlash, underBar);
}

// ---------------------------------------------------------------------------
// Options

TEST(Options, ChangesTakeEffectAtOnceAndPersistThroughPlayAndARestart)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("options.reg");
    {
        // The inner block ends the first run completely, window class included, before the second
        // run starts in the same process.
        CSession session(options);
    CHarness& h = session.h;
        ASSERT_TRUE(StartToMenu(h));
        ASSERT_TRUE(GoTo(h, OPTIONS_X, OPTIONS_Y, SCREEN_OPTIONS));
        SaveFrame(h, "options");
        // These pointers belong to the options screen of this run; after the restart the widgets
        // are looked up again.
        auto* soundBox = FindWidget<CImageButton>(h, OPTIONS_ID_SOUND_ONOFF);
        auto* musicBox = FindWidget<CImageButton>(h, OPTIONS_ID_MUSIC_ONOFF);
        ASSERT_NE(soundBox, nullptr);
        ASSERT_NE(musicBox, nullptr);
        EXPECT_EQ(soundBox->GetState(), 1);
        EXPECT_EQ(musicBox->GetState(), 1);
        EXPECT_TRUE(MusicPlaying());

        // The sound volume slider's left end: volume 0, the switch untouched.
        DrainClick(h);
        // The click of the menu tap was drained just before, so a click heard after this tap could
        // only be the slider's.
        TapNow(h, 100, 146);
        EXPECT_EQ(GetSoundVolume(), 0);
        EXPECT_EQ(Stored(u"SOUND_VOLUME"), 0u);
        EXPECT_EQ(Stored(u"SOUND_ONOFF"), 1u);
        EXPECT_FALSE(ClickPlaying()) << "sliders do not click";

        // Music off: every module player stops, with a click.
        TapNow(h, 110, 176);
        EXPECT_EQ(musicBox->GetState(), 0);
        EXPECT_FALSE(g_musicOn);
        EXPECT_FALSE(MusicPlaying());
        EXPECT_EQ(Stored(u"MUSIC_ONOFF"), 0u);
        // The sound volume is 0 by now, but the click still counts as playing: volume and switch
        // are separate.
        EXPECT_TRUE(ClickPlaying());

        // Sound off: the click of this very tap is cut at once.
        TapNow(h, 110, 125);
        // This tap would start a click like the one before it. Switching the sound off must also
        // stop a sound that is already running.
        EXPECT_FALSE(g_soundOn);
        EXPECT_FALSE(ClickPlaying());
        EXPECT_EQ(Stored(u"SOUND_ONOFF"), 0u);

        // PLAY writes the settings before the game starts.
        TapNow(h, 200, 90, 3);
        // Only three frames have passed and the program is still running, so the file read next
        // shows what PLAY wrote and not what an exit would.
        EXPECT_EQ(CurrentId(h), SCREEN_GAME);
        std::string file = h.RegistryText();
        EXPECT_TRUE(Contains(file, "\"SOUND_ONOFF\"=dword:00000000"));
        EXPECT_TRUE(Contains(file, "\"SOUND_VOLUME\"=dword:00000000"));
        EXPECT_TRUE(Contains(file, "\"MUSIC_ONOFF\"=dword:00000000"));
        // The game given up through its exit button: the restart is at the menu.
        ASSERT_TRUE(GoTo(h, 25, 276, SCREEN_MENU));
    }

    // The program starts again with what was saved.
    options.keepRegistry = true;
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    // A first run without stored settings would give both switches on and volume 32, so these
    // values show that the saved file was loaded.
    EXPECT_FALSE(g_soundOn);
    EXPECT_FALSE(g_musicOn);
    EXPECT_EQ(GetSoundVolume(), 0);
    EXPECT_FALSE(MusicPlaying());
    ASSERT_TRUE(GoTo(h, OPTIONS_X, OPTIONS_Y, SCREEN_OPTIONS));
    auto* musicBox = FindWidget<CImageButton>(h, OPTIONS_ID_MUSIC_ONOFF);
    ASSERT_NE(musicBox, nullptr);
    EXPECT_EQ(musicBox->GetState(), 0);
    EXPECT_EQ(FindWidget<CImageButton>(h, OPTIONS_ID_SOUND_ONOFF)->GetState(), 0);

    // Music on again: the front-end music restarts, and is mixed.
    TapNow(h, 110, 176);
    EXPECT_TRUE(g_musicOn);
    EXPECT_TRUE(MusicPlaying());
    // Sound effects are still switched off in this run, so what is heard here is the music.
    EXPECT_TRUE(AudioHeard(h, 8));

    // Back to the menu through MENU: saved on leaving.
    ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
    // Read on the menu with the program still running, so the value was written by leaving the
    // options screen.
    EXPECT_TRUE(Contains(h.RegistryText(), "\"MUSIC_ONOFF\"=dword:00000001"));
}

// ---------------------------------------------------------------------------
// Help

TEST(Help, ShowsTheRulesFromTheTopAndScrollsToTheLastRowSilently)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    // The second visit shows that the text opens at the top again after the first one left it
    // scrolled to the end.
    for (int visit = 0; visit < 2; visit++)
    {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(GoTo(h, HELP_X, HELP_Y, SCREEN_HELP));
        auto* help = dynamic_cast<CHelpScreen*>(h.CurrentScreen());
        ASSERT_NE(help, nullptr);
        CTextBox* text = help->GetTextBox();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->lines, nullptr);
        ASSERT_EQ(text->LineCount(), 43);
        // The first line ends in a hyphen and the last begins in the middle of a word, so these
        // two checks also hold the line breaking in place. A change of font or width would move
        // them.
        EXPECT_EQ(Utf8(*(*text->lines)[0]), "You need to range planets and rock-");
        EXPECT_EQ(Utf8(*(*text->lines)[42]), "pected places.");
        EXPECT_EQ(text->GetSourceRect().top, 0);
        if (visit == 0)
            SaveFrame(h, "help_top");

        // The far end of the slider's track: the last row at the bottom.
        TapNow(h, 224, 272);
        RECT window = text->GetSourceRect();
        int height = (int)text->GetSurface()->GetHeight();
        // The surface holds all 43 lines at the font's height, and the source rectangle selects
        // the part in view. At the far end its bottom meets the surface's bottom.
        EXPECT_EQ(height, 43 * (int)text->GetFont()->GetHeight());
        EXPECT_EQ(window.bottom, height);
        EXPECT_EQ(window.top, height - HELP_WINDOW_HEIGHT);
        if (visit == 0)
            SaveFrame(h, "help_bottom");

        // MENU makes no sound.
        DrainClick(h);
        // An assertion, because a click left over from the menu tap would make the silence check
        // after MENU meaningless.
        ASSERT_FALSE(ClickPlaying());
        ASSERT_TRUE(GoTo(h, 25, 74, SCREEN_MENU));
        EXPECT_FALSE(ClickPlaying());
    }
    // A third visit, since PLAY leaves for the game and has to be checked apart from the loop,
    // which returns to the menu.
    ASSERT_TRUE(GoTo(h, HELP_X, HELP_Y, SCREEN_HELP));
    DrainClick(h);
    ASSERT_TRUE(GoTo(h, 200, 74, SCREEN_GAME));
    EXPECT_FALSE(ClickPlaying());
}

// ---------------------------------------------------------------------------
// High-score table

TEST(HighScores, ElevenRecordsScrollAndTheRowsAreDrawn)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("eleven.reg");
    options.keepRegistry = true;
    {
        std::string text = TournamentSection();
        // The scores run from 1000 for p0 to 11000 for p10, the reverse of the table's order, so
        // p10 in row 0 shows that the rows were sorted.
        for (int n = 0; n <= 10; n++)
            text += RecordSection(std::to_string(n), Record(1000u * (unsigned)(n + 1), "p" + std::to_string(n),
                                                            212194925u));
        FILE* f = std::fopen(options.registryFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string all = RegistryFileText(text);
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
    }
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    ASSERT_TRUE(GoTo(h, HALL_X, HALL_Y, SCREEN_HIGHSCORES));
    SaveFrame(h, "high_scores_top");
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    // Eleven rows of 20 pixels each.
    EXPECT_EQ(table->GetListHeight(), 220);
    ASSERT_EQ(table->GetTable().Count(), 11);
    EXPECT_EQ(Utf8(table->GetTable().At(0)->name), "p10");
    CCanvasWidget* list = table->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSourceRect().top, 0);

    // Row 0's frame: canvas row 2 at screen row 117; the rule at x = 17.
    EXPECT_EQ(h.Pixel(60, 117), 0xFAFAF0u);
    // The list's canvas starts at (10, 115) on the screen, so canvas point (17, 10) is read at
    // (27, 125).
    EXPECT_EQ(h.Pixel(10 + 17, 115 + 10), 0xFAFAC8u);

    // The slider's far end: rows from pixel 68 on; row 4's frame (canvas
    // row 74) is then at screen row 121.
    TapNow(h, 224, 270);
    // The view is 152 pixels high, so the furthest scroll position is 220 - 152 = 68.
    EXPECT_EQ(list->GetSourceRect().top, 68);
    EXPECT_EQ(list->GetSourceRect().bottom, 220);
    EXPECT_EQ(h.Pixel(60, 115 + 74 - 68), 0xFAFAF0u);
    SaveFrame(h, "high_scores_bottom");

    ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
    // MENU clicks on this screen, unlike the one on the help screen.
    EXPECT_TRUE(ClickPlaying());
}

TEST(HighScores, HostileRegistryShowsWhatItCan)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("hostile-table.reg");
    options.keepRegistry = true;
    {
        std::string text = TournamentSection();
        // Far more records than the table has rows for, with the keys named k0 to k999.
        for (int n = 0; n < 1000; n++)
            text += RecordSection("k" + std::to_string(n), Record((unsigned)n, "k" + std::to_string(n)));
        // The highest score comes with a name of 100000 characters, so this record reaches the top
        // row and its name has to be drawn.
        text += RecordSection("huge", Record(7000000, std::string(100000, 'W')));
        // Both values have an unexpected type: the score is text and the name is binary data.
        text += RecordSection("odd", Text("RECORD_SCORE", "x") + "\"PLAYER_NAME\"=hex(3):41,00\n");
        // The name joins a three-byte and a four-byte UTF-8 character, the latter a surrogate pair
        // in UTF-16, with backslashes and a quote.
        text += RecordSection("unicode", Record(6000000, "\xe5\x90\x8d\xf0\x9f\x9a\x80\\\"\\n"));
        FILE* f = std::fopen(options.registryFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string all = RegistryFileText(text);
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
    }
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    // 1000 numbered records and the three special ones. Checked first, so that a fixture that was
    // not read is not mistaken for a table that drops rows.
    ASSERT_EQ(TournamentSubkeys(), 1003) << "the fixture did not load";
    ASSERT_TRUE(GoTo(h, HALL_X, HALL_Y, SCREEN_HIGHSCORES));
    SaveFrame(h, "high_scores_hostile");
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTable().Count(), HIGH_SCORE_TABLE_MAX_ROWS);
    EXPECT_EQ(table->GetListHeight(), 20 * HIGH_SCORE_TABLE_MAX_ROWS);
    // This record was added after the thousand others, so the row limit must keep the best scores
    // and not the first ones read.
    EXPECT_EQ(table->GetTable().At(0)->score, 7000000u);
    EXPECT_EQ(h.Pixel(60, 117), 0xFAFAF0u);
    TapNow(h, 224, 270);
    EXPECT_EQ(table->GetList()->GetSourceRect().top, 20 * HIGH_SCORE_TABLE_MAX_ROWS - TABLE_WINDOW_HEIGHT);
    ASSERT_TRUE(GoTo(h, 200, 89, SCREEN_GAME));
}

// ---------------------------------------------------------------------------
// Name entry

// The centre of a character key of the on-screen keyboard at (13, 140).
POINT KeyCentre(int row, int k)
{
    // Left offsets of the character keys in rows 1 to 3; row 0 starts at the keyboard's edge and
    // does not use its entry. A row outside 0 to 3 would read past the array.
    static const int special[] = {0, 33, 40, 50};
    // Keys are 15 pixels apart. For row 2, key 0 the left edge is 13 + 40 + 1 = 54, which gives
    // the centre (61, 177).
    int left = row == 0 ? 13 + 15 * k : 13 + special[row] + 1 + 15 * k;
    return POINT{left + 7, 140 + 15 * row + 7};
}

void TapKey(CHarness& h, POINT p)
{
    TapNow(h, p.x, p.y, 8);
}

TEST(NameEntry, KeysClickTheFieldTakesTenCharactersAndOkSavesEvenAnEmptyName)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    // Goes to the name entry directly, without a game, which is why the record saved below has a
    // score of 0.
    h.CurrentScreen()->RequestSwitch(SCREEN_NAME_ENTRY);
    // Expected before any frame runs: the switch takes effect within the request.
    ASSERT_EQ(CurrentId(h), SCREEN_NAME_ENTRY);
    h.RunFrames(6);
    SaveFrame(h, "name_entry");
    auto* entry = dynamic_cast<CNameEntryScreen*>(h.CurrentScreen());
    ASSERT_NE(entry, nullptr);
    CEditField* field = entry->GetEditField();
    ASSERT_NE(field, nullptr);
    // The field must hold the focus from the start, as the test types without tapping it first.
    EXPECT_EQ(GetFocusedEditField(), field);

    const POINT a = KeyCentre(2, 0);
    // One tap more than the field holds; the eleventh must leave the ten characters as they are.
    for (int i = 0; i < 11; i++)
    {
        TapKey(h, a);
        EXPECT_TRUE(ClickPlaying()) << i;
    }
    EXPECT_EQ(Utf8(field->GetText()), "aaaaaaaaaa");

    // BS empties it again, one character a tap.
    for (int i = 0; i < 10; i++)
        TapKey(h, POINT{13 + 195 + 9, 140 + 7});
    // Ten taps on BS for ten characters leave the field empty, which sets up the save of an empty
    // name.
    EXPECT_EQ(field->GetText().Length(), 0);

    // No player name is stored yet, so the one found after OK comes from this save.
    std::string before = h.RegistryText();
    EXPECT_FALSE(Contains(before, "PLAYER_NAME"));
    TapNow(h, 195, 248);
    EXPECT_EQ(CurrentId(h), SCREEN_HIGHSCORES);
    std::string after = h.RegistryText();
    // The first record goes into subkey 0 of tournament 0. The match includes the line break, so
    // the score has to follow the section's heading directly.
    EXPECT_TRUE(Contains(after, "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0\\0]\n"
                                "\"RECORD_SCORE\"=dword:00000000\n"));
    EXPECT_TRUE(Contains(after, "\"PLAYER_NAME\"=\"\""));
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    // The table screen was opened by OK and must already list the new record, empty name included.
    ASSERT_EQ(table->GetTable().Count(), 1);
    EXPECT_EQ(table->GetTable().At(0)->name.Length(), 0);
}

TEST(NameEntry, CancelLeavesTheRegistryAsItWas)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    h.CurrentScreen()->RequestSwitch(SCREEN_NAME_ENTRY);
    h.RunFrames(6);
    // Types a letter first, so that there is an entry for the cancel to discard.
    TapKey(h, KeyCentre(1, 0));  // q
    // Taken after the typing and compared as a whole below, so a change to any key or value by the
    // cancel would show.
    std::string before = h.RegistryText();
    TapNow(h, 30, 248);
    EXPECT_EQ(CurrentId(h), SCREEN_HIGHSCORES);
    EXPECT_EQ(h.RegistryText(), before);
    // Leaving must also release the focus, or the focused field would still point into the screen
    // that was left.
    EXPECT_EQ(GetFocusedEditField(), nullptr);
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTable().Count(), 0);
}

}  // namespace
