// Replays: a game told by its opening and its actions plays again exactly,
// and what is not such a game is refused.
#include "Bot.h"
#include "TestGame.h"

#include "game/DailyChallenge.h"
#include "game/Random.h"
#include "game/Replay.h"
#include "game/ReplayRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// A day of the challenge: 00:00 of 21 December 2026 in minutes since 1601.
const DWORD kDay = 224038080;

// The test's game, which hashes what it shows at every frame it asks for.
class CFramedGame : public CTestGame
{
public:
    // One hash for each RunFrames call, in call order, so two runs of a game can be compared entry
    // by entry.
    std::vector<uint64_t> frames;

protected:
    // The hash is taken before the base class runs the wait, so an entry describes the picture the
    // wait begins with. Everything is then passed on unchanged.
    bool RunFrames(int ms, bool interruptible, bool callUpdate, bool advanceTweens) override
    {
        frames.push_back(Hash(ms));
        return CTestGame::RunFrames(ms, interruptible, callUpdate, advanceTweens);
    }

private:
    // Folds the wait's length and the visible state into one number. The length counts too: the
    // same picture held for another time is a difference.
    uint64_t Hash(int ms) const
    {
        uint64_t h = 1469598103934665603ull;
        // Xor, then multiply, on whole 64-bit values. The result depends on the order, so two
        // planets that swap cells change the hash.
        auto mix = [&](int64_t v) {
            h ^= (uint64_t)v;
            h *= 1099511628211ull;
        };
        mix(ms);
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                mix(CPlanetField::Cell(c, r));
                // Three facts about a cell in one number: one cell picture, no rocket picture and
                // hidden gives 4 + 0 + 1 = 5.
                mix(cellPictures[c][r] * 4 + rocketPictures[c][r] * 2 + (hidden[c][r] ? 1 : 0));
            }
        for (int item : missionItems)
            mix(item);
        for (int brick : bricks)
            mix(brick);
        // The list's length varies from frame to frame, so its size is mixed in after its items.
        mix((int64_t)bricks.size());
        mix(shownScore);
        mix(shownHiScore);
        mix(selectionEffects);
        // Of the ghosts, and of the explosions, launches and samples below, just the number is
        // hashed, not what each one is.
        mix((int64_t)ghosts.size());
        mix((int64_t)explosions.size());
        mix((int64_t)launches.size());
        for (int d : launchDirections)
            mix(d);
        mix((int64_t)samples.size());
        mix(bonusPictures);
        mix(gameOverLabel);
        // The last step of travel stands for the whole path: column 2, row 3, direction 1 gives
        // 128 + 24 + 1 = 153. With no travel yet nothing is mixed in, as back() needs an element.
        if (!travel.empty())
            mix(travel.back().column * 64 + travel.back().row * 8 + travel.back().direction);
        return h;
    }
};

// What a bot game leaves behind. The score stands beside the replay, and callers copy it into
// replay.score before they encode.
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
    // The bot's choices depend on the index alone, so game 3 is seeded with 77 + 393 = 470 at each
    // run and a failure can be repeated.
    BotRandom bot(77u + 131u * (uint32_t)index);
    g.ticks = 5000u + 7919u * (DWORD)index;
    // ReplayFrames sets the same value, because the frames of both runs are compared right to the
    // end of the game.
    g.qualifies = false;
    // The day has to be set before NewGame, which lays out the opening.
    g.SetChallengeDay(mode);
    g.NewGame();
    // The step limit turns a game that never ends into a failed IsGameOver check below instead of
    // a test that hangs.
    for (int step = 0; step < 3000 && !g.IsGameOver(); ++step)
    {
        // One roll a turn picks the extra: 0 uses a brick, 1 pauses, 2 puts the planet back first.
        // A 0 with no brick held goes on to an ordinary move.
        int roll = bot.Below(12);
        if (roll == 0 && g.BricksHeld() > 0)
        {
            int before = g.BricksHeld();
            // UseBrick takes a command number, not a colour: colour 2 becomes 3 * ID_BRICK_UNIT.
            // ReplayFrames builds the same number from a brick action.
            g.UseBrick((g.BrickColour(bot.Below(g.BricksHeld())) + 1) * ID_BRICK_UNIT);
            // Counted just when the number of bricks held has changed; the comparison adds 1 or 0.
            out.bricksUsed += g.BricksHeld() != before;
            continue;
        }
        BotMove move;
        // The mission position can stand at MISSION_LENGTH, past the last mission; colour 0 is
        // asked for then, so the index stays in range.
        int colour = g.MissionColour(g.MissionPosition() < MISSION_LENGTH ? g.MissionPosition() : 0);
        if (!BotMissionMove(colour, &move))
            break;
        // Rockets in a line fly off: worth more than any mission.
        if (g.Count([](int v) { return v == CELL_ROCKET; }) >= 3)
            for (const BotMove& m : BotLegalMoves())
                if (CPlanetField::Cell(m.sc, m.sr) == CELL_ROCKET && m.line >= 3)
                    move = m;
        // The first tap picks the planet up, and it stays picked up through the extras below until
        // the last tap of the turn sets it down.
        g.Tap(move.sc, move.sr);
        if (roll == 1)
        {
            // On and off again, with the planet still picked up. The replay holds the pair as a
            // single REPLAY_PAUSE, which ReplayFrames turns back into two toggles.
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
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The caller looks at HasFailure instead.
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
    // Seed and mode both go in before NewGame, so the opening is laid from the replay and not from
    // the ticks set above.
    g.SetOpeningSeed(replay.seed);
    g.NewGame();
    for (BYTE action : replay.actions)
    {
        // A tap's number is column * 8 + row, so action 29 is column 3, row 5.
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
        // Odd games are challenges, each on a day of its own: game 3 is played three days after
        // kDay. Even ones are ordinary.
        DWORD mode = i % 2 ? kDay + MINUTES_PER_DAY * (DWORD)i : ORDINARY_GAME;
        Played played = PlayBotGame(i, mode);
        // A game that didn't end or gave no replay has already failed inside PlayBotGame; nothing
        // after this would mean anything.
        if (HasFailure())
            return;
        ASSERT_EQ(played.replay.mode, mode);
        // Filled in before encoding, so the code carries the score that RunReplay is later held
        // to.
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
        // Fatal, since the loop below reads both lists with one index.
        ASSERT_EQ(frames.size(), played.frames.size()) << "game " << i;
        for (size_t f = 0; f < frames.size(); ++f)
            ASSERT_EQ(frames[f], played.frames[f]) << "game " << i << " frame " << f;

        // The decoded replay also goes through RunReplay, the check that shared codes rest on, and
        // has to reach the same score.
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
    // These totals keep the test from passing on games in which the bot never did the things it is
    // meant to cover.
    EXPECT_GT(rockets, 10) << "missions completed";
    EXPECT_GT(launches, 0) << "rockets destroyed in a line";
    EXPECT_GT(pauses, 10);
    // The odd numbers from 1 to 51.
    EXPECT_EQ(challenge, 26);
    RecordProperty("longest", longest);
}

namespace
{
// A challenge game of the bot, its code and what checking it says.
struct SharedGame
{
    CReplay replay;
    std::string code;
};

// The game is played once, at the first call, and kept for all the tests here. That first call
// plays on the field all games share, so tests call it before they start a game of their own. They
// change copies, never this one.
const SharedGame& Shared()
{
    static SharedGame shared = [] {
        SharedGame s;
        Played played = PlayBotGame(3, kDay);
        s.replay = played.replay;
        s.replay.score = (DWORD)played.score;
        s.replay.name = u"Ada";
        // Encoded last, so that the code carries the score and the name set above.
        s.code = EncodeReplayCode(s.replay);
        return s;
    }();
    return shared;
}

// What checking a code on the day's table says.
std::string Verdict(const std::string& code)
{
    CReplay replay;
    std::string why;
    // Two stages can refuse: a code that can't be read gets its prefix here, while
    // CheckSharedReplay writes a whole line, "checked" or "refused", so its return value isn't
    // needed.
    if (!DecodeReplayCode(code, &replay, &why))
        return "refused: " + why;
    std::string line;
    CheckSharedReplay(replay, kDay, &line);
    return line;
}

// Encodes a changed replay afresh, so the code itself reads well and what refuses it is the check
// of the game.
std::string Recode(CReplay replay) { return EncodeReplayCode(replay); }
}  // namespace

TEST(Replay, SharedCodeIsCheckedAndEveryDamageRefused)
{
    const SharedGame& s = Shared();
    ASSERT_FALSE(s.code.empty());
    // rfind with position 0 tries just the start of the string, so 0 means "begins with".
    EXPECT_EQ(s.code.rfind("ORBISK1-", 0), 0u);
    EXPECT_LT(s.code.size(), 1500u) << "fits a chat message";
    RecordProperty("code", (int)s.code.size());
    RecordProperty("actions", (int)s.replay.actions.size());
    EXPECT_EQ(Verdict(s.code), "checked: " + std::to_string(s.replay.score) + " points on the daily challenge");
    // Inside the text it was shared in, in lower case, broken over lines.
    std::string lower;
    for (size_t i = 0; i < s.code.size(); ++i)
    {
        lower.push_back((char)std::tolower((unsigned char)s.code[i]));
        // A line break after every 60th character, so the reader has to skip white space inside
        // the code.
        if (i % 60 == 59)
            lower += "\n";
    }
    EXPECT_EQ(Verdict("Orbisk, daily 12/21/2026: watch " + lower + " !").rfind("checked", 0), 0u);

    CReplay r = s.replay;
    std::string flipped = s.code;
    char& ch = flipped[flipped.size() / 2];
    // The character is sure to change: an A becomes B, and whatever else stood there becomes A.
    ch = ch == 'A' ? 'B' : 'A';
    // A tap on a cell that is empty at the opening, with nothing picked up.
    CTestGame opening;
    opening.SetChallengeDay(r.mode);
    opening.NewGame();
    int empty = 0;
    // Walks the cells in tap order, column by column, and counts on the opening having an empty
    // one. The number found serves directly as the tap's action.
    while (CPlanetField::Cell(empty / 8, empty % 8) != CELL_EMPTY)
        ++empty;
    CReplay illegal = r;
    // Put at the very front, so the refusal must name action 1; actions are counted from one.
    illegal.actions.insert(illegal.actions.begin(), (BYTE)empty);
    CReplay brickNotHeld = r;
    brickNotHeld.actions.insert(brickNotHeld.actions.begin(), (BYTE)(REPLAY_BRICK_BASE + 2));
    CReplay pauseWithNothing = r;
    pauseWithNothing.actions.insert(pauseWithNothing.actions.begin(), REPLAY_PAUSE);
    CReplay forged = r;
    forged.score += 100;
    CReplay otherDay = r;
    otherDay.mode += MINUTES_PER_DAY;
    // The seed is made to fit the new day, so this replay isn't caught as one whose seed and day
    // disagree. The next one keeps the old seed for just that.
    otherDay.seed = ChallengeSeed(otherDay.mode);
    CReplay sameSeedOtherDay = r;
    sameSeedOtherDay.mode += MINUTES_PER_DAY;
    CReplay unfinished = r;
    unfinished.actions.resize(unfinished.actions.size() / 2);
    CReplay afterEnd = r;
    afterEnd.actions.push_back(ReplayTap(3, 3));
    CReplay future = r;
    // Verdict checks with kDay as today, so two days later is still to come.
    future.mode = kDay + 2 * MINUTES_PER_DAY;
    future.seed = ChallengeSeed(future.mode);
    CReplay ordinary = r;
    ordinary.mode = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(EncodeReplay(r, &bytes));

    const struct
    {
        const char* damage;
        std::string code;
        const char* says;
    } cases[] = {
        {"a character flipped", flipped, "refused: damaged"},
        {"cut short", s.code.substr(0, s.code.size() - 7), "refused: damaged"},
        {"cut to its prefix", "ORBISK1-", "refused: damaged"},
        {"no code at all", "hello", "refused: not a replay code"},
        {"another code version", "ORBISK2-" + s.code.substr(8), "refused: made by another version"},
        {"an illegal move", Recode(illegal), "refused: action 1 is not a legal move"},
        {"a brick not held", Recode(brickNotHeld), "refused: action 1 is not a legal move"},
        {"a pause with nothing picked up", Recode(pauseWithNothing), "refused: action 1 is not a legal move"},
        {"a forged score", Recode(forged), "refused: the moves score"},
        {"the wrong day", Recode(otherDay), "refused: "},
        {"a seed not of its day", Recode(sameSeedOtherDay), "refused: not the game of its day"},
        {"a game not played to its end", Recode(unfinished), "refused: the game does not end"},
        {"a move after the end", Recode(afterEnd), "refused: moves after the end"},
        {"a day to come", Recode(future), "refused: a day that has not come yet"},
        {"an ordinary game", Recode(ordinary), "refused: not a daily challenge"},
    };
    // Just the beginning is compared, as messages may go on with details; "refused: " alone
    // accepts any reason.
    for (const auto& c : cases)
        EXPECT_EQ(Verdict(c.code).rfind(c.says, 0), 0u) << c.damage << ": " << Verdict(c.code);
}

TEST(Replay, BytesRefuseDamageAndKeepTheirBounds)
{
    const SharedGame& s = Shared();
    std::vector<BYTE> bytes;
    ASSERT_TRUE(EncodeReplay(s.replay, &bytes));
    // Filled by the good decode, then handed to every damaged one, so the check after the loops
    // can show that a refusal wrote nothing into it.
    CReplay out;
    const char* why = nullptr;
    ASSERT_TRUE(DecodeReplay(bytes.data(), bytes.size(), &out, &why));
    EXPECT_EQ(out, s.replay);

    // Every single bit flipped, and every length cut short, is refused.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::vector<BYTE> damaged = bytes;
        // One bit in each byte, moving along with the index: bit 0 in byte 0, bit 2 in byte 10.
        damaged[i] ^= (BYTE)(1u << (i % 8));
        ASSERT_FALSE(DecodeReplay(damaged.data(), damaged.size(), &out, &why)) << "byte " << i;
    }
    // Starts at length 0, so empty input has to be refused too.
    for (size_t n = 0; n < bytes.size(); ++n)
        ASSERT_FALSE(DecodeReplay(bytes.data(), n, &out, &why)) << "length " << n;
    EXPECT_EQ(out, s.replay) << "a refused replay leaves its target alone";

    // Another version with a checksum that adds up is still refused.
    std::vector<BYTE> v2 = bytes;
    // Byte 4 is the layout's version, and the reason given must be the version, not damage.
    v2[4] = 2;
    CReplay probe;
    EXPECT_FALSE(DecodeReplay(v2.data(), v2.size(), &probe, &why));
    EXPECT_STREQ(why, "another version of the replay layout");

    // The longest replay fits its bounds; one action more is not kept.
    CReplay longest = s.replay;
    // Ten characters, the longest name that is kept; the K added at the end makes eleven and is
    // refused.
    longest.name = u"ABCDEFGHIJ";
    longest.actions.assign(REPLAY_MAX_ACTIONS, ReplayTap(7, 7));
    ASSERT_TRUE(EncodeReplay(longest, &bytes));
    EXPECT_EQ(bytes.size(), REPLAY_MAX_BYTES);
    EXPECT_TRUE(DecodeReplay(bytes.data(), bytes.size(), &probe, &why)) << why;
    std::string code = EncodeReplayCode(longest);
    EXPECT_LE(code.size(), REPLAY_MAX_CODE);
    EXPECT_TRUE(DecodeReplayCode(code, &probe, nullptr));
    longest.actions.push_back(0);
    EXPECT_FALSE(EncodeReplay(longest, &bytes));
    // Back to the allowed number of actions, so that the name alone is too long in the last check.
    longest.actions.pop_back();
    longest.name += u"K";
    EXPECT_FALSE(EncodeReplay(longest, &bytes));
}

TEST(Replay, CheckingLeavesTheGameInPlayAlone)
{
    // Fetched before g starts: the first call to Shared may play a whole game, which would
    // overwrite the field g has laid out.
    const CReplay& replay = Shared().replay;
    CTestGame g;
    g.ticks = 999;
    g.NewGame();
    // The field is static and shared by all games, and RunReplay plays on it too. This copy shows
    // that it was put back cell by cell.
    int cells[FIELD_COLUMNS][FIELD_ROWS];
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            cells[c][r] = CPlanetField::Cell(c, r);
    CGameState before = g.State();
    ReplayOutcome outcome = RunReplay(replay);
    EXPECT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_TRUE(g.State() == before);
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            ASSERT_EQ(CPlanetField::Cell(c, r), cells[c][r]);
}

TEST(Replay, PickingUpAndPuttingBackLeavesTheDaysGameAsItIs)
{
    const SharedGame& s = Shared();
    // A planet of the opening: picked up and put back, then picked up with
    // another picked up meanwhile, before the first real move.
    CTestGame opening;
    opening.SetChallengeDay(s.replay.mode);
    opening.NewGame();
    std::vector<BYTE> planets;
    for (int n = 0; n < FIELD_CELLS; ++n)
        if (IsPlanet(CPlanetField::Cell(n / 8, n % 8)))
            planets.push_back((BYTE)n);
    ASSERT_GE(planets.size(), 2u);
    CReplay fidgety = s.replay;
    // Up, down, up with another planet, over to the first, down: nothing is left picked up, so the
    // real game starts from an untouched opening.
    std::vector<BYTE> extra = {planets[0], planets[0], planets[1], planets[0], planets[0]};
    fidgety.actions.insert(fidgety.actions.begin(), extra.begin(), extra.end());
    // And a pause with a planet picked up in the middle of the game.
    size_t middle = extra.size() + (s.replay.actions.size() / 2 & ~(size_t)1);
    // The pause must follow a tap that picks up. The offset into the real actions is rounded down
    // to even, where a pair of taps would begin: of 206 actions, 103 becomes 102, plus the 5 extra
    // is 107.
    ASSERT_TRUE(IsReplayTap(fidgety.actions[middle]));
    fidgety.actions.insert(fidgety.actions.begin() + (long)middle + 1, REPLAY_PAUSE);

    ReplayOutcome plain = RunReplay(s.replay);
    ReplayOutcome changed = RunReplay(fidgety);
    EXPECT_TRUE(changed.ok) << changed.reason;
    EXPECT_EQ(changed.score, plain.score);
    // Neither putting back nor pausing counts as a move.
    EXPECT_EQ(changed.moves, plain.moves);
    std::string line;
    EXPECT_TRUE(CheckSharedReplay(fidgety, kDay, &line)) << line;
}

// A code made by a plain build: every build reads it, plays it through the
// rules and shows every frame of it the same way.
TEST(Replay, ACodeFromAnotherBuildPlaysTheSameFrames)
{
    const std::string code =
        "ORBISK1-0Q0MTMM360C01M1F9MMC4538M40SM1H89R90ME7NMX82T8GXBNJY6E6KMMXPEF420ZR00VHWG8KZ02GY85QY8YTFRY3J70MZHXKY"
        "EVFZPNZBE07G7PYC42ZW050DZE5DFXEVEXT5Q6CCW3NSAB574E6N685GSMKDSV9N85XAPWCZC0C5FJGG7C3QNQ5MHNFN16YVS39T2HE31CGZ3C"
        "KQDKVQ6XGHHBNPDGC8DSA6PE1SVEQ5RHA9D275V4DEKE1VSQ5TCTETAN9XFXDPDEKV6CGYDCY9MQ7HK0J8GRFAB2ACRWXZ59JH0MG4G2B193D4"
        "9VNRNKR5JZ1C174EHMG23P1K4CQRPK2F1A8P8H91H8P5B2CMS7VYZSZ37W";
    CReplay replay;
    std::string why;
    ASSERT_TRUE(DecodeReplayCode(code, &replay, &why)) << why;
    EXPECT_EQ(replay.name, u"Ada");
    EXPECT_EQ(replay.score, 2432u);
    int score = 0;
    std::vector<uint64_t> frames = ReplayFrames(replay, &score);
    // Chains the frame hashes, multiplying before the xor, so their order counts as well as their
    // values.
    uint64_t digest = 0;
    for (uint64_t f : frames)
        digest = digest * 1099511628211ull ^ f;
    EXPECT_EQ(score, 2432);
    EXPECT_EQ(frames.size(), 957u);
    // Fixed numbers from one recorded game. A change to what Hash mixes, or to its order, changes
    // this digest even when the game plays the same.
    EXPECT_EQ(digest, 16574042659357064514ull);
    std::string line;
    EXPECT_TRUE(CheckSharedReplay(replay, kDay, &line)) << line;
}
