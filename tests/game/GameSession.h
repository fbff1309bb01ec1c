// The whole program on the harness's virtual clock, with helpers to reach
// the game, tap its cells and check what the game screen shows.
#pragma once

#include "Bot.h"
#include "app/Screen.h"
#include "game/AnimatedSprite.h"
#include "game/GameScreen.h"
#include "platform/windows.h"
#include "screens/ScreenSetup.h"
#include "tests/harness/Harness.h"
#include "ui/ImageWidget.h"
#include "ui/NumberLabel.h"
#include "ui/ResourceCache.h"
#include "ui/RotatableImageWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Screen points of the buttons the tests press.
const int kMenuPlay[2] = {120, 80};
const int kTablePlay[2] = {210, 89};
const int kNameOk[2] = {195, 248};
const int kNameCancel[2] = {30, 248};
const int kExitButton[2] = {25, 276};
const int kPauseButton[2] = {25, 290};
const int kMuteButton[2] = {25, 306};

// Tests of one executable may run side by side in the same scratch folder:
// each keeps its registry in a file named after it.
inline HarnessOptions OwnRegistry()
{
    HarnessOptions options;
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string name = "game-session";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& ch : name)
        if (ch == '/')
            ch = '_';
    options.registryFile = std::string(scratch && *scratch ? scratch : ".") + "/" + name + ".reg";
    return options;
}

class GameSession
{
public:
    explicit GameSession(const HarnessOptions& options = OwnRegistry()) : h(options) {}
    // The window class goes too, so that the next session can start.
    ~GameSession()
    {
        h.Finish();
        UnregisterClassW(h.App().GetWindowClass(), nullptr);
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    CHarness h;

    // Starts the program and waits for the screen it leads to: the menu, or
    // the game when one that the last run left unfinished goes on.
    bool Start(int expected = SCREEN_MENU)
    {
        RegisterProgramScreens();
        return h.Start() && WaitFor(expected, 30000);
    }
    // The menu, the game, or the name entry of a score the last run left
    // without its record.
    bool StartToMenuOrGame()
    {
        RegisterProgramScreens();
        return h.Start() && h.RunUntil(
                                [&] {
                                    int id = ScreenId();
                                    return id == SCREEN_MENU || id == SCREEN_GAME || id == SCREEN_NAME_ENTRY;
                                },
                                30000);
    }
    int ScreenId()
    {
        CScreen* s = h.CurrentScreen();
        return s ? s->GetId() : -1;
    }
    // What the current screen was entered with: after a game, its mode and
    // final score.
    ScreenEntry Entry()
    {
        CScreen* s = h.CurrentScreen();
        return s ? s->GetEntry() : ScreenEntry();
    }
    bool WaitFor(int id, DWORD limit = 20000)
    {
        return h.RunUntil([&] { return ScreenId() == id; }, limit);
    }
    CGameScreen* Game() { return static_cast<CGameScreen*>(FindScreen(SCREEN_GAME)); }

    // A tap now; the frames that follow run whatever it starts to its end.
    void Tap(int x, int y)
    {
        h.Tap(h.Elapsed() + 1, x, y);
        h.RunFor(150);
    }
    void Tap(const int point[2]) { Tap(point[0], point[1]); }
    void TapCell(int c, int r) { Tap(CellCentreX(c), CellCentreY(r)); }
    void Move(const BotMove& m)
    {
        TapCell(m.sc, m.sr);
        if (ScreenId() == SCREEN_GAME)
            TapCell(m.dc, m.dr);
    }
    // ---- the same by keys ----
    // A key press now (down, and up 10 ms later), and the frames that follow:
    // enough for a move or a button's work to run to its end, or a short
    // wait where the key only moves the cursor.
    void Key(UINT virtualKey, DWORD wait = 150)
    {
        DWORD at = h.Elapsed() + 1;
        h.KeyDown(at, virtualKey);
        h.KeyUp(at + 10, virtualKey);
        h.RunFor(wait);
    }
    // A key held: its auto-repeated downs.
    void KeyRepeat(UINT virtualKey, DWORD wait = 40)
    {
        h.KeyDown(h.Elapsed() + 1, virtualKey, true);
        h.RunFor(wait);
    }
    // The game's cell cursor to (c, r) by arrow keys, the first press only
    // showing it where it stands. False when it did not get there.
    bool CursorTo(int c, int r)
    {
        CGameScreen* g = Game();
        if (!g->CursorShown())
            Key(VK_RIGHT, 40);
        for (int guard = 0; guard < 32 && ScreenId() == SCREEN_GAME && g->CursorShown() &&
                            (g->CursorColumn() != c || g->CursorRow() != r);
             ++guard)
        {
            if (g->CursorColumn() != c)
                Key(g->CursorColumn() < c ? VK_RIGHT : VK_LEFT, 40);
            else
                Key(g->CursorRow() < r ? VK_DOWN : VK_UP, 40);
        }
        return ScreenId() == SCREEN_GAME && g->CursorColumn() == c && g->CursorRow() == r;
    }
    // Space on a cell: what a tap on it does.
    void PickCell(int c, int r, UINT pickKey = VK_SPACE)
    {
        if (CursorTo(c, r))
            Key(pickKey);
    }
    void MoveByKeys(const BotMove& m)
    {
        PickCell(m.sc, m.sr);
        if (ScreenId() == SCREEN_GAME)
            PickCell(m.dc, m.dr, VK_RETURN);
    }

    // From the menu or the table into a new game.
    bool EnterGame()
    {
        Tap(ScreenId() == SCREEN_HIGHSCORES ? kTablePlay : kMenuPlay);
        return WaitFor(SCREEN_GAME);
    }
};

// Frames until nothing moves on the game screen any more, or it is left.
inline void RestGame(GameSession& s)
{
    s.h.RunUntil(
        [&] {
            CGameScreen* g = s.Game();
            return s.ScreenId() != SCREEN_GAME || (g->GetTweens().Count() == 0 && g->LooseSpriteCount() == 0);
        },
        5000);
}

// A registry file of the test's choice, kept or started afresh, and the
// virtual clock's first tick.
inline HarnessOptions KeptRegistryFile(const std::string& file, bool keep, DWORD startTick)
{
    HarnessOptions options;
    options.registryFile = file;
    options.keepRegistry = keep;
    options.startTick = startTick;
    return options;
}

// Every non-empty cell has exactly one picture, where it belongs, and no
// other cell has any; the screen draws no seed or planet picture that is
// not in the table. Returns a description of the first fault, or "".
inline std::string CheckScreenPictures(CGameScreen* g)
{
    int seedsAndPlanets = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int v = CPlanetField::Cell(c, r);
            CImageWidget* picture = g->CellPicture(c, r);
            CAnimatedSprite* rocket = g->RocketSprite(c, r);
            std::string where = "cell " + std::to_string(c) + "," + std::to_string(r) + " (" + std::to_string(v) + "): ";
            if (v == CELL_EMPTY)
            {
                if (picture || rocket)
                    return where + "a picture on an empty cell";
                continue;
            }
            if (v == CELL_ROCKET)
            {
                bool selected = g->IsSelected() && g->SelectedColumn() == c && g->SelectedRow() == r &&
                                g->SelectionEffect() != nullptr;
                if (picture)
                    return where + "a planet picture on a rocket";
                if ((rocket != nullptr) == selected)
                    return where + (selected ? "a resting rocket besides the selection" : "a rocket without picture");
                if (rocket && !rocket->IsShown())
                    return where + "the rocket's picture is not on the screen";
                continue;
            }
            if (rocket)
                return where + "a rocket sprite on a planet or seed";
            if (!picture)
                return where + "no picture";
            if (picture->GetScreen() != g)
                return where + "the picture is not on the screen";
            RECT b = picture->GetBounds();
            int size = IsSeed(v) ? 14 : 25;
            if (b.right - b.left != size || b.bottom - b.top != size)
                return where + "a picture of the wrong size";
            // A planet that could not go where it was sent shakes sideways
            // for a moment, by a few pixels.
            const int dx = b.left + size / 2 - CellCentreX(c);
            const bool shaking = g->IsShaking() && g->IsSelected() && g->SelectedColumn() == c && g->SelectedRow() == r;
            if ((shaking ? std::abs(dx) > NO_PATH_SHAKE_PIXELS : dx != 0) || b.top + size / 2 != CellCentreY(r))
                return where + "the picture is not on its cell";
            ++seedsAndPlanets;
        }
    int drawn = 0;
    const CGrowArray<CWidget*>& list = g->GetDrawList();
    for (int i = 0; i < list.Count(); ++i)
    {
        CWidget* w = list[i];
        RECT b = w->GetBounds();
        int width = b.right - b.left, height = b.bottom - b.top;
        if (w->GetDepth() == 10 && width == height && (width == 14 || width == 25))
            ++drawn;
    }
    if (drawn != seedsAndPlanets)
        return "the screen draws " + std::to_string(drawn) + " seeds and planets, the field holds " +
               std::to_string(seedsAndPlanets);
    return "";
}

// What a left game screen may still hold: nothing.
inline std::string CheckLeftScreen(CGameScreen* g)
{
    if (g->GetDrawList().Count() || g->GetHitList().Count() || g->GetTweens().Count())
        return "lists not empty: " + std::to_string(g->GetDrawList().Count()) + " drawn, " +
               std::to_string(g->GetHitList().Count()) + " pressable, " + std::to_string(g->GetTweens().Count()) +
               " tweens";
    if (g->LabelCount() || g->LooseSpriteCount() || g->SelectionEffect())
        return "labels or sprites kept";
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if (g->CellPicture(c, r) || g->RocketSprite(c, r) || CPlanetField::Cell(c, r) != CELL_EMPTY)
                return "the field was not cleared";
    return "";
}

// What the picture and font caches hold once the game screen has been left.
// The first visit gives back every picture and font it recorded (none of them
// is shared with the front-end screens); later visits load them again and
// keep them. The explosion and the rocket's trail are only loaded by play.
inline std::string CheckLeftCaches(bool firstVisit)
{
    static const int recorded[] = {164, 104, 149, 145, 146, 147, 148, 167, 216, 163, 160,
                                   161, 162, 159, 158, 155, 156, 157, 154, 170, 171};
    for (int id : recorded)
    {
        if (firstVisit && IsImageCached(id))
            return "picture " + std::to_string(id) + " kept after the first visit";
        if (!firstVisit && id != 167 && id != 216 && !IsImageCached(id))
            return "picture " + std::to_string(id) + " given back after a later visit";
    }
    if (firstVisit && IsFontCached(123))
        return "font 123 kept after the first visit";
    return "";
}
