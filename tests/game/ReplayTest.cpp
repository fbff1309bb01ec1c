// Replays: a game told by its opening and its actions plays again exactly,
// and what is not such a game is refused.
#include "Bot.h"
#include "TestGame.h"

#include "game/DailyChallenge.h"
#include "game/Replay.h"
#include "game/ReplayRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// A day of the challenge: 00:00 of 21 December 2026 in minutes since 1601.
const DWORD kDay = 224853120;

// The test's game, which hashes what it shows at every frame it asks for.
class CFramedGame : public CTestGame
{
public:
    std::vector<uint64_t> frames;

protected:
    bool RunFrames(int ms, bool interruptible, bool callUpdate, bool advanceTweens) override
    {
        frames.push_back(Hash(ms));
        return CTestGame::RunFrames(ms, interruptible, callUpdate, advanceTweens);
    }

private:
    uint64_t Hash(int ms) const
    {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](int64_t v) {
            h ^= (uint64_t)v;
            h *= 1099511628211ull;
        };
        mix(ms);
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                mix(CPlanetField::Cell(c, r));
                mix(cellPictures[c][r] * 4 + rocketPictures[c][r] * 2 + (hidden[c][r] ? 1 : 0));
            }
        for (int item : missionItems)
            mix(item);
        for (int brick : bricks)
            mix(brick);
        mix((int64_t)bricks.size());
        mix(shownScore);
        mix(shownHiScore);
        mix(selectionEffects);
        mix((int64_t)ghosts.size());
        mix((int64_t)explosions.size());
        mix((int64_t)launches.size());
        for (int d : launchDirections)
            mix(d);
        mix((int64_t)samples.size());
        mix(bonusPictures);
        mix(gameOverLabel);
        if (!travel.empty())
            mix(travel.back().column * 64 + travel.back().row * 8 + travel.back().direction);
        return h;
    }
};

struct Played
{
    CReplay replay;
    std::vector<uint64_t> frames;
    int score = 0;
    int bricksUsed = 0, rockets = 0, launches = 0, pauses = 0;
};

// A bot that hunts missions and, now and then, uses a brick, pauses with a
// planet picked up, or picks one up and puts it back.
Played PlayBotGame(int index, DWORD mode)
{
    Played out;
    CFramedGame g;
    BotRandom bot(77u + 131u * (uint32_t)index);
    g.ticks = 5000u + 7919u * (DWORD)index;
    g.qualifies = false;
    g.SetChallengeDay(mode);
    g.NewGame();
    for (int step = 0; step < 3000 && !g.IsGameOver(); ++step)
    {
        int roll = bot.Below(12);
        if (roll == 0 && g.BricksHeld() > 0)
        {
            int before = g.BricksHeld();
            g.UseBrick((g.BrickColour(bot.Below(g.BricksHeld())) + 1) * ID_BRICK_UNIT);
            out.bricksUsed += g.BricksHeld() != before;
            continue;
        }
        BotMove move;
        int colour = g.MissionColour(g.MissionPosition() < MISSION_LENGTH ? g.MissionPosition() : 0);
        if (!BotMissionMove(colour, &move))
            break;
        // Rockets in a line fly off: worth more than any mission.
        for (const BotMove& m : BotLegalMoves())
            if (CPlanetField::Cell(m.sc, m.sr) == CELL_ROCKET && m.line >= 3)
                move = m;
        g.Tap(move.sc, move.sr);
        if (roll == 1)
        {
            g.TogglePause();
            g.TogglePause();
            ++out.pauses;
        }
        if (roll == 2)
        {
            g.Tap(move.sc, move.sr);  // put back
            g.Tap(move.sc, move.sr);  // and up again
        }
        g.Tap(move.dc, move.dr);
    }
    // A reward rocket for every mission completed.
    out.rockets = (int)g.arrivals.size();
    out.launches = (int)g.launches.size();
    EXPECT_TRUE(g.IsGameOver()) << "game " << index;
    EXPECT_TRUE(g.GetReplay(&out.replay));
    out.frames = g.frames;
    out.score = g.Score();
    return out;
}

// The replay played again through the same presentation.
std::vector<uint64_t> ReplayFrames(const CReplay& replay, int* score)
{
    CFramedGame g;
    g.ticks = 1;  // never the opening's: the replay's seed is
    g.qualifies = false;
    g.SetChallengeDay(replay.mode);
    g.SetOpeningSeed(replay.seed);
    g.NewGame();
    for (BYTE action : replay.actions)
    {
        if (IsReplayTap(action))
            g.Tap(action / 8, action % 8);
        else if (IsReplayBrick(action))
            g.UseBrick((action - REPLAY_BRICK_BASE + 1) * ID_BRICK_UNIT);
        else
        {
            g.TogglePause();
            g.TogglePause();
        }
    }
    *score = g.Score();
    return g.frames;
}
}  // namespace

TEST(Replay, BotGamesPlayAgainFrameForFrame)
{
    int bricks = 0, rockets = 0, launches = 0, pauses = 0, challenge = 0, longest = 0;
    for (int i = 0; i < 52; ++i)
    {
        DWORD mode = i % 2 ? kDay + MINUTES_PER_DAY * (DWORD)i : ORDINARY_GAME;
        Played played = PlayBotGame(i, mode);
        if (HasFailure())
            return;
        ASSERT_EQ(played.replay.mode, mode);
        played.replay.score = (DWORD)played.score;

        // Through the bytes and the code, and back.
        std::vector<BYTE> bytes;
        ASSERT_TRUE(EncodeReplay(played.replay, &bytes));
        CReplay decoded;
        std::string why;
        ASSERT_TRUE(DecodeReplayCode(EncodeReplayCode(played.replay), &decoded, &why)) << why;
        ASSERT_EQ(decoded, played.replay);

        int score = -1;
        std::vector<uint64_t> frames = ReplayFrames(decoded, &score);
        EXPECT_EQ(score, played.score) << "game " << i;
        ASSERT_EQ(frames.size(), played.frames.size()) << "game " << i;
        for (size_t f = 0; f < frames.size(); ++f)
            ASSERT_EQ(frames[f], played.frames[f]) << "game " << i << " frame " << f;

        ReplayOutcome outcome = RunReplay(decoded);
        EXPECT_TRUE(outcome.ok) << "game " << i << ": " << outcome.reason;
        EXPECT_EQ(outcome.score, (DWORD)played.score);

        bricks += played.bricksUsed;
        rockets += played.rockets;
        launches += played.launches;
        pauses += played.pauses;
        challenge += mode != 0;
        longest = std::max(longest, (int)played.replay.actions.size());
    }
    // The games between them used what the rules have.
    EXPECT_GT(bricks, 10);
    EXPECT_GT(rockets, 10) << "missions completed";
    EXPECT_GT(launches, 0) << "rockets destroyed in a line";
    EXPECT_GT(pauses, 10);
    EXPECT_EQ(challenge, 26);
    RecordProperty("longest", longest);
}
