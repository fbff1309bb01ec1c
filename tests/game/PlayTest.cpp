// One whole game from the main menu, played the way a player would: moves,
// lines in the mission's colours until a mission is completed and its rocket
// lands, a long line for a brick, the brick used, then a field filled to the
// end and the name-entry screen. The virtual clock makes it the same game on
// every run.
#include "GameSession.h"

#include <gtest/gtest.h>

namespace
{
int CountCells(int value)
{
    int n = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            n += CPlanetField::Cell(c, r) == value;
    return n;
}

int CountGrown()
{
    int n = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            n += IsGrown(CPlanetField::Cell(c, r));
    return n;
}

DWORD FramePixel(const std::vector<DWORD>& frame, int x, int y) { return frame[y * 240 + x]; }

// The brick hunt: the longest line of any colour, five cells or more if it
// can be had; else the mission's choice.
bool BrickMove(int missionColour, BotMove* out)
{
    bool found = false;
    for (const BotMove& m : BotLegalMoves())
        if (m.line >= 5 && (!found || m.line > out->line))
        {
            *out = m;
            found = true;
        }
    return found || BotMissionMove(missionColour, out);
}
}  // namespace

TEST(WholeGame, FromTheMenuThroughLinesAMissionAndABrickToNameEntry)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    ASSERT_EQ(CountGrown(), 3);

    // A first quiet move: the planet's picture goes with it.
    BotMove first{};
    bool quiet = false;
    for (const BotMove& m : BotLegalMoves())
        if (m.line < 4 && IsPlanet(CPlanetField::Cell(m.sc, m.sr)) && !IsSeed(CPlanetField::Cell(m.dc, m.dr)))
        {
            first = m;
            quiet = true;
            break;
        }
    ASSERT_TRUE(quiet);
    int colour = CPlanetField::Cell(first.sc, first.sr);
    s.h.RunFor(500);
    std::vector<DWORD> before, after;
    ASSERT_TRUE(s.h.LastFrame(&before));
    s.Move(first);
    s.h.RunFor(500);  // the trail fades
    ASSERT_TRUE(s.h.LastFrame(&after));
    EXPECT_EQ(CPlanetField::Cell(first.dc, first.dr), colour);
    EXPECT_NE(CPlanetField::Cell(first.sc, first.sr), colour);
    EXPECT_EQ(FramePixel(after, CellCentreX(first.dc), CellCentreY(first.dr)),
              FramePixel(before, CellCentreX(first.sc), CellCentreY(first.sr)))
        << "the planet is drawn where it went";
    if (CPlanetField::Cell(first.sc, first.sr) == CELL_EMPTY)
    {
        EXPECT_NE(FramePixel(after, CellCentreX(first.sc), CellCentreY(first.sr)),
                  FramePixel(before, CellCentreX(first.sc), CellCentreY(first.sr)))
            << "and no longer where it was";
    }
    EXPECT_EQ(g->MovesSinceMission(), 1);

    bool line = false, mission = false, brickEarned = false, brickUsed = false;
    std::vector<DWORD> noScore;
    int lastScore = g->Score();
    for (int move = 0; move < 500 && s.ScreenId() == SCREEN_GAME; ++move)
    {
        ASSERT_EQ(CheckScreenPictures(g), "") << "move " << move;
        ASSERT_EQ(g->ScoreLabel()->GetValue(), g->Score());
        ASSERT_EQ(g->HiScoreLabel()->GetValue(), g->HiScore());

        if (mission && g->BricksHeld() > 0 && !brickUsed && g->HasPlanetOfColour(g->BrickColour(0)))
        {
            int brick = g->BrickColour(0);
            int grown = CountGrown(), planets = CountCells(brick);
            s.Tap(89 + 10, 308);
            EXPECT_EQ(g->BricksHeld(), 0) << "all bricks go";
            EXPECT_EQ(CountCells(brick), 0) << "every planet of its colour is destroyed";
            EXPECT_EQ(CountGrown(), grown - planets);
            brickUsed = true;
            continue;
        }
        int missionColour = g->MissionColour(g->MissionPosition());
        BotMove m;
        bool found;
        if (!mission)
            found = BotMissionMove(missionColour, &m);
        else if (!brickEarned)
            found = BrickMove(missionColour, &m);
        else if (!brickUsed)
            found = BotMissionMove(missionColour, &m);
        else
        {
            // To the end: quiet moves fill the field.
            found = false;
            for (const BotMove& q : BotLegalMoves())
                if (q.line < 4 && (!found || q.distance < m.distance))
                    m = q, found = true;
            if (!found)
                found = BotMissionMove(missionColour, &m);
        }
        ASSERT_TRUE(found) << "no move left on a field that is not full";
        if (!line)
        {
            ASSERT_TRUE(s.h.LastFrame(&noScore));
        }
        s.Move(m);
        if (s.ScreenId() != SCREEN_GAME)
            break;
        if (g->Score() > lastScore && !line)
        {
            line = true;
            std::vector<DWORD> scored;
            ASSERT_TRUE(s.h.LastFrame(&scored));
            int changed = 0;
            for (int y = 4; y < 16; ++y)
                for (int x = 80; x < 112; ++x)
                    changed += FramePixel(scored, x, y) != FramePixel(noScore, x, y);
            EXPECT_GT(changed, 5) << "the score's digits changed";
        }
        lastScore = g->Score();
        if (CountCells(CELL_ROCKET) > 0)
            mission = true;
        if (g->BricksHeld() > 0)
            brickEarned = true;
    }
    EXPECT_TRUE(line);
    EXPECT_TRUE(mission) << "a completed mission leaves its rocket on the field";
    EXPECT_TRUE(brickEarned);
    EXPECT_TRUE(brickUsed);
    ASSERT_EQ(s.ScreenId(), SCREEN_NAME_ENTRY);
    EXPECT_TRUE(g->IsGameOver());
    EXPECT_EQ(s.Entry().score, (DWORD)lastScore);
    EXPECT_GT(s.Entry().score, 0u);
    EXPECT_EQ(CheckLeftScreen(g), "");

    // The record is stored and the table shows it.
    s.Tap(kNameOk);
    ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES));
    EXPECT_NE(s.h.RegistryText().find("\"RECORD_SCORE\"=dword:"), std::string::npos);
}
