// The game's state between two turns: taken and given back, kept in bytes
// and read back, judged by the one check of what a game can be; and the
// draws a challenge game takes.
#include "Bot.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "game/Random.h"
#include "game/SavedGame.h"

namespace
{
const DWORD day = 1440u;
const DWORD kDay = day * 155000u;  // a challenge day

// Four cells in a row from (c0, r0) hold value.
void line(CGameState& g, int value, int c0, int r0, int dc, int dr)
{
    for (int k = 0; k < 4; ++k)
        g.cells[c0 + k * dc][r0 + k * dr] = value;
}

// A game in the middle: planets, seeds, a rocket, bricks, a mission under
// way, displaced seeds, pressure on the player.
void SetUpMiddleGame(CTestGame& g)
{
    g.ClearAll();
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if ((c * 5 + r * 3) % 4 == 0)
                g.Put(c, r, (c + 2 * r) % 5);
            else if ((c + r) % 7 == 0)
                g.Put(c, r, CELL_SEED_BASE + (c * r) % 5);
    g.Put(6, 1, CELL_ROCKET);
    g.SetMission({3, 1, 4, 1, 0}, 2, 5);
    g.SetBricks({2, 0});
    g.SetSeedsPerTurn(5);
    g.AddScore(730);
    g.EditState().movesPlayed = 12;
    g.EditState().randomState = 987654321;
}

// The first move found from the top-left: a grown object to a cell it can
// go to.
bool PlayFirstMove(CTestGame& g)
{
    for (int s = 0; s < FIELD_CELLS; ++s)
        for (int d = FIELD_CELLS - 1; d >= 0; --d)
        {
            int sc = s / 8, sr = s % 8, dc = d / 8, dr = d % 8;
            if (!IsGrown(g.Cell(sc, sr)) || IsGrown(g.Cell(dc, dr)))
                continue;
            int before = g.MovesPlayed();
            g.Tap(sc, sr);
            g.Tap(dc, dr);
            if (g.MovesPlayed() > before)
                return true;
            // No way there: the planet stays picked up; put it back.
            if (g.IsSelected())
                g.Tap(sc, sr);
        }
    return false;
}

std::string CellsText(const CGameRules& g)
{
    std::string text;
    for (int n = 0; n < FIELD_CELLS; ++n)
        text += std::to_string(g.Cell(n / 8, n % 8)) + ",";
    return text;
}

// A game the program's first version left: ordinary, the fifteenth turn,
// a brick held, the second mission item next.
std::vector<BYTE> VersionOneFile()
{
    std::ifstream in(GAME_TEST_DATA "/saved-game-v1.bin", std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

CGameState VersionOneGame()
{
    // Rows top to bottom, columns left to right.
    const int rows[FIELD_ROWS][FIELD_COLUMNS] = {
        {-1, -1, 4, -1, 2, -1, 0, 1},  {-1, 0, 0, 3, 10, 0, 4, 0}, {-1, 11, -1, 4, -1, 4, 0, 0},
        {-1, 0, -1, 4, -1, 4, 0, 2},   {-1, 0, -1, 3, -1, -1, -1, 0}, {-1, -1, -1, 2, -1, 0, 4, 0},
        {-1, 4, 1, 0, -1, 12, 0, 3},   {-1, -1, 1, 0, 0, 3, 0, 3},
    };
    CGameState g;
    g.randomState = 1313966481;
    g.score = g.hiScore = 20;
    g.seedsPerTurn = 3;
    g.movesSinceMission = g.movesPlayed = 14;
    g.multiplier = 2;
    g.missionPosition = 1;
    const int mission[MISSION_LENGTH] = {0, 1, 4, 2, 3};
    for (int i = 0; i < MISSION_LENGTH; ++i)
        g.missionColours[i] = mission[i];
    g.bricksHeld = 1;
    g.brickColours[0] = 2;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            g.cells[c][r] = rows[r][c];
    g.cellDraws[0] = 53;
    g.cellDraws[1] = 12;
    g.cellDraws[2] = 17;
    return g;
}
}  // namespace

TEST(SavedGame, TheBytesReadBackToTheSameGame)
{
    CTestGame g;
    SetUpMiddleGame(g);
    CSavedGame taken;
    g.CaptureGame(&taken);
    taken.displacedSeeds = {4, 0, 4};
    taken.mode = kDay;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(EncodeSavedGame(taken, &bytes));
    CSavedGame read;
    const char* reason = nullptr;
    ASSERT_TRUE(DecodeSavedGame(bytes.data(), bytes.size(), &read, &reason, kDay)) << reason;
    EXPECT_TRUE(read == taken);
    EXPECT_EQ(read.randomState, 987654321u);
    EXPECT_EQ(read.cells[6][1], CELL_ROCKET);

    // Any byte changed, or any cut, is refused, and the game is left alone.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::vector<BYTE> spoiled = bytes;
        spoiled[i] ^= 0x01;
        CSavedGame untouched;
        untouched.score = 77;
        EXPECT_FALSE(DecodeSavedGame(spoiled.data(), spoiled.size(), &untouched, &reason, kDay)) << "byte " << i;
        EXPECT_EQ(untouched.score, 77);
        EXPECT_FALSE(DecodeSavedGame(bytes.data(), i, &untouched, &reason, kDay)) << "cut at " << i;
    }
}

// A file of the first version, kept from the program that wrote it: read, it
// is the game that was left; resumed, it plays on as that program played
// it on; written again, it is the same game.
TEST(SavedGame, AVersionOneFileGoesOnAsItsProgramWouldHave)
{
    std::vector<BYTE> file = VersionOneFile();
    ASSERT_EQ(file.size(), 190u) << "the fixture is missing";
    CGameState read;
    const char* reason = nullptr;
    ASSERT_TRUE(DecodeSavedGame(file.data(), file.size(), &read, &reason, kDay)) << reason;
    EXPECT_TRUE(read == VersionOneGame());
    // Written again: the same game, in the same bytes while the layout has
    // not grown.
    std::vector<BYTE> again;
    ASSERT_TRUE(EncodeSavedGame(read, &again));
    CGameState readAgain;
    ASSERT_TRUE(DecodeSavedGame(again.data(), again.size(), &readAgain, &reason, kDay)) << reason;
    EXPECT_TRUE(readAgain == read);
    if (again[4] == 1)
    {
        EXPECT_EQ(again, file);
    }

    CTestGame g;
    ASSERT_TRUE(g.ResumeGame(read));
    for (int turn = 0; turn < 6; ++turn)
        ASSERT_TRUE(PlayFirstMove(g)) << "turn " << turn;
    // What the first version's game showed after the same six moves.
    EXPECT_EQ(g.Score(), 24);
    EXPECT_EQ(g.MovesPlayed(), 20);
    EXPECT_EQ(g.State().randomState, 391870364u);
    EXPECT_EQ(CellsText(g), "14,-1,0,1,-1,11,2,3,-1,0,-1,3,3,0,4,1,4,0,0,1,1,0,1,1,1,3,4,4,3,2,3,0,2,0,12,13,10,3,-1,"
                            "0,-1,0,4,4,3,0,2,3,0,4,0,0,-1,4,0,0,1,0,0,2,0,0,3,3,");
}

// Resumed on another game object: the same pictures, the mission items still
// to match, the same draws from the generator, and the same turns after.
TEST(SavedGame, AResumedGameShowsWhatItHoldsAndPlaysOnTheSame)
{
    CTestGame first;
    SetUpMiddleGame(first);
    CSavedGame taken;
    first.CaptureGame(&taken);

    // The unbroken game's next turns.
    auto playOn = [](CTestGame& g) {
        std::vector<CGameState> seen;
        for (int turn = 0; turn < 8 && !g.IsGameOver(); ++turn)
        {
            PlayFirstMove(g);
            seen.push_back(g.State());
        }
        return seen;
    };
    std::vector<CGameState> unbroken = playOn(first);
    ASSERT_EQ(first.MovesPlayed(), 20) << "the unbroken game did not play on";

    // The grid in play is scrambled before the game comes back.
    first.ClearAll();
    CTestGame second;
    ASSERT_TRUE(second.ResumeGame(taken));
    EXPECT_EQ(second.CheckPictures(), "");
    EXPECT_EQ(second.faults, 0) << (second.faultLog.empty() ? "" : second.faultLog[0]);
    for (int i = 0; i < MISSION_LENGTH; ++i)
        EXPECT_EQ(second.missionItems[i], i >= 2 ? 1 : 0) << "mission item " << i;
    EXPECT_EQ(second.bricks, (std::vector<int>{2, 0}));
    EXPECT_EQ(second.shownScore, taken.score);
    EXPECT_TRUE(second.musicPlaying);
    CSavedGame again;
    second.CaptureGame(&again);
    EXPECT_TRUE(again == taken);
    EXPECT_EQ(playOn(second), unbroken);
}

// What a state between two turns can be and what it cannot, judged on one
// day. The base is a game a player left.
TEST(GameState, TheCheckRefusesWhatNoGameReaches)
{
    const struct
    {
        const char* what;
        void (*spoil)(CGameState&);
        DWORD today;
        const char* reason;  // null: the state can occur
    } cases[] = {
        {"a game as it was left", [](CGameState&) {}, kDay, nullptr},
        {"an ordinary game, whatever the date", [](CGameState&) {}, 0, nullptr},
        {"today's challenge", [](CGameState& g) { g.mode = kDay; }, kDay, nullptr},
        {"tomorrow's challenge", [](CGameState& g) { g.mode = kDay + day; }, kDay, nullptr},
        {"the challenge of the day after tomorrow", [](CGameState& g) { g.mode = kDay + 2 * day; }, kDay,
         "after tomorrow"},
        {"a challenge forty years ahead", [](CGameState& g) { g.mode = kDay + 14610 * day; }, kDay,
         "after tomorrow"},
        {"the oldest challenge the daily table keeps", [](CGameState& g) { g.mode = kDay - 29 * day; }, kDay,
         nullptr},
        {"a challenge the daily table no longer keeps", [](CGameState& g) { g.mode = kDay - 30 * day; }, kDay,
         "no longer keeps"},
        {"a challenge on a day the clock cannot tell", [](CGameState& g) { g.mode = kDay + 14610 * day; }, 0,
         nullptr},
        {"a mode that is no day", [](CGameState& g) { g.mode = kDay + 1; }, kDay, "mode"},
        {"a field of seeds only",
         [](CGameState& g) {
             for (auto& column : g.cells)
                 for (int& v : column)
                     v = IsGrown(v) ? CELL_EMPTY : v;
         },
         kDay, "nothing grown"},
        {"an empty field",
         [](CGameState& g) {
             for (auto& column : g.cells)
                 for (int& v : column)
                     v = CELL_EMPTY;
         },
         kDay, "nothing grown"},
        {"a full field",
         [](CGameState& g) {
             for (int n = 0; n < FIELD_CELLS; ++n)
                 g.cells[n / 8][n % 8] = (n / 8 + 2 * (n % 8)) % 5;
         },
         kDay, "full field"},
        {"four planets in a diagonal", [](CGameState& g) { line(g, 1, 0, 0, 1, 1); }, kDay, "standing line"},
        {"three planets in a row", [](CGameState& g) { line(g, 1, 0, 0, 1, 1), g.cells[3][3] = CELL_EMPTY; }, kDay,
         nullptr},
        {"four seeds in a row (a batch)", [](CGameState& g) { line(g, CELL_SEED_BASE + 2, 0, 7, 1, 0); }, kDay,
         nullptr},
        {"four rockets in a row (a reward rocket's)",
         [](CGameState& g) {
             line(g, CELL_ROCKET, 7, 0, 0, 1);
             g.movesPlayed = 20;
         },
         kDay, nullptr},
        {"more rockets than missions", [](CGameState& g) { g.cells[0][0] = g.cells[0][1] = g.cells[0][2] = 5; },
         kDay, "rockets"},
        {"a multiplier above the moves", [](CGameState& g) { g.multiplier = 16; }, kDay, "multiplier"},
        {"a multiplier the moves reach", [](CGameState& g) { g.multiplier = 15; }, kDay, nullptr},
        {"a colour out of range", [](CGameState& g) { g.missionColours[3] = 5; }, kDay, "colour"},
        {"a cell that holds nothing of the game", [](CGameState& g) { g.cells[2][2] = 7; }, kDay, "cell"},
        {"a negative score", [](CGameState& g) { g.score = -5; }, kDay, "score"},
        {"a hi-score below the score", [](CGameState& g) { g.hiScore = 19; }, kDay, "hi-score"},
        {"the largest score", [](CGameState& g) { g.score = g.hiScore = INT_MAX; }, kDay, nullptr},
        {"two bricks of a colour", [](CGameState& g) { g.bricksHeld = 2, g.brickColours[1] = 2; }, kDay, "brick"},
        {"a brick beyond those held", [](CGameState& g) { g.brickColours[3] = 1; }, kDay, "brick"},
        {"six bricks", [](CGameState& g) { g.bricksHeld = 6; }, kDay, "brick"},
        {"a random state of 0", [](CGameState& g) { g.randomState = 0; }, kDay, "random"},
        {"fewer than three seeds a turn", [](CGameState& g) { g.seedsPerTurn = 2; }, kDay, "counter"},
        {"a rocket bonus between two turns of 500", [](CGameState& g) { g.rocketBonus = 500; }, kDay, "counter"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameState g = VersionOneGame();
        c.spoil(g);
        const char* why = CheckGameState(g, c.today);
        if (!c.reason)
        {
            EXPECT_EQ(why, nullptr) << why;
            continue;
        }
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        // The reader and the resume refuse it alike; the resume leaves the
        // game as it was.
        std::vector<BYTE> bytes;
        if (EncodeSavedGame(g, &bytes))
        {
            CGameState untouched;
            const char* reason = nullptr;
            EXPECT_FALSE(DecodeSavedGame(bytes.data(), bytes.size(), &untouched, &reason, c.today));
            EXPECT_TRUE(untouched == CGameState());
        }
        CTestGame t;
        t.today = c.today;
        std::fflush(stderr);
        EXPECT_FALSE(t.ResumeGame(g));
        EXPECT_TRUE(t.placements.empty() && t.events.empty() && !t.musicPlaying);
        CTestGame fresh;
        EXPECT_TRUE(t.State() == fresh.State());
    }
}

// However long a game, its score stops at the largest the display and the
// records hold: a line with a multiplier that high does not run it over.
TEST(GameState, TheScoreStopsAtItsLargest)
{
    CTestGame g;
    g.ClearAll();
    g.SetMission({0, 1, 2, 3, 4}, 0, 1 << 16);
    g.AddScore(INT_MAX - 1000);
    for (int round = 0; round < 2; ++round)
    {
        for (int r = 0; r < 4; ++r)
            g.Put(round, r, round);
        g.Put(7, 7, 3);
        ASSERT_TRUE(g.CheckForLine());
        EXPECT_EQ(g.Score(), INT_MAX);
        EXPECT_EQ(g.HiScore(), INT_MAX);
        EXPECT_EQ(g.shownScore, INT_MAX);
    }
}

// In a challenge game only moves and bricks change what comes: a planet
// picked up and put back, another picked instead, a pause, or a move that
// finds no path leave the day's game as it would have been. The selection
// sounds stay those they always were, and so does the game of a player who
// only moves.
TEST(ChallengeGame, PicksDoNotChangeTheDaysGame)
{
    auto play = [](DWORD mode, bool fidget, std::vector<int>* sounds) {
        CTestGame g;
        g.SetChallengeDay(mode);
        g.NewGame();
        std::vector<BotMove> moves = BotLegalMoves();
        EXPECT_FALSE(moves.empty());
        const BotMove& m = moves[0];
        if (fidget)
        {
            g.Tap(m.sc, m.sr);
            g.Tap(m.sc, m.sr);
            for (int n = 0; n < FIELD_CELLS; ++n)
                if (IsPlanet(g.Cell(n / 8, n % 8)) && (n / 8 != m.sc || n % 8 != m.sr))
                {
                    g.Tap(n / 8, n % 8);
                    break;
                }
            g.TogglePause();
            g.TogglePause();
        }
        g.Tap(m.sc, m.sr);
        g.Tap(m.dc, m.dr);
        EXPECT_EQ(g.MovesPlayed(), 1);
        if (sounds)
            for (const auto& s : g.samples)
                if (s.first == SAMPLE_SELECT_EVEN || s.first == SAMPLE_SELECT_ODD)
                    sounds->push_back(s.first);
        return g.State();
    };
    std::vector<int> quiet, fidgeting;
    CGameState moved = play(kDay, false, &quiet);
    EXPECT_EQ(play(kDay, true, &fidgeting), moved);
    // The first version's game of that day after the same move, heard and seen.
    EXPECT_EQ(quiet, std::vector<int>{SAMPLE_SELECT_EVEN});
    EXPECT_EQ(moved.randomState, 982568982u);
    CTestGame shown;
    shown.EditState() = moved;
    EXPECT_EQ(CellsText(shown), "2,13,-1,-1,-1,-1,-1,-1,-1,-1,3,-1,-1,-1,-1,-1,-1,-1,-1,2,-1,4,-1,-1,-1,12,-1,-1,-1,-1,-1,"
                                "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,2,-1,-1,3,-1,-1,-1,-1,12,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
                                "-1,-1,-1,-1,");
    // An ordinary game keeps the rule it has: every pick draws from its
    // generator.
    EXPECT_NE(play(0, true, nullptr), play(0, false, nullptr));
}
