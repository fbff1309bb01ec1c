// The game by keys alone, on the whole program and the virtual clock: the
// cell cursor, picks and moves by Space and Enter, the buttons' keys, a key
// during a move, a whole game to its end and the name typed; and the cursor
// seen on every planet colour.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gd205/png.h"
#include "screens/HighScoreScreen.h"
#include "ui/FrameTween.h"

namespace
{
// From the menu into a game by Enter.
bool EnterGameByKeys(GameSession& s)
{
    s.Key(VK_RETURN);
    return s.WaitFor(SCREEN_GAME);
}

// A quiet move: no line, onto an empty cell; the longest way of them when
// asked.
bool QuietMove(BotMove* out, bool longest = false)
{
    bool found = false;
    for (const BotMove& m : BotLegalMoves())
        if (m.line < 4 && IsPlanet(CPlanetField::Cell(m.sc, m.sr)) && CPlanetField::Cell(m.dc, m.dr) == CELL_EMPTY &&
            (!found || (longest && m.distance > out->distance)))
        {
            *out = m;
            found = true;
            if (!longest)
                break;
        }
    return found;
}

// A game started from the keyboard shows its cursor at once, at the top
// left; one started by a tap shows it at the first arrow.
TEST(GameKeys, TheCursorStartsTopLeftStaysInsideAndGivesWayToThePointer)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(EnterGameByKeys(s));
    CGameScreen* g = s.Game();
    EXPECT_TRUE(g->CursorShown());
    EXPECT_EQ(g->CursorColumn(), 0);
    EXPECT_EQ(g->CursorRow(), 0);

    // It never leaves the field.
    s.Key(VK_LEFT, 40);
    s.Key(VK_UP, 40);
    EXPECT_EQ(g->CursorColumn(), 0);
    EXPECT_EQ(g->CursorRow(), 0);
    s.Key(VK_RIGHT, 40);
    EXPECT_EQ(g->CursorColumn(), 1);
    for (int i = 0; i < 12; ++i)
        s.KeyRepeat(VK_RIGHT);   // held: it walks on to the edge
    EXPECT_EQ(g->CursorColumn(), 7);
    for (int i = 0; i < 12; ++i)
        s.KeyRepeat(VK_DOWN);
    EXPECT_EQ(g->CursorRow(), 7);

    // The pointer hides it; the next arrow shows it where it was.
    s.h.StylusMove(s.h.Elapsed() + 1, 100, 100);
    s.h.RunFor(40);
    EXPECT_FALSE(g->CursorShown());
    s.Key(VK_UP, 40);
    EXPECT_TRUE(g->CursorShown());
    EXPECT_EQ(g->CursorRow(), 7);

    // Every game starts it at the top left again.
    s.Key(VK_ESCAPE);
    s.Key(VK_RETURN);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));
    ASSERT_TRUE(EnterGameByKeys(s));
    EXPECT_TRUE(g->CursorShown());
    EXPECT_EQ(g->CursorColumn(), 0);
    EXPECT_EQ(g->CursorRow(), 0);

    // Started by a tap, the game keeps it hidden until a key.
    s.Tap(kExitButton);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));
    ASSERT_TRUE(s.EnterGame());
    EXPECT_FALSE(g->CursorShown());
    s.Key(VK_RIGHT, 40);
    EXPECT_TRUE(g->CursorShown());
    EXPECT_EQ(g->CursorColumn(), 0);
}

TEST(GameKeys, SpaceAndEnterPickAndPutDownAsTapsDoAndAHeldKeyPicksNothing)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(EnterGameByKeys(s));
    CGameScreen* g = s.Game();
    BotMove m{};
    ASSERT_TRUE(QuietMove(&m));
    int value = CPlanetField::Cell(m.sc, m.sr);
    int turns = g->MovesSinceMission();

    // With the cursor hidden, Space only shows it.
    s.Key(VK_SPACE, 40);
    EXPECT_TRUE(g->CursorShown());
    EXPECT_FALSE(g->IsSelected());

    ASSERT_TRUE(s.CursorTo(m.sc, m.sr));
    s.KeyRepeat(VK_SPACE);
    EXPECT_FALSE(g->IsSelected()) << "an auto-repeat picked";
    s.Key(VK_SPACE);
    ASSERT_TRUE(g->IsSelected());
    EXPECT_EQ(g->SelectedColumn(), m.sc);
    EXPECT_EQ(g->SelectedRow(), m.sr);
    // Space again on it puts it back, as a second tap does.
    s.Key(VK_RETURN);
    EXPECT_FALSE(g->IsSelected());
    s.Key(VK_SPACE);
    ASSERT_TRUE(g->IsSelected());

    ASSERT_TRUE(s.CursorTo(m.dc, m.dr));
    s.KeyRepeat(VK_RETURN);
    EXPECT_EQ(CPlanetField::Cell(m.sc, m.sr), value) << "an auto-repeat moved";
    s.Key(VK_RETURN, 3000);
    EXPECT_EQ(CPlanetField::Cell(m.sc, m.sr), CELL_EMPTY);
    EXPECT_EQ(CPlanetField::Cell(m.dc, m.dr), value);
    EXPECT_FALSE(g->IsSelected());
    EXPECT_EQ(g->MovesSinceMission(), turns + 1);
    EXPECT_EQ(CheckScreenPictures(g), "");
}

TEST(GameKeys, ButtonKeysDoWhatTheirButtonsDoAndAKeyDuringAMoveIsATapDuringIt)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(EnterGameByKeys(s));
    CGameScreen* g = s.Game();

    s.Key('M');
    EXPECT_TRUE(g->IsMuted());
    s.Key('M');
    EXPECT_FALSE(g->IsMuted());
    // A number key without a brick does nothing.
    ASSERT_EQ(g->BricksHeld(), 0);
    s.Key('1');
    EXPECT_EQ(s.ScreenId(), SCREEN_GAME);

    // M during a move's journey is a tap on the mute button during it:
    // dropped with the journey's input.
    BotMove m{};
    ASSERT_TRUE(QuietMove(&m, true));
    ASSERT_GE(m.distance, 3);
    ASSERT_TRUE(s.CursorTo(m.sc, m.sr));
    s.Key(VK_SPACE);
    ASSERT_TRUE(s.CursorTo(m.dc, m.dr));
    // M goes in at the first frame of the journey.
    bool pressed = false;
    s.h.OnFrameShown([&] {
        if (!pressed && g->PathLength() >= 0)
        {
            pressed = true;
            s.h.KeyDown(s.h.Elapsed(), 'M');
        }
    });
    s.h.KeyDown(s.h.Elapsed() + 1, VK_SPACE);
    s.h.RunFor(3000);
    s.h.OnFrameShown(nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_NE(CPlanetField::Cell(m.dc, m.dr), CELL_EMPTY);
    EXPECT_FALSE(g->IsMuted());

    // P is the pause button: the pause shows, and the program minimises.
    DWORD now = s.h.Elapsed();
    s.h.KeyDown(now + 1, 'P');
    s.h.Restore(now + 3000);
    for (int pass = 0; pass < 6 && s.h.App().IsActive(); ++pass)
        s.h.RunFrames(1);
    EXPECT_FALSE(s.h.App().IsActive()) << "minimised";
    ASSERT_TRUE(s.h.RunUntil([&] { return s.h.App().IsActive(); }, 5000));
    s.h.RunFor(100);
    EXPECT_FALSE(g->IsPaused());
    EXPECT_EQ(s.ScreenId(), SCREEN_GAME);

    // Escape asks first; Enter gives the game up as the exit button does.
    s.Key(VK_ESCAPE);
    EXPECT_TRUE(g->IsAskingGiveUp());
    EXPECT_EQ(s.ScreenId(), SCREEN_GAME);
    s.Key(VK_RETURN);
    EXPECT_EQ(s.ScreenId(), SCREEN_MENU);
}

// The cursor is not the game: arrows pressed while a move plays out (a long
// journey, then the turn's own frames) are kept and move the cursor, in the
// order pressed, once the move is done; the move itself is not changed.
TEST(GameKeys, ArrowsPressedDuringAMoveAreKeptAndAppliedInOrder)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(EnterGameByKeys(s));
    CGameScreen* g = s.Game();
    BotMove m{};
    ASSERT_TRUE(QuietMove(&m, true));
    ASSERT_GE(m.distance, 3);
    ASSERT_TRUE(s.CursorTo(m.sc, m.sr));
    s.Key(VK_SPACE);
    ASSERT_TRUE(s.CursorTo(m.dc, m.dr));
    // Right, Right, Down, Left, Up, Up, Up in the journey's first frames:
    // one right and two up in all, each clamped at the edge on its own.
    const UINT arrows[] = {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP, VK_UP, VK_UP};
    int column = m.dc, row = m.dr;
    for (UINT a : arrows)
    {
        column += a == VK_RIGHT ? 1 : a == VK_LEFT ? -1 : 0;
        row += a == VK_DOWN ? 1 : a == VK_UP ? -1 : 0;
        column = std::clamp(column, 0, FIELD_COLUMNS - 1);
        row = std::clamp(row, 0, FIELD_ROWS - 1);
    }
    size_t next = 0;
    s.h.OnFrameShown([&] {
        if (next < sizeof arrows / sizeof arrows[0] && g->PathLength() >= 0)
        {
            s.h.KeyDown(s.h.Elapsed(), arrows[next]);
            s.h.KeyUp(s.h.Elapsed(), arrows[next]);
            ++next;
        }
    });
    s.h.KeyDown(s.h.Elapsed() + 1, VK_RETURN);
    s.h.KeyUp(s.h.Elapsed() + 11, VK_RETURN);
    s.h.RunFor(3000);
    s.h.OnFrameShown(nullptr);
    ASSERT_EQ(next, sizeof arrows / sizeof arrows[0]) << "the journey was too short for the keys";
    EXPECT_NE(CPlanetField::Cell(m.dc, m.dr), CELL_EMPTY) << "the move went where it was sent";
    EXPECT_TRUE(g->CursorShown());
    EXPECT_EQ(g->CursorColumn(), column);
    EXPECT_EQ(g->CursorRow(), row);
}

// Escape asks "Give up this game?" over the field. Escape or a tap on "No"
// plays on with nothing changed (the field, the selection, the score), and
// while it is asked the field and the other keys do nothing; Enter or a tap
// on "Yes" gives the game up: the menu, and the game is not offered again.
// The exit button itself still gives up at once.
TEST(GameKeys, EscapeAsksBeforeTheGameIsGivenUp)
{
    struct Case
    {
        const char* what;
        bool byTap;
    };
    for (const Case& c : {Case{"answered by keys", false}, Case{"answered by taps", true}})
    {
        SCOPED_TRACE(c.what);
        GameSession s;
        ASSERT_TRUE(s.Start());
        ASSERT_TRUE(EnterGameByKeys(s));
        CGameScreen* g = s.Game();
        BotMove m{};
        ASSERT_TRUE(QuietMove(&m));
        s.MoveByKeys(m);
        ASSERT_EQ(s.ScreenId(), SCREEN_GAME);
        ASSERT_TRUE(s.CursorTo(m.dc, m.dr));
        s.Key(VK_SPACE);
        ASSERT_TRUE(g->IsSelected());
        std::vector<DWORD> before;
        ASSERT_TRUE(s.h.LastFrame(&before));
        const int score = g->Score(), moves = g->MovesPlayed();
        std::vector<int> field;
        for (int n = 0; n < FIELD_CELLS; ++n)
            field.push_back(CPlanetField::Cell(n / 8, n % 8));

        s.Key(VK_ESCAPE);
        ASSERT_TRUE(g->IsAskingGiveUp());
        // It shows over the middle of the field.
        std::vector<DWORD> asked;
        ASSERT_TRUE(s.h.LastFrame(&asked));
        int changed = 0;
        for (int y = GIVE_UP_TOP; y < GIVE_UP_BOTTOM; ++y)
            for (int x = GIVE_UP_LEFT; x < GIVE_UP_RIGHT; ++x)
                changed += asked[(size_t)y * 240 + x] != before[(size_t)y * 240 + x];
        EXPECT_GT(changed, (GIVE_UP_RIGHT - GIVE_UP_LEFT) * (GIVE_UP_BOTTOM - GIVE_UP_TOP) / 2);
        // Meanwhile the field, the arrows and the picks do nothing.
        const int column = g->CursorColumn();
        s.Key(VK_LEFT);
        s.Key(VK_SPACE);
        s.TapCell(0, 0);
        s.TapCell(m.dc, m.dr);
        EXPECT_EQ(g->CursorColumn(), column);
        EXPECT_TRUE(g->IsSelected());
        EXPECT_EQ(g->SelectedColumn(), m.dc);
        EXPECT_TRUE(g->IsAskingGiveUp());

        // No: the game plays on as it was.
        if (c.byTap)
            s.Tap((GIVE_UP_LEFT + GIVE_UP_RIGHT) / 2 + 42, GIVE_UP_TOP + 41);
        else
            s.Key(VK_ESCAPE);
        EXPECT_FALSE(g->IsAskingGiveUp());
        EXPECT_EQ(s.ScreenId(), SCREEN_GAME);
        EXPECT_EQ(g->Score(), score);
        EXPECT_EQ(g->MovesPlayed(), moves);
        for (int n = 0; n < FIELD_CELLS; ++n)
            EXPECT_EQ(CPlanetField::Cell(n / 8, n % 8), field[(size_t)n]) << "cell " << n;
        EXPECT_TRUE(g->IsSelected());
        s.h.RunFor(100);
        std::vector<DWORD> after;
        ASSERT_TRUE(s.h.LastFrame(&after));
        int left = 0;
        for (int y = GIVE_UP_TOP; y < GIVE_UP_BOTTOM; ++y)
            for (int x = GIVE_UP_LEFT; x < GIVE_UP_RIGHT; ++x)
                left += after[(size_t)y * 240 + x] == asked[(size_t)y * 240 + x] &&
                        asked[(size_t)y * 240 + x] != before[(size_t)y * 240 + x];
        EXPECT_LT(left, 40) << "the question is still drawn";

        // Yes: given up.
        s.Key(VK_ESCAPE);
        ASSERT_TRUE(g->IsAskingGiveUp());
        if (c.byTap)
            s.Tap((GIVE_UP_LEFT + GIVE_UP_RIGHT) / 2 - 42, GIVE_UP_TOP + 41);
        else
            s.Key(VK_RETURN);
        ASSERT_TRUE(s.WaitFor(SCREEN_MENU, 2000));
        s.h.RunFor(200);
        EXPECT_EQ(s.ScreenId(), SCREEN_MENU) << "the answer reached the menu too";
    }

    // The exit button does not ask.
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    s.Tap(kExitButton);
    EXPECT_EQ(s.ScreenId(), SCREEN_MENU);
}

TEST(GameKeys, AWholeGameByKeysToItsEndAndTheNameTypedAndSaved)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(EnterGameByKeys(s));
    CGameScreen* g = s.Game();
    int moves = 0, bricks = 0;
    for (int action = 0; action < 2000 && s.ScreenId() == SCREEN_GAME && !g->IsGameOver(); ++action)
    {
        if (g->BricksHeld() > 0 && action % 7 == 0)
        {
            int held = g->BricksHeld();
            s.Key('1' + (UINT)(held - 1));
            bricks += g->BricksHeld() < held;
            continue;
        }
        BotMove m{};
        if (!BotMissionMove(g->MissionColour(g->MissionPosition() < MISSION_LENGTH ? g->MissionPosition() : 0), &m))
            break;
        int before = g->MovesSinceMission();
        s.MoveByKeys(m);
        moves += g->MovesSinceMission() != before;
        ASSERT_EQ(CheckScreenPictures(g), "") << "action " << action;
    }
    ASSERT_TRUE(s.WaitFor(SCREEN_NAME_ENTRY)) << "the game did not end after " << moves << " moves";
    EXPECT_GT(moves, 10);
    int score = (int)s.Entry().score;
    EXPECT_GT(score, 0);
    std::printf("game by keys: %d moves, %d bricks used, score %d\n", moves, bricks, score);

    s.h.Type(s.h.Elapsed() + 1, "Key Bot\\");
    s.h.RunFor(1000);
    s.Key(VK_RETURN);
    ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES));
    std::string saved = s.h.RegistryText();
    EXPECT_NE(saved.find("\"PLAYER_NAME\"=\"Key Bot\\\\\""), std::string::npos) << saved;
    auto* table = static_cast<CHighScoreScreen*>(s.h.CurrentScreen());
    ASSERT_EQ(table->GetTable().Count(), 1);
    EXPECT_EQ(table->GetTable().At(0)->score, (DWORD)score);

    // Enter on the table is PLAY: the next game, cursor at the top left.
    s.Key(VK_RETURN);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    EXPECT_EQ(g->CursorColumn(), 0);
    EXPECT_EQ(g->CursorRow(), 0);
}

// The cursor on a planet of each colour, on an empty cell and on a selected
// planet: its corner brackets are there, exactly, whatever lies under them,
// and they change nothing of the cell itself nor of the selection ring: the
// frame with the cursor and the same frame without it (hidden by the
// pointer) differ only in the brackets. The crops go into one picture to
// look at.
TEST(GameKeys, TheCursorStandsOutOnEveryColourAndHidesNothingOfTheCell)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(EnterGameByKeys(s));
    CGameScreen* g = s.Game();
    auto cellOf = [](int value, int* c, int* r) {
        for (*c = 0; *c < FIELD_COLUMNS; ++*c)
            for (*r = 0; *r < FIELD_ROWS; ++*r)
                if (CPlanetField::Cell(*c, *r) == value)
                    return true;
        return false;
    };
    // Quiet moves until every colour has grown somewhere.
    for (int turn = 0; turn < 60; ++turn)
    {
        bool all = true;
        for (int colour = 0; colour < PLANET_COLOURS; ++colour)
        {
            int c, r;
            all = all && cellOf(colour, &c, &r);
        }
        if (all)
            break;
        BotMove m{};
        ASSERT_TRUE(QuietMove(&m) || BotMissionMove(0, &m));
        s.MoveByKeys(m);
        ASSERT_EQ(s.ScreenId(), SCREEN_GAME);
    }

    const int kCrop = 3 * 26, kZoom = 3, kShots = PLANET_COLOURS + 2;
    const int sheetWidth = kShots * kCrop * kZoom, sheetHeight = kCrop * kZoom;
    std::vector<DWORD> sheet((size_t)sheetWidth * sheetHeight, 0x202020);
    for (int shot = 0; shot < kShots; ++shot)
    {
        int c, r;
        if (shot < PLANET_COLOURS)
            ASSERT_TRUE(cellOf(shot, &c, &r)) << "no planet of colour " << shot;
        else
            ASSERT_TRUE(cellOf(CELL_EMPTY, &c, &r));
        if (shot == kShots - 1)
        {
            // A selected planet; its ring stands still for the comparison.
            ASSERT_TRUE(cellOf(0, &c, &r));
            ASSERT_TRUE(s.CursorTo(c, r));
            s.Key(VK_SPACE);
            ASSERT_TRUE(g->IsSelected());
        }
        ASSERT_TRUE(s.CursorTo(c, r));
        s.h.RunFor(100);
        if (g->SelectionEffect())
            g->SelectionEffect()->Animation()->Pause(GetTickCount());
        s.h.RunFor(100);
        ASSERT_TRUE(g->CursorShown());
        SCOPED_TRACE("shot " + std::to_string(shot));
        std::vector<DWORD> with, without;
        ASSERT_TRUE(s.h.LastFrame(&with));
        // The box of the cursor: the cell and three pixels round it.
        const int left = 12 + 26 * c - 3, top = 40 + 26 * r - 3;
        auto at = [&](const std::vector<DWORD>& frame, int x, int y) { return frame[(size_t)y * 240 + x]; };
        // Each bracket is dark, light, light, dark across, along its whole arm.
        for (int k = 0; k < CURSOR_ARM; ++k)
        {
            const DWORD across[CURSOR_LINE] = {CURSOR_DARK, CURSOR_LIGHT, CURSOR_LIGHT, CURSOR_DARK};
            for (int i = 0; i < CURSOR_LINE; ++i)
            {
                if (k < i)
                    continue;   // the corner itself belongs to the outer lines
                const int far = CURSOR_SIZE - 1;
                EXPECT_EQ(at(with, left + k, top + i), across[i]) << "top left, along " << k;
                EXPECT_EQ(at(with, left + i, top + k), across[i]) << "top left, down " << k;
                EXPECT_EQ(at(with, left + far - k, top + far - i), across[i]) << "bottom right, along " << k;
                EXPECT_EQ(at(with, left + far - i, top + far - k), across[i]) << "bottom right, up " << k;
            }
        }
        // Hidden by the pointer, the cursor leaves the frame as it would be.
        s.h.StylusMove(s.h.Elapsed() + 1, 120, 300);
        s.h.RunFor(50);
        ASSERT_FALSE(g->CursorShown());
        ASSERT_TRUE(s.h.LastFrame(&without));
        auto inBracket = [&](int x, int y) {
            int dx = x - left, dy = y - top;
            if (dx < 0 || dy < 0 || dx >= CURSOR_SIZE || dy >= CURSOR_SIZE)
                return false;
            int ex = std::min(dx, CURSOR_SIZE - 1 - dx), ey = std::min(dy, CURSOR_SIZE - 1 - dy);
            return (ex < CURSOR_LINE && ey < CURSOR_ARM) || (ey < CURSOR_LINE && ex < CURSOR_ARM);
        };
        // The cell and its neighbours, where the ring reaches too.
        int changedOutside = 0;
        for (int y = std::max(0, top - 26); y < std::min(320, top + CURSOR_SIZE + 26); ++y)
            for (int x = std::max(0, left - 26); x < std::min(240, left + CURSOR_SIZE + 26); ++x)
                if (at(with, x, y) != at(without, x, y) && !inBracket(x, y))
                    ++changedOutside;
        EXPECT_EQ(changedOutside, 0) << "the cursor covers more than its corner brackets";
        if (g->SelectionEffect())
            g->SelectionEffect()->Animation()->Resume(GetTickCount());
        ASSERT_TRUE(s.CursorTo(c, r));   // shown again for the next shot

        for (int y = 0; y < kCrop; ++y)
            for (int x = 0; x < kCrop; ++x)
            {
                int fx = std::clamp(left + 3 - 26 + x, 0, 239), fy = std::clamp(top + 3 - 26 + y, 0, 319);
                DWORD pixel = with[(size_t)fy * 240 + fx];
                for (int zy = 0; zy < kZoom; ++zy)
                    for (int zx = 0; zx < kZoom; ++zx)
                        sheet[(size_t)(y * kZoom + zy) * sheetWidth + (shot * kCrop + x) * kZoom + zx] = pixel;
            }
    }
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string path = std::string(scratch ? scratch : ".") + "/cursor_on_every_colour.png";
    GdWritePng(path.c_str(), sheet.data(), sheetWidth, sheetHeight, sheetWidth);
}
}  // namespace
