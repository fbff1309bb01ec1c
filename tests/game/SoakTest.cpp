// A bot plays whole games through the program's screens on the virtual
// clock: legal moves (some hunting lines), stray taps, bricks, the pause,
// mute and exit buttons, name entry and the table's PLAY. After every action
// each non-empty cell has exactly one picture and no other cell has any;
// after every visit the game screen holds nothing and the caches hold
// what the screen keeps.
//
// In keyboard mode the bot touches no pointer: the cell cursor and Space or
// Enter for its moves, 1 to 5 for the bricks, P, M and Escape for the
// buttons, held arrows and a held Space now and then; the name by typing,
// Enter or Escape for OK or Cancel, and Enter for the table's PLAY.
//
// The games are shared out over four shards of taps and two of keys that
// CTest runs side by side; ORBISK_SOAK_GAMES sets the number of games by
// taps (100 by default), a quarter of that are played by keys.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
int SoakGames()
{
    const char* text = std::getenv("ORBISK_SOAK_GAMES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 100;
}

// A legal move at random; for low rolls the mission hunter's, for a few a
// destination that may have no way to it. False when no move is left.
bool ChooseMove(CGameScreen* g, BotRandom& rnd, int roll, BotMove* m)
{
    std::vector<BotMove> moves = BotLegalMoves();
    if (moves.empty())
        return false;
    *m = moves[rnd.Below((int)moves.size())];
    if (roll < 40)
        BotMissionMove(g->MissionColour(g->MissionPosition() < MISSION_LENGTH ? g->MissionPosition() : 0), m);
    else if (roll < 44)
        m->dc = rnd.Below(8), m->dr = rnd.Below(8);  // perhaps no way there
    return true;
}

// After the pause: the player brings the window back.
void Restore(GameSession& s)
{
    s.h.Restore(s.h.Elapsed() + 200);
    s.h.RunUntil([&] { return s.h.App().IsActive(); }, 5000);
    s.h.RunFor(50);
}

// One action of the bot in a running game, by keys alone.
void ActByKeys(GameSession& s, BotRandom& rnd)
{
    CGameScreen* g = s.Game();
    int roll = rnd.Below(100);
    if (roll < 2)
    {
        s.Key('P');
        Restore(s);
        return;
    }
    if (roll < 5)
    {
        s.Key('M');
        return;
    }
    if (roll < 6)
    {
        // Asked whether to give up: now and then yes, else no.
        s.Key(VK_ESCAPE);
        s.Key(rnd.Below(3) == 0 ? VK_RETURN : VK_ESCAPE);
        return;
    }
    if (roll < 12 && g->BricksHeld() > 0)
    {
        s.Key('1' + rnd.Below(MAX_BRICKS));  // a key without a brick does nothing
        return;
    }
    if (roll < 16)
    {
        // A held arrow, then a held Space: the cursor walks, nothing is picked.
        static const UINT arrows[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        UINT arrow = arrows[rnd.Below(4)];
        s.Key(arrow, 40);
        int n = rnd.Below(10);
        int dc = arrow == VK_LEFT ? -1 : arrow == VK_RIGHT ? 1 : 0, dr = arrow == VK_UP ? -1 : arrow == VK_DOWN ? 1 : 0;
        int column = std::clamp(g->CursorColumn() + n * dc, 0, FIELD_COLUMNS - 1);
        int row = std::clamp(g->CursorRow() + n * dr, 0, FIELD_ROWS - 1);
        for (int i = 0; i < n; ++i)
            s.KeyRepeat(arrow);
        EXPECT_EQ(g->CursorColumn(), column);
        EXPECT_EQ(g->CursorRow(), row);
        bool selected = g->IsSelected();
        int moves = g->MovesSinceMission();
        s.KeyRepeat(VK_SPACE);
        EXPECT_EQ(g->IsSelected(), selected) << "a held Space picked";
        EXPECT_EQ(g->MovesSinceMission(), moves);
        return;
    }
    BotMove m{};
    if (ChooseMove(g, rnd, roll, &m))
        s.MoveByKeys(m);
    else
        s.PickCell(rnd.Below(8), rnd.Below(8));
}

// One action of the bot in a running game.
void Act(GameSession& s, BotRandom& rnd)
{
    CGameScreen* g = s.Game();
    int roll = rnd.Below(100);
    if (roll < 2)
    {
        s.Tap(kPauseButton);
        Restore(s);
        return;
    }
    if (roll < 5)
    {
        s.Tap(kMuteButton);
        return;
    }
    if (roll < 6)
    {
        s.Tap(kExitButton);
        return;
    }
    if (roll < 12 && g->BricksHeld() > 0)
    {
        int slot = rnd.Below(g->BricksHeld());
        s.Tap(89 + 23 * slot + 10, 308);
        return;
    }
    if (roll < 16)
    {
        s.Tap(rnd.Below(240), rnd.Below(320));  // anywhere
        return;
    }
    BotMove m{};
    if (ChooseMove(g, rnd, roll, &m))
        s.Move(m);
    else
        s.TapCell(rnd.Below(8), rnd.Below(8));
}
}  // namespace

const int kShards = 4;
const int kKeyShards = 2;

class Soak : public ::testing::TestWithParam<int>
{
};

TEST_P(Soak, BotGamesKeepThePicturesAndTheScreenClean)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    int shard = GetParam();
    bool byKeys = shard >= kShards;
    BotRandom rnd(20261221u + 7919u * (uint32_t)shard);
    int games = byKeys ? (SoakGames() / 4 + kKeyShards - 1 - (shard - kShards)) / kKeyShards
                       : (SoakGames() + kShards - 1 - shard) / kShards;
    int over = 0, exits = 0, moves = 0;
    long bestScore = 0;
    for (int game = 0; game < games; ++game)
    {
        if (byKeys)
        {
            // Enter on a fresh menu plays; so does Enter on the table.
            s.Key(VK_RETURN);
            ASSERT_TRUE(s.WaitFor(SCREEN_GAME)) << "game " << game << " from screen " << s.ScreenId();
        }
        else
            ASSERT_TRUE(s.EnterGame()) << "game " << game << " from screen " << s.ScreenId();
        CGameScreen* g = s.Game();
        ASSERT_EQ(g->CursorShown(), byKeys) << "a game started by a key shows its cursor at once";
        ASSERT_EQ(g->CursorColumn(), 0);
        ASSERT_EQ(g->CursorRow(), 0);
        for (int action = 0; action < 3000 && s.ScreenId() == SCREEN_GAME; ++action)
        {
            int before = g->MovesSinceMission();
            if (byKeys)
                ActByKeys(s, rnd);
            else
                Act(s, rnd);
            if (s.ScreenId() != SCREEN_GAME)
                break;
            moves += g->MovesSinceMission() != before;
            std::string fault = CheckScreenPictures(g);
            ASSERT_EQ(fault, "") << "game " << game << " action " << action;
        }
        ASSERT_NE(s.ScreenId(), SCREEN_GAME) << "game " << game << " never ended";
        ASSERT_EQ(CheckLeftScreen(g), "") << "game " << game;
        ASSERT_EQ(CheckLeftCaches(game == 0), "") << "game " << game;
        if (g->Score() > bestScore)
            bestScore = g->Score();
        if (g->IsGameOver())
        {
            ++over;
            ASSERT_EQ(s.Entry().score, (DWORD)g->Score());
            if (s.ScreenId() == SCREEN_NAME_ENTRY)
            {
                if (byKeys)
                {
                    s.h.Type(s.h.Elapsed() + 1, game % 2 ? "K\\ " + std::to_string(game) : "bot");
                    s.h.RunFor(500);
                    s.Key(game % 3 == 0 ? VK_RETURN : VK_ESCAPE);
                }
                else
                    s.Tap(game % 3 == 0 ? kNameOk : kNameCancel);
                ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES)) << "game " << game;
            }
            ASSERT_EQ(s.ScreenId(), SCREEN_HIGHSCORES);
        }
        else
        {
            ++exits;
            ASSERT_EQ(s.ScreenId(), SCREEN_MENU);
        }
    }
    RecordProperty("games_over", over);
    RecordProperty("exits", exits);
    RecordProperty("moves", moves);
    RecordProperty("best_score", (int)bestScore);
    std::printf("soak shard %d%s: %d games (%d to the end, %d left by exit), %d moves, best score %ld\n", shard, byKeys ? " (keys)" : "", games, over, exits,
                moves, bestScore);
    EXPECT_GT(over, games / 4);
    EXPECT_GT(bestScore, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, kShards + kKeyShards));
