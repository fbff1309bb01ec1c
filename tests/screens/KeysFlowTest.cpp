// Whole-program sessions of the front-end screens driven by the keyboard and
// the mouse wheel alone: the menu's keyboard highlight, MENU and PLAY by
// keys, the help text and the high-score table scrolled to their ends and
// back, the options changed and saved, a name typed and saved.
#include <gtest/gtest.h>

#include "gd205/CGapiBitmapFont.h"
#include "screens/HelpScreen.h"
#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/OptionsScreen.h"
#include "tests/screens/FlowFixture.h"
#include "tests/records/RecordsFixture.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/EditField.h"
#include "ui/ImageButton.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

using namespace flow;
using namespace records_fixture;

namespace {

// A key press now, and the frames that follow it.
void KeyNow(CHarness& h, UINT key, int frames = 12)
{
    h.Key(h.Elapsed() + 1, key);
    h.RunFrames(frames);
}

void RepeatNow(CHarness& h, UINT key, int frames = 3)
{
    h.KeyDown(h.Elapsed() + 1, key, true);
    h.RunFrames(frames);
}

void TypeNow(CHarness& h, const std::string& text, int frames = 12)
{
    h.Type(h.Elapsed() + 1, text);
    h.RunFrames(frames);
}

void WheelNow(CHarness& h, int x, int y, float notches)
{
    h.Wheel(h.Elapsed() + 1, x, y, notches);
    h.RunFrames(3);
}

bool KeyTo(CHarness& h, UINT key, int screen)
{
    KeyNow(h, key);
    for (int i = 0; i < 60 && CurrentId(h) != screen && !h.HasEnded(); i++)
        h.RunFrames(1);
    return CurrentId(h) == screen;
}

CMainMenuScreen* Menu(CHarness& h)
{
    return dynamic_cast<CMainMenuScreen*>(h.CurrentScreen());
}

// ---------------------------------------------------------------------------
// Main menu

TEST(MenuKeys, EnterOnAFreshMenuPlaysAndEscapeLeavesTheGame)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    ASSERT_NE(Menu(h), nullptr);
    EXPECT_EQ(Menu(h)->GetKeyItem(), MENU_ITEM_PLAY);
    EXPECT_FALSE(Menu(h)->GetKeyHighlight()->IsVisible());
    // A held Enter chooses nothing: only a press does.
    RepeatNow(h, VK_RETURN, 12);
    EXPECT_EQ(CurrentId(h), SCREEN_MENU);
    ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_GAME));
    EXPECT_TRUE(ClickPlaying());
    // Escape in the game asks; Enter gives it up.
    KeyNow(h, VK_ESCAPE);
    EXPECT_EQ(CurrentId(h), SCREEN_GAME);
    ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_MENU));
    // F1 is help, from the menu only.
    ASSERT_TRUE(KeyTo(h, VK_F1, SCREEN_HELP));
    KeyNow(h, VK_F1);
    EXPECT_EQ(CurrentId(h), SCREEN_HELP);
    ASSERT_TRUE(KeyTo(h, VK_BACK, SCREEN_MENU));
    // Escape on the menu is EXIT: the program ends with the settings saved.
    KeyNow(h, VK_ESCAPE, 30);
    EXPECT_TRUE(h.HasEnded());
    EXPECT_TRUE(Contains(h.RegistryText(), "\"SOUND_ONOFF\"=dword:00000001"));
}

TEST(MenuKeys, ArrowsMoveAVisibleHighlightThatThePointerHides)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    CMainMenuScreen* menu = Menu(h);
    ASSERT_NE(menu, nullptr);
    h.RunFrames(10);
    std::vector<DWORD> before;
    ASSERT_TRUE(h.LastFrame(&before));
    SaveFrame(h, "menu_before_keys");

    // The first press shows the bar on PLAY, drawn as the tap's flash is.
    KeyNow(h, VK_DOWN);
    EXPECT_EQ(menu->GetKeyItem(), MENU_ITEM_PLAY);
    CCanvasWidget* bar = menu->GetKeyHighlight();
    ASSERT_TRUE(bar->IsVisible());
    RECT b = bar->GetBounds();
    EXPECT_EQ(b.left, 102);
    EXPECT_EQ(b.top, 75);
    EXPECT_EQ(b.right - b.left, 41);
    EXPECT_EQ(bar->GetSurface()->GetPixel(0, 0), MENU_HIGHLIGHT_OUTLINE);
    EXPECT_EQ(bar->GetSurface()->GetPixel(5, 5), MENU_HIGHLIGHT_FILL);
    EXPECT_NE(h.Pixel(110, 80), before[80 * 240 + 110]);

    // Down walks the items, a held arrow too, and wraps at the ends.
    KeyNow(h, VK_DOWN);
    EXPECT_EQ(menu->GetKeyItem(), MENU_ITEM_HALL_OF_FAME);
    EXPECT_EQ(bar->GetBounds().top, 94);
    RepeatNow(h, VK_DOWN);
    EXPECT_EQ(menu->GetKeyItem(), MENU_ITEM_HELP);
    KeyNow(h, VK_UP);
    KeyNow(h, VK_UP);
    KeyNow(h, VK_UP);
    EXPECT_EQ(menu->GetKeyItem(), MENU_ITEM_EXIT);
    EXPECT_EQ(h.Pixel(110, 80), before[80 * 240 + 110]);  // PLAY is plain again
    KeyNow(h, VK_DOWN);
    EXPECT_EQ(menu->GetKeyItem(), MENU_ITEM_PLAY);
    KeyNow(h, VK_DOWN);
    KeyNow(h, VK_DOWN);
    KeyNow(h, VK_DOWN);
    EXPECT_EQ(menu->GetKeyItem(), MENU_ITEM_OPTIONS);
    SaveFrame(h, "menu_key_highlight");

    // The pointer takes over: the bar goes, the item stays chosen for Enter.
    h.StylusMove(h.Elapsed() + 1, 10, 10);
    h.RunFrames(3);
    EXPECT_FALSE(bar->IsVisible());
    ASSERT_TRUE(KeyTo(h, VK_SPACE, SCREEN_OPTIONS));
}

TEST(MenuKeys, TournamentByKeysFlashesAndGivesTheBarBack)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    CMainMenuScreen* menu = Menu(h);
    for (int i = 0; i < 5; i++)
        KeyNow(h, VK_DOWN, 2);
    ASSERT_EQ(menu->GetKeyItem(), MENU_ITEM_TOURNAMENT);
    // With the local date unreadable the item stays on the menu; either way
    // the flash plays as for a tap.
    KeyNow(h, VK_RETURN, 12);
    if (CurrentId(h) == SCREEN_MENU)
    {
        EXPECT_TRUE(Menu(h)->GetKeyHighlight()->IsVisible());
        EXPECT_FALSE(Menu(h)->GetHighlight()->IsVisible());
    }
    else
        EXPECT_EQ(CurrentId(h), SCREEN_GAME);
}

// ---------------------------------------------------------------------------
// Help

TEST(HelpKeys, KeysAndTheWheelScrollToTheEndAndBack)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    ASSERT_TRUE(KeyTo(h, VK_F1, SCREEN_HELP));
    auto* help = dynamic_cast<CHelpScreen*>(h.CurrentScreen());
    ASSERT_NE(help, nullptr);
    CTextBox* text = help->GetTextBox();
    const int line = (int)text->GetFont()->GetHeight();
    const int height = (int)text->GetSurface()->GetHeight();
    const int end = height - HELP_WINDOW_HEIGHT;
    ASSERT_GT(end, 0);
    EXPECT_EQ(text->GetSourceRect().top, 0);

    // A line a press (the slider's 100 steps come as near as they can).
    KeyNow(h, VK_DOWN);
    int one = text->GetSourceRect().top;
    EXPECT_GE(one, line);
    EXPECT_LT(one, line + 3);
    RepeatNow(h, VK_DOWN);
    EXPECT_GE(text->GetSourceRect().top, 2 * line);
    KeyNow(h, VK_UP);
    KeyNow(h, VK_UP);
    EXPECT_EQ(text->GetSourceRect().top, 0);

    KeyNow(h, VK_END);
    EXPECT_EQ(text->GetSourceRect().top, end);
    EXPECT_EQ(text->GetSourceRect().bottom, height);
    SaveFrame(h, "help_keys_end");
    KeyNow(h, VK_HOME);
    EXPECT_EQ(text->GetSourceRect().top, 0);

    // Page Down a window less a line; enough of them reach the end.
    KeyNow(h, VK_NEXT);
    EXPECT_GE(text->GetSourceRect().top, HELP_WINDOW_HEIGHT - line);
    EXPECT_LT(text->GetSourceRect().top, HELP_WINDOW_HEIGHT - line + 3);
    for (int i = 0; i < 5; i++)
        KeyNow(h, VK_NEXT, 2);
    EXPECT_EQ(text->GetSourceRect().top, end);
    for (int i = 0; i < 5; i++)
        KeyNow(h, VK_PRIOR, 2);
    EXPECT_EQ(text->GetSourceRect().top, 0);

    // The wheel over the text: a notch toward the user is a line down;
    // half notches add up; away from the user goes back up.
    WheelNow(h, 100, 150, -1);
    EXPECT_EQ(text->GetSourceRect().top, one);
    WheelNow(h, 100, 150, 0.5f);
    EXPECT_EQ(text->GetSourceRect().top, one);
    WheelNow(h, 100, 150, 0.5f);
    EXPECT_EQ(text->GetSourceRect().top, 0);
    WheelNow(h, 100, 150, -100);
    EXPECT_EQ(text->GetSourceRect().top, end);
    // Not over the text: nothing.
    WheelNow(h, 120, 300, 100);
    EXPECT_EQ(text->GetSourceRect().top, end);
    WheelNow(h, 120, 150, 100);
    EXPECT_EQ(text->GetSourceRect().top, 0);

    // Help plays no click, by keys neither; Enter is PLAY.
    DrainClick(h);
    ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_GAME));
    EXPECT_FALSE(ClickPlaying());
}

// ---------------------------------------------------------------------------
// High scores

TEST(HighScoreKeys, TheTableChoosesRowsAndScrollsByKeysAndWheelAndEscapeIsMenu)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("keys-eleven.reg");
    options.keepRegistry = true;
    std::string records = TournamentSection();
    for (int n = 0; n <= 10; n++)
        records += RecordSection(std::to_string(n), Record(1000u * (unsigned)(n + 1), "p" + std::to_string(n)));
    ASSERT_TRUE(WriteRegistryFile(options.registryFile, records));
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    KeyNow(h, VK_DOWN);
    KeyNow(h, VK_DOWN);
    ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_HIGHSCORES));
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    CCanvasWidget* list = table->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSourceRect().top, 0);

    // Down chooses a row, the top one first; the window follows the row
    // once it would leave it, and Up goes back.
    KeyNow(h, VK_DOWN);
    EXPECT_EQ(table->Highlighted(), 0);
    EXPECT_EQ(list->GetSourceRect().top, 0);
    for (int i = 0; i < 8; i++)
        KeyNow(h, VK_DOWN);
    EXPECT_EQ(table->Highlighted(), 8);
    EXPECT_GE(list->GetSourceRect().top, 8 * 18 + 18 - 152);
    EXPECT_LE(list->GetSourceRect().top, 8 * 18);
    for (int i = 0; i < 8; i++)
        KeyNow(h, VK_UP);
    EXPECT_EQ(table->Highlighted(), 0);
    EXPECT_EQ(list->GetSourceRect().top, 0);
    KeyNow(h, VK_END);
    EXPECT_EQ(list->GetSourceRect().top, 68);
    EXPECT_EQ(h.Pixel(60, 115 + 74 - 68), 0xFAFAF0u);
    SaveFrame(h, "high_scores_keys_end");
    KeyNow(h, VK_HOME);
    EXPECT_EQ(list->GetSourceRect().top, 0);
    KeyNow(h, VK_NEXT);
    EXPECT_EQ(list->GetSourceRect().top, 68);
    KeyNow(h, VK_PRIOR);
    EXPECT_EQ(list->GetSourceRect().top, 0);

    WheelNow(h, 100, 200, -2);
    EXPECT_GE(list->GetSourceRect().top, 36);
    EXPECT_LT(list->GetSourceRect().top, 37);
    WheelNow(h, 100, 200, -5);
    EXPECT_EQ(list->GetSourceRect().top, 68);
    WheelNow(h, 100, 60, 5);   // over the buttons, not the table
    EXPECT_EQ(list->GetSourceRect().top, 68);
    WheelNow(h, 100, 200, 5);
    EXPECT_EQ(list->GetSourceRect().top, 0);

    DrainClick(h);
    ASSERT_TRUE(KeyTo(h, VK_ESCAPE, SCREEN_MENU));
    EXPECT_TRUE(ClickPlaying());
}

// ---------------------------------------------------------------------------
// Options

TEST(OptionsKeys, TheFourControlsChangeByKeysWithTheirSoundsAndAreSaved)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    for (int i = 0; i < 4; i++)
        KeyNow(h, VK_DOWN, 2);
    ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_OPTIONS));
    auto* options = dynamic_cast<COptionsScreen*>(h.CurrentScreen());
    ASSERT_NE(options, nullptr);
    CCanvasWidget* frame = options->GetFocusFrame();
    EXPECT_FALSE(frame->IsVisible());
    auto* musicBox = FindWidget<CImageButton>(h, OPTIONS_ID_MUSIC_ONOFF);
    auto* soundSlider = FindWidget<CSlider>(h, OPTIONS_ID_SOUND_VOLUME);
    ASSERT_NE(musicBox, nullptr);
    ASSERT_NE(soundSlider, nullptr);

    // The first Tab shows the frame on the sound check box.
    KeyNow(h, VK_TAB);
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_EQ(options->GetFocus(), OPTIONS_FOCUS_SOUND_ONOFF);
    EXPECT_EQ(frame->GetSurface()->GetPixel(0, 0), OPTIONS_FOCUS_COLOR);
    // Left and Right do nothing on a check box.
    KeyNow(h, VK_LEFT);
    EXPECT_EQ(Stored(u"SOUND_VOLUME"), 32u);

    // Down to the sound volume: a step a press, held keys go on, Page Down
    // takes a larger step; no click.
    KeyNow(h, VK_DOWN);
    EXPECT_EQ(options->GetFocus(), OPTIONS_FOCUS_SOUND_VOLUME);
    SaveFrame(h, "options_keys_focus");
    DrainClick(h);
    KeyNow(h, VK_LEFT);
    EXPECT_EQ(soundSlider->GetValue(), 31u);
    RepeatNow(h, VK_LEFT);
    RepeatNow(h, VK_LEFT);
    EXPECT_EQ(Stored(u"SOUND_VOLUME"), 29u);
    EXPECT_EQ(GetSoundVolume(), 29);
    KeyNow(h, VK_NEXT);
    EXPECT_EQ(Stored(u"SOUND_VOLUME"), 29u - OPTIONS_VOLUME_PAGE);
    EXPECT_FALSE(ClickPlaying());
    // The knob goes where a drag to that value puts it.
    EXPECT_EQ((soundSlider->GetBounds().left + soundSlider->GetBounds().right) / 2,
              108 + (int)(21.0 * 100 / 64 * 84 * 0.01));

    // Up twice wraps to the music volume; Page Up to the top, and no further.
    KeyNow(h, VK_UP);
    KeyNow(h, VK_UP);
    EXPECT_EQ(options->GetFocus(), OPTIONS_FOCUS_MUSIC_VOLUME);
    for (int i = 0; i < 6; i++)
        KeyNow(h, VK_PRIOR, 2);
    EXPECT_EQ(Stored(u"MUSIC_VOLUME"), 64u);
    EXPECT_EQ(GetMusicVolume(), 64);

    // Space on the music check box: off, with the click, the music stops; a
    // held Space does not toggle it back.
    KeyNow(h, VK_UP);
    EXPECT_EQ(options->GetFocus(), OPTIONS_FOCUS_MUSIC_ONOFF);
    ASSERT_TRUE(MusicPlaying());
    KeyNow(h, VK_SPACE);
    EXPECT_EQ(musicBox->GetState(), 0);
    EXPECT_EQ(Stored(u"MUSIC_ONOFF"), 0u);
    EXPECT_FALSE(g_musicOn);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_TRUE(ClickPlaying());
    RepeatNow(h, VK_SPACE);
    EXPECT_EQ(Stored(u"MUSIC_ONOFF"), 0u);

    // The pointer hides the frame.
    h.StylusMove(h.Elapsed() + 1, 5, 5);
    h.RunFrames(2);
    EXPECT_FALSE(frame->IsVisible());

    // Escape is MENU, which saves.
    ASSERT_TRUE(KeyTo(h, VK_ESCAPE, SCREEN_MENU));
    std::string saved = h.RegistryText();
    EXPECT_TRUE(Contains(saved, "\"SOUND_VOLUME\"=dword:00000015")) << saved;
    EXPECT_TRUE(Contains(saved, "\"MUSIC_VOLUME\"=dword:00000040")) << saved;
    EXPECT_TRUE(Contains(saved, "\"MUSIC_ONOFF\"=dword:00000000")) << saved;
    EXPECT_TRUE(Contains(saved, "\"SOUND_ONOFF\"=dword:00000001")) << saved;
}

// ---------------------------------------------------------------------------
// Name entry

CNameEntryScreen* EnterNameEntry(CHarness& h)
{
    h.CurrentScreen()->RequestSwitch(SCREEN_NAME_ENTRY);
    h.RunFrames(6);
    return dynamic_cast<CNameEntryScreen*>(h.CurrentScreen());
}

// The name entry offers the last name given: Enter keeps it, the first
// letter typed replaces it, Backspace clears it; a Cancel keeps the last
// name given; and the next start offers it too.
TEST(NameEntryKeys, TheLastNameGivenIsOfferedKeptByEnterAndReplacedByTyping)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("last-name.reg");
    std::remove(options.registryFile.c_str());
    options.keepRegistry = true;
    {
        CSession session(options);
        CHarness& h = session.h;
        ASSERT_TRUE(StartToMenu(h));
        CNameEntryScreen* entry = EnterNameEntry(h);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "") << "no name was ever given";
        TypeNow(h, "Ann", 30);
        ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_HIGHSCORES));

        entry = EnterNameEntry(h);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "Ann");
        ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_HIGHSCORES));
        auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetTable().Count(), 2);
        EXPECT_EQ(Utf8(table->GetTable().At(0)->name), "Ann");
        EXPECT_EQ(Utf8(table->GetTable().At(1)->name), "Ann");

        entry = EnterNameEntry(h);
        TypeNow(h, "Bo", 30);
        EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "Bo") << "typing replaces the offered name";
        ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_HIGHSCORES));

        entry = EnterNameEntry(h);
        EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "Bo");
        KeyNow(h, VK_BACK, 30);
        EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "") << "Backspace clears the offered name";
        ASSERT_TRUE(KeyTo(h, VK_ESCAPE, SCREEN_HIGHSCORES));
    }
    CSession again(options);
    ASSERT_TRUE(StartToMenu(again.h));
    CNameEntryScreen* entry = EnterNameEntry(again.h);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "Bo") << "the next start offers it too";
}

TEST(NameEntryKeys, TypedTextGoesInAsTheOnScreenKeysTypeItAndEnterSaves)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    // No text input where no screen takes text.
    TEST_INPUT text;
    text.kind = TEST_INPUT_TEXT;
    text.text = "x";
    EXPECT_FALSE(TestInjectInput(text));

    CNameEntryScreen* entry = EnterNameEntry(h);
    ASSERT_NE(entry, nullptr);
    CEditField* field = entry->GetEditField();
    COnScreenKeyboard* keyboard = GetKeyboard();
    ASSERT_NE(keyboard, nullptr);

    // Capitals, a space, a backslash and a double quote; each clicks; the
    // layer shown stays the plain one.
    DrainClick(h);
    TypeNow(h, "J");
    EXPECT_TRUE(ClickPlaying());
    TypeNow(h, "o \\\"", 30);
    EXPECT_EQ(Utf8(field->GetText()), "Jo \\\"");
    EXPECT_FALSE(keyboard->IsShifted());
    // Letters beyond the on-screen keys go in when the font draws them (an
    // accented letter, the euro sign, Cyrillic); what neither has is not typed.
    TypeNow(h, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x80~`\t\xd0\x96", 30);
    EXPECT_EQ(Utf8(field->GetText()), "Jo \\\"\xc3\xa9\xe2\x82\xac\xd0\x96");
    KeyNow(h, VK_BACK);
    KeyNow(h, VK_BACK);
    KeyNow(h, VK_BACK);
    EXPECT_EQ(Utf8(field->GetText()), "Jo \\\"");
    // Backspace is BS; a held one goes on deleting.
    KeyNow(h, VK_BACK);
    RepeatNow(h, VK_BACK, 6);
    EXPECT_EQ(Utf8(field->GetText()), "Jo ");
    // The field's limit holds for typing: ten characters.
    TypeNow(h, "\\Ann Lee-99", 40);
    EXPECT_EQ(Utf8(field->GetText()), "Jo \\Ann Le");

    // Shift on the screen is a one-shot for the screen's keys; a typed
    // small letter leaves it pending.
    KeyNow(h, VK_BACK);
    TapNow(h, 13 + 20, 140 + 30 + 7);  // Shift
    ASSERT_TRUE(keyboard->IsShifted());
    TypeNow(h, "x");
    EXPECT_EQ(Utf8(field->GetText()), "Jo \\Ann Lx");
    EXPECT_TRUE(keyboard->IsShifted());

    ASSERT_TRUE(KeyTo(h, VK_RETURN, SCREEN_HIGHSCORES));
    std::string saved = h.RegistryText();
    EXPECT_TRUE(Contains(saved, "\"PLAYER_NAME\"=\"Jo \\\\Ann Lx\"")) << saved;
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetTable().Count(), 1);
    EXPECT_EQ(Utf8(table->GetTable().At(0)->name), "Jo \\Ann Lx");
    // Text input is off again.
    EXPECT_FALSE(TestInjectInput(text));
}

TEST(NameEntryKeys, EscapeCancels)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    ASSERT_NE(EnterNameEntry(h), nullptr);
    TypeNow(h, "abc");
    std::string before = h.RegistryText();
    ASSERT_TRUE(KeyTo(h, VK_ESCAPE, SCREEN_HIGHSCORES));
    EXPECT_EQ(h.RegistryText(), before);
}

// A pressed key lights up for its 70 ms, whether tapped or typed.
TEST(NameEntryKeys, AKeyFlashesVisiblyWhenTappedAndWhenTyped)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    ASSERT_NE(EnterNameEntry(h), nullptr);
    // The a key: row 2, first key; a pixel of its box beside the letter.
    const int x = 13 + 40 + 1 + 1, y = 140 + 30 + 1;
    DWORD resting = h.Pixel(x, y);
    int lit = 0;
    h.OnFrameShown([&] {
        if (h.Pixel(x, y) == KEYBOARD_FLASH_FILL && !lit++)
            SaveFrame(h, "name_entry_key_flash");
    });
    TapNow(h, 13 + 40 + 1 + 7, 140 + 30 + 7);
    EXPECT_GT(lit, 0) << "no frame showed the tapped key lit";
    EXPECT_EQ(h.Pixel(x, y), resting);
    lit = 0;
    TypeNow(h, "a");
    EXPECT_GT(lit, 0) << "no frame showed the typed key lit";
    EXPECT_EQ(h.Pixel(x, y), resting);
    h.OnFrameShown(nullptr);
    EXPECT_NE(resting, KEYBOARD_FLASH_FILL);
}

// Taps that come while a key flashes are kept, not thrown away.
TEST(NameEntryKeys, TapsDuringAKeysFlashAreKept)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    CNameEntryScreen* entry = EnterNameEntry(h);
    ASSERT_NE(entry, nullptr);
    DWORD at = h.Elapsed() + 1;
    // a, s and d, 25 ms apart: each comes during the flash of the one before.
    for (int k = 0; k < 3; k++)
        h.Tap(at + 25 * k, 13 + 40 + 1 + 15 * k + 7, 140 + 30 + 7);
    h.RunFrames(20);
    EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "asd");
    // Typed keys that come together go in one after the other, too.
    TypeNow(h, "fgh", 20);
    EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "asdfgh");
}

// A letter held for two seconds repeats thirty times a second; the Enter
// that follows takes effect at once, not after a flash for every repeat.
TEST(NameEntryKeys, AHeldLetterDoesNotHoldUpEnter)
{
    CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    CNameEntryScreen* entry = EnterNameEntry(h);
    ASSERT_NE(entry, nullptr);
    const DWORD start = h.Elapsed() + 1;
    for (int k = 0; k < 60; ++k)
        h.Type(start + 33 * (DWORD)k, "a");
    const DWORD enter = start + 33 * 60;
    h.Key(enter, VK_RETURN);
    ASSERT_TRUE(h.RunUntilTime(enter + 200));
    EXPECT_EQ(CurrentId(h), SCREEN_HIGHSCORES) << "Enter waited for the flashes of the repeats";
    EXPECT_NE(h.RegistryText().find("\"PLAYER_NAME\"=\"aaaaaaaaaa\""), std::string::npos) << h.RegistryText();
}

}  // namespace
