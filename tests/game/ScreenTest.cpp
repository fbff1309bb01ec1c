// The game screen in the whole program, on the virtual clock: entering and
// leaving, pause, mute, the bonus picture and the end of a game.
#include "GameSession.h"

#include "game/BonusPopupTween.h"
#include "records/HighScoreRecords.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
bool Planet(int v) { return IsPlanet(v); }
bool Seed(int v) { return IsSeed(v); }

// Reads the shared grid through the static CPlanetField::Cell, so it counts whatever game is in
// play at the moment of the call. The predicate's bool adds 0 or 1 per cell.
int Count(bool (*pred)(int))
{
    int n = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            n += pred(CPlanetField::Cell(c, r));
    return n;
}

// A legal move that makes no line, the shortest first.
bool QuietMove(BotMove* out)
{
    // The strict comparison keeps the first of several moves of equal distance, so the same field
    // gives the same choice. When each legal move makes a line of four or more, or there is no
    // move, the result is false and *out is not written.
    bool found = false;
    for (const BotMove& m : BotLegalMoves())
        if (m.line < 4 && (!found || m.distance < out->distance))
        {
            *out = m;
            found = true;
        }
    return found;
}

// Finds pictures by depth and exact size, since the test holds no pointer to them. Hidden widgets
// count too as long as they are in the draw list.
int WidgetsAt(CGameScreen* g, int depth, int width, int height)
{
    int n = 0;
    const CGrowArray<CWidget*>& list = g->GetDrawList();
    for (int i = 0; i < list.Count(); ++i)
    {
        RECT b = list[i]->GetBounds();
        if (list[i]->GetDepth() == depth && b.right - b.left == width && b.bottom - b.top == height)
            ++n;
    }
    return n;
}
}  // namespace

TEST(GameScreen, EveryEntryStartsAFreshGame)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    // Stored before the game is entered, so that the hi-score label has a value other than 0 to
    // show.
    ASSERT_TRUE(SaveHighScoreRecord(1500, 0, u"ANN"));
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    EXPECT_EQ(Count(Planet), 3);
    EXPECT_EQ(Count(Seed), 3);
    EXPECT_EQ(CheckScreenPictures(g), "");
    ASSERT_NE(g->ScoreLabel(), nullptr);
    EXPECT_EQ(g->ScoreLabel()->GetValue(), 0);
    EXPECT_TRUE(g->ScoreLabel()->IsVisible());
    EXPECT_EQ(g->HiScoreLabel()->GetValue(), 1500) << "the best stored score";
    // The tournament key carries an empty record of its own.
    std::string registry = s.h.RegistryText();
    size_t key = registry.find("Tournaments\\0]");
    ASSERT_NE(key, std::string::npos) << registry;
    // Cuts from the key up to the next '[', so the values found below belong to this key. If no
    // '[' follows, the huge length takes the rest of the text.
    std::string section = registry.substr(key, registry.find('[', key) - key);
    EXPECT_NE(section.find("\"RECORD_SCORE\"=dword:00000000"), std::string::npos) << section;
    EXPECT_NE(section.find("\"PLAYER_NAME\"=\"\""), std::string::npos) << section;

    BotMove m;
    ASSERT_TRUE(QuietMove(&m));
    s.Move(m);
    EXPECT_EQ(g->MovesSinceMission(), 1);
    EXPECT_GT(Count(Seed), 0);
    EXPECT_EQ(CheckScreenPictures(g), "");

    s.Tap(kExitButton);
    ASSERT_EQ(s.ScreenId(), SCREEN_MENU);
    EXPECT_EQ(CheckLeftScreen(g), "");

    // The pointer g from the first entry is used again here: the checks are about the same screen
    // object being reset.
    ASSERT_TRUE(s.EnterGame());
    EXPECT_EQ(g->MovesSinceMission(), 0) << "the old game does not go on";
    EXPECT_EQ(Count(Planet), 3);
    EXPECT_EQ(Count(Seed), 3);
    EXPECT_EQ(g->ScoreLabel()->GetValue(), 0);
    EXPECT_EQ(CheckScreenPictures(g), "");
}

TEST(GameScreen, PauseShowsForOneFrameMinimisesAndTheGameGoesOn)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    // c stays -1 until a planet is found and also ends the loop. Cells are numbered down the
    // columns: i = 10 is column 1, row 2.
    int c = -1, r = -1;
    for (int i = 0; i < FIELD_CELLS && c < 0; ++i)
        if (IsPlanet(CPlanetField::Cell(i / 8, i % 8)))
            c = i / 8, r = i % 8;
    ASSERT_GE(c, 0);
    s.TapCell(c, r);
    ASSERT_TRUE(g->IsSelected());
    std::vector<DWORD> before, paused;
    // Taken after the planet is picked up, so that the selection itself is not counted as a change
    // in the frames compared below.
    ASSERT_TRUE(s.h.LastFrame(&before));

    DWORD now = s.h.Elapsed();
    // Both the tap and the restore are given their times before any frame runs; the restore at
    // 3000 ms ends the minimised state that the loop below waits for.
    s.h.Tap(now + 1, kPauseButton[0], kPauseButton[1]);
    s.h.Restore(now + 3000);
    // Frame by frame: one of them shows "Pause...", then the program is
    // minimised.
    int mostChanged = 0, framesWithLabel = 0;
    for (int pass = 0; pass < 6 && s.h.App().IsActive(); ++pass)
    {
        s.h.RunFrames(1);
        ASSERT_TRUE(s.h.LastFrame(&paused));
        int changed = 0;
        // A window of 60 by 16 pixels, 960 in all, in a frame 240 pixels wide: its first pixel is
        // 122 * 240 + 90 = 29370. More than 20 must differ before the frame counts as showing the
        // label.
        for (int y = 122; y < 138; ++y)
            for (int x = 90; x < 150; ++x)
                changed += before[y * 240 + x] != paused[y * 240 + x];
        framesWithLabel += changed > 20;
        mostChanged = std::max(mostChanged, changed);
    }
    EXPECT_FALSE(s.h.App().IsActive()) << "minimised";
    EXPECT_FALSE(g->IsPaused()) << "the pause lasts one frame";
    EXPECT_EQ(framesWithLabel, 1) << "\"Pause...\" is drawn in one frame; most pixels changed " << mostChanged;

    s.h.RunUntil([&] { return s.h.App().IsActive(); }, 10000);
    ASSERT_TRUE(s.h.App().IsActive());
    s.h.RunFor(100);
    EXPECT_TRUE(g->IsSelected());
    EXPECT_NE(g->SelectionEffect(), nullptr) << "the selection comes back";
    ASSERT_NE(g->CellPicture(c, r), nullptr);
    EXPECT_TRUE(g->CellPicture(c, r)->IsVisible());
    // Neither count can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(WidgetsAt(g, 1011, 0, 0) + WidgetsAt(g, 2, 11, 11), 0) << "label and indicator gone";
    EXPECT_EQ(CheckScreenPictures(g), "");
}

TEST(GameScreen, MuteTwiceShowsAndRemovesTheIndicatorAndLeavingUnmutes)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    s.Tap(kMuteButton);
    EXPECT_TRUE(g->IsMuted());
    EXPECT_EQ(WidgetsAt(g, 2, 11, 11), 1);
    s.Tap(kMuteButton);
    EXPECT_FALSE(g->IsMuted());
    EXPECT_EQ(WidgetsAt(g, 2, 11, 11), 0);

    // This third tap leaves the game muted on purpose, so that the exit happens with the sound
    // off.
    s.Tap(kMuteButton);
    ASSERT_TRUE(g->IsMuted());
    s.Tap(kExitButton);
    ASSERT_EQ(s.ScreenId(), SCREEN_MENU);
    EXPECT_FALSE(g->IsMuted()) << "the output is resumed when the screen is left";
    ASSERT_TRUE(s.EnterGame());
    EXPECT_FALSE(g->IsMuted());
    s.Tap(kMuteButton);
    EXPECT_TRUE(g->IsMuted());
    // Exactly one: an indicator left over from the earlier visit would make it two.
    EXPECT_EQ(WidgetsAt(g, 2, 11, 11), 1);
}

TEST(GameScreen, TheBonusPictureIsWholeWhenItsConstructionReturnsThenShrinksAndHides)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    // The clock is read on both sides of the call, because the fade runs inside ShowBonusPopup and
    // not in the frames run later.
    DWORD start = s.h.Elapsed();
    ShowBonusPopup(g);
    EXPECT_GE(s.h.Elapsed() - start, 700u) << "the pop-up blocks while it fades in";
    CWidget* picture = nullptr;
    const CGrowArray<CWidget*>& list = g->GetDrawList();
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->GetDepth() == 1000)
            picture = list[i];
    ASSERT_NE(picture, nullptr);
    RECT b = picture->GetBounds();
    EXPECT_EQ(b.right - b.left, 215);
    EXPECT_EQ(b.bottom - b.top, 125);
    EXPECT_EQ(picture->opacity, 110);
    // The halving drops the remainder: with a width of 215, a left edge of 9 gives (9 + 224) / 2 =
    // 116.
    EXPECT_EQ((b.left + b.right) / 2, 116);

    // No frame has been run since the call returned, so the picture still has its full scale.
    EXPECT_EQ(picture->scale, 100);
    s.h.RunFrames(1);
    EXPECT_LT(picture->scale, 100) << "shrinking starts with the next frame";
    s.h.RunFor(1000);
    EXPECT_FALSE(picture->IsVisible());
    EXPECT_EQ(picture->GetScreen(), g) << "hidden, still attached";
}

TEST(GameScreen, GameOverShowsItsLabelStopsAndHandsTheScoreOn)
{
    for (bool fullTable : {false, true})
    {
        GameSession s;
        ASSERT_TRUE(s.Start());
        if (fullTable)
        {
            // Eleven scores from 100000 to 100010, far above what the short game below is expected
            // to reach, so the game should end at the high scores and not at the name entry.
            for (int i = 0; i < 11; ++i)
                ASSERT_TRUE(SaveHighScoreRecord(100000 + i, 0, u"BEST"));
        }
        ASSERT_TRUE(s.EnterGame());
        CGameScreen* g = s.Game();
        int score = -1;
        DWORD before = 0;
        // The limit of 400 moves keeps a game that does not end from looping forever; the check
        // after the loop then fails.
        for (int i = 0; i < 400 && s.ScreenId() == SCREEN_GAME; ++i)
        {
            BotMove m;
            ASSERT_TRUE(QuietMove(&m) || !BotLegalMoves().empty());
            // A failed QuietMove leaves m unset, so the first legal move stands in; the assertion
            // above has made sure that there is one.
            if (!QuietMove(&m))
                m = BotLegalMoves()[0];
            // Score and time are read before each move, so after the loop they belong to the move
            // that ended the game. The later comparison therefore relies on that move adding no
            // points.
            score = g->Score();
            before = s.h.Elapsed();
            s.Move(m);
            if (s.ScreenId() == SCREEN_GAME)
            {
                ASSERT_EQ(CheckScreenPictures(g), "") << "move " << i;
            }
        }
        ASSERT_NE(s.ScreenId(), SCREEN_GAME);
        EXPECT_EQ(s.ScreenId(), fullTable ? SCREEN_HIGHSCORES : SCREEN_NAME_ENTRY);
        EXPECT_EQ(s.Entry().score, (DWORD)score) << "the final score goes with the switch";
        // 200 ms, "Game Over!" for 200 ms and 1 s more, after the move.
        EXPECT_GE(s.h.Elapsed() - before, 1400u);
        // The three waits make 200 + 200 + 1000 = 1400 ms, which leaves up to 4600 ms for the move
        // itself and the switch.
        EXPECT_LT(s.h.Elapsed() - before, 6000u);
        EXPECT_EQ(CheckLeftScreen(g), "");
        // The finished state outlives the switch to the next screen, and a finished game gives no
        // more seeds.
        EXPECT_TRUE(g->IsGameOver());
        EXPECT_FALSE(g->SpawnSeeds());
    }
}

