// A game interrupted at a completed turn goes on at the next start as if
// nothing had happened. Whole games are played once without a break; then
// the same games are played again, the program closed after random completed
// turns and started anew from what it left in the registry file, with the
// same taps: every frame from there on, the score and the end of the game
// are those of the unbroken game.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "gd205/png.h"
#include "game/Random.h"
#include "game/SavedGame.h"
#include "platform/testcontrol.h"

namespace
{
uint64_t Fnv(uint64_t hash, uint64_t value) { return (hash ^ value) * 1099511628211ull; }

// What one frame shows of a game.
struct FrameRecord
{
    uint64_t grid;
    uint64_t pixels;
    int score, hiScore, multiplier, missionPosition, bricks, moves;
    bool operator==(const FrameRecord& o) const
    {
        return grid == o.grid && pixels == o.pixels && score == o.score && hiScore == o.hiScore &&
               multiplier == o.multiplier && missionPosition == o.missionPosition && bricks == o.bricks &&
               moves == o.moves;
    }
};

std::string Describe(const FrameRecord& f)
{
    char text[200];
    std::snprintf(text, sizeof text, "grid %016llx pixels %016llx score %d/%d x%d mission %d bricks %d moves %d",
                  (unsigned long long)f.grid, (unsigned long long)f.pixels, f.score, f.hiScore, f.multiplier,
                  f.missionPosition, f.bricks, f.moves);
    return text;
}

// One tap plan: a move of a planet or rocket, or a brick used.
struct Action
{
    bool brick = false;
    int slot = 0;
    BotMove move{};
};

// Records every frame the window shows while the game screen is current.
class CRecorder
{
public:
    CRecorder(GameSession& s, std::vector<FrameRecord>* trace) : m_session(s), m_trace(trace)
    {
        s.h.OnFrameShown([this] { Record(); });
        // The frame already on the screen is not one of those to come.
        std::vector<DWORD> shown;
        s.h.LastFrame(&shown);
        trace->clear();
    }
    ~CRecorder() { m_session.h.OnFrameShown(nullptr); }

private:
    void Record()
    {
        if (m_session.ScreenId() != SCREEN_GAME)
            return;
        CGameScreen* g = m_session.Game();
        FrameRecord f{};
        f.grid = 1469598103934665603ull;
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                f.grid = Fnv(f.grid, (uint64_t)(CPlanetField::Cell(c, r) + 7));
        std::vector<DWORD> pixels;
        f.pixels = 1469598103934665603ull;
        if (TestGetLastFrame(&pixels))
            for (DWORD p : pixels)
                f.pixels = Fnv(f.pixels, p);
        f.score = g->Score();
        f.hiScore = g->HiScore();
        f.multiplier = g->Multiplier();
        f.missionPosition = g->MissionPosition();
        f.bricks = g->BricksHeld();
        f.moves = g->MovesPlayed();
        m_trace->push_back(f);
    }
    GameSession& m_session;
    std::vector<FrameRecord>* m_trace;
};

// The frames of an action fall at the same moments in every run: the
// action starts on a whole millisecond with the frame timer counting from
// there (between two runs the clocks stand apart by any amount, and a pause
// of the game is a whole number of frames that depends on where they fall).
void AlignFrames()
{
    int64_t us = PlatformSteadyMicroseconds();
    PlatformSleepMicroseconds(1000 - us % 1000);
    g_app->SetFrameRate(30);
}

void Perform(GameSession& s, const Action& a)
{
    AlignFrames();
    if (a.brick)
        s.Tap(99 + 23 * a.slot, 308);
    else
        s.Move(a.move);
    RestGame(s);
    // The last frame shown is seen by the recorder now, in every run alike.
    std::vector<DWORD> shown;
    s.h.LastFrame(&shown);
}

// A player who takes a long line when there is one, mostly hunts missions,
// now and then moves at random and spends bricks: games with lines,
// missions, rockets and bricks that end in a few dozen moves.
bool Choose(CGameScreen* g, BotRandom& random, Action* a)
{
    *a = Action();
    if (g->BricksHeld() > 0 && random.Below(2) == 0)
        for (int slot = 0; slot < g->BricksHeld(); ++slot)
            if (g->HasPlanetOfColour(g->BrickColour(slot)))
            {
                a->brick = true;
                a->slot = slot;
                return true;
            }
    std::vector<BotMove> moves = BotLegalMoves();
    if (moves.empty())
        return false;
    for (const BotMove& m : moves)
        if (m.line >= 5)
        {
            a->move = m;
            return true;
        }
    if (random.Below(10) != 0)
        return BotMissionMove(g->MissionColour(g->MissionPosition()), &a->move);
    a->move = moves[random.Below((int)moves.size())];
    return true;
}

// A game played without a break.
struct Reference
{
    std::vector<Action> actions;
    std::vector<FrameRecord> trace;
    // Where in the trace each action starts; one more at the end.
    std::vector<size_t> marks;
    // The game between turns: after the opening (0) and after each action.
    std::vector<CSavedGame> states;
    // The frame shown at rest after each action, as the next starts.
    std::vector<std::vector<DWORD>> restFrames;
    int finalScore = -1;
    int endScreen = -1;
};

const int kMaxActions = 200;

Reference PlayUnbroken(const std::string& file, DWORD startTick, uint32_t botSeed)
{
    Reference ref;
    GameSession s(KeptRegistryFile(file, false, startTick));
    EXPECT_TRUE(s.Start());
    EXPECT_TRUE(s.EnterGame());
    RestGame(s);
    CRecorder recorder(s, &ref.trace);
    BotRandom random(botSeed);
    CSavedGame state;
    s.Game()->CaptureGame(&state);
    ref.states.push_back(state);
    Action a;
    while (s.ScreenId() == SCREEN_GAME && (int)ref.actions.size() < kMaxActions && Choose(s.Game(), random, &a))
    {
        ref.marks.push_back(ref.trace.size());
        ref.actions.push_back(a);
        Perform(s, a);
        s.Game()->CaptureGame(&state);
        ref.states.push_back(state);
        ref.restFrames.emplace_back();
        s.h.LastFrame(&ref.restFrames.back());
    }
    s.h.RunUntil([&] { return s.ScreenId() != SCREEN_GAME; }, 5000);
    ref.marks.push_back(ref.trace.size());
    ref.finalScore = (int)s.Entry().score;
    ref.endScreen = s.ScreenId();
    return ref;
}

// The frames of a resumed stretch against the unbroken game's; "" when equal.
std::string CompareStretch(const Reference& ref, const std::vector<FrameRecord>& got, size_t from, size_t to)
{
    size_t expected = ref.marks[to] - ref.marks[from];
    for (size_t i = 0; i < got.size() && i < expected; ++i)
        if (!(got[i] == ref.trace[ref.marks[from] + i]))
            return "frame " + std::to_string(i) + " of the stretch from action " + std::to_string(from) +
                   ": " + Describe(got[i]) + "\n  the unbroken game: " + Describe(ref.trace[ref.marks[from] + i]);
    if (got.size() != expected)
        return "the stretch from action " + std::to_string(from) + " has " + std::to_string(got.size()) +
               " frames, the unbroken game " + std::to_string(expected);
    return "";
}
}  // namespace

TEST(Resume, AGameClosedAfterAnyCompletedTurnGoesOnAsIfUnbroken)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string dir = std::string(scratch && *scratch ? scratch : ".");
    std::string refFile = dir + "/resume-reference.reg";
    std::string file = dir + "/resume-broken.reg";
    int stopsTotal = 0;
    std::set<std::pair<int, int>> points;  // (game, moves played) at the stops
    // What the games left behind at the stops: every part of a game was kept.
    struct
    {
        bool rocket = false, brick = false, displaced = false, multiplier = false, pressure = false,
             afterBrick = false;
    } covered;
    const DWORD kStartTicks[] = {1000, 54321, 777777, 3000000, 0xFFFFF000u};
    for (int game = 0; game < 5; ++game)
    {
        SCOPED_TRACE("game " + std::to_string(game));
        Reference ref = PlayUnbroken(refFile, kStartTicks[game], 17 + game);
        ASSERT_GE(ref.actions.size(), 10u);
        int bricksUsed = 0, maxBricks = 0;
        for (const Action& a : ref.actions)
            bricksUsed += a.brick;
        for (const CSavedGame& st : ref.states)
            maxBricks = std::max(maxBricks, st.bricksHeld);
        std::printf("game %d: %zu actions, %d bricks used, %d held at most\n", game, ref.actions.size(), bricksUsed, maxBricks);
        ASSERT_NE(ref.endScreen, SCREEN_GAME) << "the game did not end within " << kMaxActions << " actions";

        // The same game, closed after random completed turns: after the
        // opening (stop -1), after every brick used and after about one in
        // two moves.
        BotRandom random(1000 + game);
        std::vector<int> stops;
        for (int i = -1; i + 1 < (int)ref.actions.size(); ++i)
            if (i == -1 || random.Below(2) == 0 || ref.actions[i].brick)
                stops.push_back(i);
        {
            // The first stretch: the game as it started.
            GameSession s(KeptRegistryFile(file, false, kStartTicks[game]));
            ASSERT_TRUE(s.Start());
            ASSERT_TRUE(s.EnterGame());
            RestGame(s);
            CSavedGame state;
            s.Game()->CaptureGame(&state);
            ASSERT_TRUE(state == ref.states[0]) << "the game did not start as the unbroken one";
        }
        for (size_t k = 0; k < stops.size(); ++k)
        {
            int stop = stops[k];
            int until = k + 1 < stops.size() ? stops[k + 1] : (int)ref.actions.size() - 1;
            SCOPED_TRACE("resumed after action " + std::to_string(stop));
            ++stopsTotal;
            const CSavedGame& left = ref.states[stop + 1];
            points.insert({game, left.movesPlayed});
            for (const auto& column : left.cells)
                for (int v : column)
                    covered.rocket = covered.rocket || v == CELL_ROCKET;
            covered.brick = covered.brick || left.bricksHeld > 0;
            covered.displaced = covered.displaced || !left.displacedSeeds.empty();
            covered.multiplier = covered.multiplier || left.multiplier > 2;
            covered.pressure = covered.pressure || left.seedsPerTurn > 3;
            covered.afterBrick = covered.afterBrick || (stop >= 0 && ref.actions[stop].brick);
            // Nothing of the last program may help the new one: the grid in
            // play is scrambled.
            for (int c = 0; c < FIELD_COLUMNS; ++c)
                for (int r = 0; r < FIELD_ROWS; ++r)
                    CPlanetField::SetCell(c, r, (c * 3 + r) % 5);

            GameSession s(KeptRegistryFile(file, true, kStartTicks[game] + 1234567 * (DWORD)(k + 1)));
            ASSERT_TRUE(s.Start(SCREEN_GAME)) << "the next start did not go to the game";
            RestGame(s);
            CSavedGame state;
            s.Game()->CaptureGame(&state);
            ASSERT_TRUE(state == ref.states[stop + 1]) << "the resumed game is not the game that was left";
            std::vector<DWORD> shown;
            ASSERT_TRUE(s.h.LastFrame(&shown));
            uint64_t pixels = 1469598103934665603ull;
            for (DWORD p : shown)
                pixels = Fnv(pixels, p);
            // The frame before the next action of the unbroken game.
            size_t before = ref.marks[stop + 1] - 1;
            if (stop >= 0 && pixels != ref.trace[before].pixels)
            {
                GdWritePng((dir + "/resume-unbroken.png").c_str(), ref.restFrames[stop].data(), 240, 320, 240);
                GdWritePng((dir + "/resume-resumed.png").c_str(), shown.data(), 240, 320, 240);
                FAIL() << "the resumed game does not look as it was left (both frames are in " << dir << ")";
            }

            std::vector<FrameRecord> trace;
            {
                CRecorder recorder(s, &trace);
                for (int i = stop + 1; i <= until && s.ScreenId() == SCREEN_GAME; ++i)
                    Perform(s, ref.actions[i]);
                if (until + 1 == (int)ref.actions.size())
                    s.h.RunUntil([&] { return s.ScreenId() != SCREEN_GAME; }, 5000);
            }
            ASSERT_EQ(CompareStretch(ref, trace, stop + 1, until + 1), "");
            if (until + 1 == (int)ref.actions.size())
            {
                EXPECT_EQ((int)s.Entry().score, ref.finalScore);
                EXPECT_EQ(s.ScreenId(), ref.endScreen);
            }
        }
        // The game is over: the next start is at the menu, or at the name
        // entry when the score waits there for its record.
        GameSession s(KeptRegistryFile(file, true, 99));
        EXPECT_TRUE(s.Start(ref.endScreen == SCREEN_NAME_ENTRY ? SCREEN_NAME_ENTRY : SCREEN_MENU));
    }
    std::printf("%d stops at %zu different completed turns\n", stopsTotal, points.size());
    EXPECT_GE(stopsTotal, 50);
    EXPECT_TRUE(covered.rocket && covered.brick && covered.displaced && covered.multiplier && covered.pressure &&
                covered.afterBrick)
        << "rocket " << covered.rocket << ", brick " << covered.brick << ", displaced seeds " << covered.displaced
        << ", multiplier " << covered.multiplier << ", more seeds " << covered.pressure << ", after a brick "
        << covered.afterBrick;
    EXPECT_GE(points.size(), 50u);
}

