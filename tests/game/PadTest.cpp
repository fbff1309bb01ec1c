// The program by game controller alone (SDL's virtual pads), on the whole
// program and the virtual clock: a whole game to the name entry, the name
// walked on the on-screen keyboard and saved, the hall of fame and back;
// Start's pause and a pad pulled out mid-game; two pads at once; the rumble
// of a line.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/FirstScreen.h"
#include "game/ReplayWatch.h"
#include "gd205/png.h"
#include "platform/testcontrol.h"
#include "screens/HighScoreScreen.h"
#include "screens/NameEntryScreen.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "ui/EditField.h"
#include "ui/OnScreenKeyboard.h"

namespace
{

// The session's pads, pressed as a player does: down, and up a moment later.
struct PadPlayer
{
    GameSession& s;
    int pad = 0;

    void Plug(int number)
    {
        s.h.PadPlug(s.h.Elapsed() + 1, number);
        s.h.RunFor(40);
    }
    void Unplug(int number)
    {
        s.h.PadUnplug(s.h.Elapsed() + 1, number);
        s.h.RunFor(40);
    }
    void Press(int button, DWORD wait = 150)
    {
        DWORD at = s.h.Elapsed() + 1;
        s.h.PadButtonDown(at, pad, button);
        s.h.PadButtonUp(at + 10, pad, button);
        s.h.RunFor(wait);
    }
    // The game's cursor to (c, r) by the D-pad, the first press only showing it.
    bool CursorTo(int c, int r)
    {
        CGameScreen* g = s.Game();
        if (!g->CursorShown())
            Press(TEST_PAD_DPAD_RIGHT, 40);
        for (int guard = 0; guard < 32 && s.ScreenId() == SCREEN_GAME && g->CursorShown() &&
                            (g->CursorColumn() != c || g->CursorRow() != r);
             ++guard)
        {
            if (g->CursorColumn() != c)
                Press(g->CursorColumn() < c ? TEST_PAD_DPAD_RIGHT : TEST_PAD_DPAD_LEFT, 40);
            else
                Press(g->CursorRow() < r ? TEST_PAD_DPAD_DOWN : TEST_PAD_DPAD_UP, 40);
        }
        return s.ScreenId() == SCREEN_GAME && g->CursorColumn() == c && g->CursorRow() == r;
    }
    void Move(const BotMove& m)
    {
        if (CursorTo(m.sc, m.sr))
            Press(TEST_PAD_A);
        if (s.ScreenId() == SCREEN_GAME && CursorTo(m.dc, m.dr))
            Press(TEST_PAD_A);
    }
    // On the name entry: the highlight to the key and A on it.
    bool TypeKey(CBoxWidget* key)
    {
        auto* entry = dynamic_cast<CNameEntryScreen*>(s.h.CurrentScreen());
        if (!entry || !key)
            return false;
        if (!entry->GetPadHighlight()->IsVisible())
            Press(TEST_PAD_DPAD_UP, 40);
        for (int guard = 0; guard < 40 && entry->GetPadTarget() != key; ++guard)
        {
            RECT at = entry->GetPadTarget()->GetBounds(), to = key->GetBounds();
            if (to.top > at.top + 3)
                Press(TEST_PAD_DPAD_DOWN, 40);
            else if (to.top < at.top - 3)
                Press(TEST_PAD_DPAD_UP, 40);
            else
                Press(to.left > at.left ? TEST_PAD_DPAD_RIGHT : TEST_PAD_DPAD_LEFT, 40);
        }
        if (entry->GetPadTarget() != key)
            return false;
        Press(TEST_PAD_A);
        return true;
    }
    bool Type(const char16_t* text)
    {
        for (const char16_t* c = text; *c; ++c)
        {
            COnScreenKeyboard* keyboard = GetKeyboard();
            int layer = 0;
            CBoxWidget* key = keyboard ? keyboard->KeyFor(*c, &layer) : nullptr;
            if (!key)
                return false;
            // A capital: Shift first, which the next key takes back.
            if (layer == 1 && !keyboard->IsShifted() && !TypeKey(keyboard->SpecialKeyBox(KEY_ID_SHIFT)))
                return false;
            if (*c == u' ')
                key = keyboard->SpecialKeyBox(KEY_ID_SPACE);
            if (!TypeKey(key))
                return false;
        }
        return true;
    }
};

std::string Utf8(const CWideString& text)
{
    std::string out;
    for (const WCHAR* c = text.CStr(); *c; ++c)
        out += (char)*c;
    return out;
}

bool EnterGameByPad(GameSession& s, PadPlayer& p)
{
    p.Press(TEST_PAD_A);
    return s.WaitFor(SCREEN_GAME);
}

TEST(GamePad, AWholeGameToTheNameEntryTheNameWalkedOnTheKeyboardAndTheTable)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    PadPlayer p{s};
    p.Plug(0);
    ASSERT_TRUE(EnterGameByPad(s, p));
    CGameScreen* g = s.Game();
    int moves = 0, bricks = 0;
    // The bricks left to right on LB, X, Y, RB and the right trigger.
    const int brickButtons[4] = {TEST_PAD_LEFT_SHOULDER, TEST_PAD_X, TEST_PAD_Y, TEST_PAD_RIGHT_SHOULDER};
    for (int action = 0; action < 2000 && s.ScreenId() == SCREEN_GAME && !g->IsGameOver(); ++action)
    {
        if (g->BricksHeld() > 0 && action % 5 == 0)
        {
            int held = g->BricksHeld();
            if (held <= 4)
                p.Press(brickButtons[held - 1]);
            else
            {
                s.h.PadAxis(s.h.Elapsed() + 1, 0, TEST_PAD_RIGHT_TRIGGER, 32767);
                s.h.PadAxis(s.h.Elapsed() + 20, 0, TEST_PAD_RIGHT_TRIGGER, -32768);
                s.h.RunFor(150);
            }
            bricks += g->BricksHeld() < held;
            continue;
        }
        BotMove m{};
        if (!BotMissionMove(g->MissionColour(g->MissionPosition() < MISSION_LENGTH ? g->MissionPosition() : 0), &m))
            break;
        int before = g->MovesSinceMission();
        p.Move(m);
        moves += g->MovesSinceMission() != before;
    }
    ASSERT_TRUE(s.WaitFor(SCREEN_NAME_ENTRY)) << "the game did not end after " << moves << " moves";
    EXPECT_GT(moves, 10);
    EXPECT_GT(bricks, 0);
    const int score = (int)s.Entry().score;

    // The name on the on-screen keyboard: a capital by Shift, a space, and
    // B taking back a letter typed wrong.
    auto* entry = static_cast<CNameEntryScreen*>(s.h.CurrentScreen());
    EXPECT_FALSE(entry->GetPadHighlight()->IsVisible());
    ASSERT_TRUE(p.Type(u"Pad Bx"));
    p.Press(TEST_PAD_B);
    ASSERT_TRUE(p.Type(u"ot"));
    EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "Pad Bot");
    // The highlight is seen on the key it stands on: its ring, inside the
    // key's own outline.
    RECT on = entry->GetPadTarget()->GetBounds();
    EXPECT_EQ(s.h.Pixel(on.left + 1, on.top + 7), PAD_HIGHLIGHT_COLOUR);
    EXPECT_EQ(s.h.Pixel(on.left + 2, on.top + 7), PAD_HIGHLIGHT_COLOUR);
    std::vector<DWORD> pixels;
    if (s.h.LastFrame(&pixels))
    {
        const char* scratch = std::getenv("ORBISK_SCRATCH");
        GdWritePng((std::string(scratch ? scratch : "/tmp") + "/name_entry_pad.png").c_str(), pixels.data(), 240, 320,
                   240);
    }

    p.Press(TEST_PAD_START);
    ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES));
    // The file is written by the registry's writer beside the game thread.
    bool stored = false;
    for (int i = 0; i < 2000 && !stored; ++i)
    {
        stored = s.h.RegistryText().find("\"PLAYER_NAME\"=\"Pad Bot\"") != std::string::npos;
        if (!stored)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(stored) << s.h.RegistryText();
    auto* table = static_cast<CHighScoreScreen*>(s.h.CurrentScreen());
    ASSERT_EQ(table->GetTable().Count(), 1);
    EXPECT_EQ(table->GetTable().At(0)->score, (DWORD)score);

    // B on the table is MENU.
    p.Press(TEST_PAD_B);
    EXPECT_TRUE(s.WaitFor(SCREEN_MENU));
}

TEST(GamePad, WalkingOffTheKeyboardReachesCancelAndOkAndTheWalkWrapsAlongARow)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    PadPlayer p{s};
    p.Plug(0);
    ASSERT_TRUE(EnterGameByPad(s, p));
    // The game given up and the name entry reached the short way is not
    // what is tested here: the screen is entered as the game's end does.
    s.Game()->RequestSwitch(SCREEN_NAME_ENTRY);
    ASSERT_TRUE(s.WaitFor(SCREEN_NAME_ENTRY));
    auto* entry = static_cast<CNameEntryScreen*>(s.h.CurrentScreen());
    COnScreenKeyboard* keyboard = GetKeyboard();
    int layer = 0;
    // The first press only shows the highlight, on the first letter.
    p.Press(TEST_PAD_DPAD_LEFT, 40);
    EXPECT_EQ(entry->GetPadTarget(), keyboard->KeyFor(u'q', &layer));
    // Left of q is Caps; left of Caps, round to the row's end.
    p.Press(TEST_PAD_DPAD_LEFT, 40);
    EXPECT_EQ(entry->GetPadTarget(), keyboard->SpecialKeyBox(KEY_ID_CAPS));
    p.Press(TEST_PAD_DPAD_LEFT, 40);
    EXPECT_EQ(entry->GetPadTarget(), keyboard->KeyFor(u']', &layer));
    // Up from the top row comes round to the buttons below the keyboard; the
    // one under the right end is OK, and left of it Cancel.
    p.Press(TEST_PAD_DPAD_UP, 40);
    EXPECT_EQ(entry->GetPadTarget(), keyboard->SpecialKeyBox(KEY_ID_BACKSPACE));
    p.Press(TEST_PAD_DPAD_UP, 40);
    CWidget* ok = entry->GetPadTarget();
    EXPECT_EQ(ok->GetId(), NAME_ENTRY_ID_OK);
    p.Press(TEST_PAD_DPAD_LEFT, 40);
    EXPECT_EQ(entry->GetPadTarget()->GetId(), NAME_ENTRY_ID_CANCEL);
    // A click hides the highlight; the pad's next press shows it again.
    s.h.StylusMove(s.h.Elapsed() + 1, 120, 60);
    s.h.RunFor(40);
    EXPECT_FALSE(entry->GetPadHighlight()->IsVisible());
    p.Press(TEST_PAD_A, 40);
    EXPECT_TRUE(entry->GetPadHighlight()->IsVisible());
    EXPECT_EQ(s.ScreenId(), SCREEN_NAME_ENTRY);
    // A on Cancel: nothing saved.
    p.Press(TEST_PAD_A);
    ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES));
    EXPECT_EQ(static_cast<CHighScoreScreen*>(s.h.CurrentScreen())->GetTable().Count(), 0);
}

// Start holds a pause on the screen (the window stays); any press ends it.
// A pad pulled out pauses likewise; another pad plugged in plays on, and
// nothing of the game is lost meanwhile.
TEST(GamePad, StartPausesInPlaceAndAPadPulledOutPausesTheGameUntilAnotherGoesOn)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    PadPlayer p{s};
    p.Plug(0);
    ASSERT_TRUE(EnterGameByPad(s, p));
    CGameScreen* g = s.Game();
    RestGame(s);
    BotMove m{};
    ASSERT_TRUE(BotMissionMove(g->MissionColour(0), &m));
    p.Move(m);
    RestGame(s);

    p.Press(TEST_PAD_START);
    s.h.RunFor(2000);
    EXPECT_TRUE(g->IsPaused());
    EXPECT_TRUE(g->IsPauseHeld());
    EXPECT_TRUE(s.h.App().IsActive()); // not minimised
    EXPECT_TRUE(IsSoundPaused());
    p.Press(TEST_PAD_START);
    EXPECT_FALSE(g->IsPaused());
    EXPECT_FALSE(IsSoundPaused());

    const int score = g->Score();
    const int moves = g->MovesSinceMission();
    std::string fieldBefore;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            fieldBefore += (char)('A' + CPlanetField::Cell(c, r));

    p.Unplug(0);
    s.h.RunFor(3000);
    EXPECT_TRUE(g->IsPaused());
    EXPECT_TRUE(g->IsPauseHeld());
    EXPECT_EQ(s.ScreenId(), SCREEN_GAME);

    // Another pad: its first press ends the pause, and it plays on.
    p.Plug(1);
    p.pad = 1;
    p.Press(TEST_PAD_A);
    EXPECT_FALSE(g->IsPaused());
    std::string fieldAfter;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            fieldAfter += (char)('A' + CPlanetField::Cell(c, r));
    EXPECT_EQ(fieldAfter, fieldBefore);
    EXPECT_EQ(g->Score(), score);
    EXPECT_EQ(g->MovesSinceMission(), moves);
    ASSERT_TRUE(BotMissionMove(g->MissionColour(g->MissionPosition() < MISSION_LENGTH ? g->MissionPosition() : 0), &m));
    p.Move(m);
    EXPECT_NE(g->MovesSinceMission(), moves);
}

// Two pads at once: either moves the cursor; a press of one and of the other
// are two presses.
TEST(GamePad, TwoPadsAtOnceBothPlay)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    PadPlayer p{s};
    p.Plug(0);
    p.Plug(1);
    ASSERT_TRUE(EnterGameByPad(s, p));
    CGameScreen* g = s.Game();
    RestGame(s);
    ASSERT_TRUE(g->CursorShown()) << "a game started by the pad shows its cursor at once";
    p.Press(TEST_PAD_DPAD_RIGHT, 40);
    p.pad = 1;
    p.Press(TEST_PAD_DPAD_RIGHT, 40);
    p.pad = 0;
    p.Press(TEST_PAD_DPAD_DOWN, 40);
    // Both held down together, let go together.
    DWORD at = s.h.Elapsed() + 1;
    s.h.PadButtonDown(at, 0, TEST_PAD_DPAD_RIGHT);
    s.h.PadButtonDown(at, 1, TEST_PAD_DPAD_RIGHT);
    s.h.PadButtonUp(at + 10, 0, TEST_PAD_DPAD_RIGHT);
    s.h.PadButtonUp(at + 10, 1, TEST_PAD_DPAD_RIGHT);
    s.h.RunFor(100);
    EXPECT_EQ(g->CursorColumn(), 4);
    EXPECT_EQ(g->CursorRow(), 1);
    // One pulled out: the other still plays (and the pause it caused ends
    // with that pad's press).
    p.Unplug(0);
    p.pad = 1;
    p.Press(TEST_PAD_B, 40);
    EXPECT_FALSE(g->IsPaused());
    p.Press(TEST_PAD_DPAD_LEFT, 40);
    EXPECT_EQ(g->CursorColumn(), 3);
}

// B asks "Give up this game?" as Escape does; B again plays on, A gives up.
TEST(GamePad, BAsksToGiveUpBPlaysOnAndAGivesUp)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    PadPlayer p{s};
    p.Plug(0);
    ASSERT_TRUE(EnterGameByPad(s, p));
    CGameScreen* g = s.Game();
    RestGame(s);
    p.Press(TEST_PAD_B);
    EXPECT_TRUE(g->IsAskingGiveUp());
    p.Press(TEST_PAD_B);
    EXPECT_FALSE(g->IsAskingGiveUp());
    EXPECT_EQ(s.ScreenId(), SCREEN_GAME);
    p.Press(TEST_PAD_B);
    ASSERT_TRUE(g->IsAskingGiveUp());
    p.Press(TEST_PAD_A);
    EXPECT_TRUE(s.WaitFor(SCREEN_MENU));
}

// A replay being watched is not the player's game: a pad pulled out leaves
// it to the viewer's own keys (Start is not held on it either).
TEST(GamePad, APadPulledOutWhileWatchingAReplayHoldsNoPause)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    PadPlayer p{s};
    p.Plug(0);
    ASSERT_TRUE(EnterGameByPad(s, p));
    CGameScreen* g = s.Game();
    RestGame(s);
    for (int i = 0; i < 3; ++i)
    {
        BotMove m{};
        ASSERT_TRUE(BotMissionMove(g->MissionColour(g->MissionPosition() % MISSION_LENGTH), &m));
        p.Move(m);
        RestGame(s);
    }
    CReplay replay;
    ASSERT_TRUE(g->GetReplay(&replay));
    replay.score = (DWORD)g->Score();
    g->RequestSwitch(SCREEN_MENU);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));
    SetReplayToWatch(replay, SCREEN_MENU);
    s.Tap(kMenuPlay);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    ASSERT_TRUE(g->IsWatching());
    p.Unplug(0);
    s.h.RunFor(200);
    EXPECT_FALSE(g->IsPauseHeld());
    s.Key(VK_SPACE, 10);
    EXPECT_TRUE(s.h.RunUntil([&] { return g->IsWatchPaused(); }, 5000)) << "the viewer's keys still steer";
}

// A line that bursts rumbles the pad, short and light; with effects off it
// does not.
TEST(GamePad, ALineRumblesThePadUnlessEffectsAreOff)
{
    for (bool effects : {true, false})
    {
        GameSession s;
        ASSERT_TRUE(s.Start());
        PadPlayer p{s};
        p.Plug(0);
        ASSERT_TRUE(EnterGameByPad(s, p));
        g_soundOn = effects;
        CGameScreen* g = s.Game();
        int lines = 0;
        for (int action = 0; action < 400 && lines == 0 && s.ScreenId() == SCREEN_GAME && !g->IsGameOver();
             ++action)
        {
            BotMove m{};
            if (!BotMissionMove(g->MissionColour(g->MissionPosition() < MISSION_LENGTH ? g->MissionPosition() : 0),
                                &m))
                break;
            const int score = g->Score();
            p.Move(m);
            lines += g->Score() != score;
        }
        ASSERT_GT(lines, 0);
        WORD low = 0, high = 0;
        const int rumbles = TestPadRumbles(0, &low, &high);
        if (effects)
        {
            EXPECT_EQ(rumbles, 1);
            EXPECT_GT(low, 0);
            EXPECT_LE(low, 0x4000);
            EXPECT_LE(high, 0x6000);
        }
        else
            EXPECT_EQ(rumbles, 0);
        g_soundOn = true;
    }
}

} // namespace
