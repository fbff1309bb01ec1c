/*
 * Plays replays through the game rules with all display, sound and waiting stubbed out. RunReplay
 * opens a CSilentGame from the replay's mode and seed, feeds it the actions one by one and reports
 * the outcome; ReplayLeadsTo does the same but compares the state reached. An action counts as
 * legal when the game's own recording grows by exactly one. Fields share static storage, so a
 * CKeptGame must be made before the silent game and outlive it. CheckSharedReplay tests the day
 * and the seed first and plays the replay last.
 */
#include "game/ReplayRun.h"

#include "game/DailyChallenge.h"
#include "game/GameRules.h"
#include "game/GameState.h"
#include "game/Random.h"

namespace
{
// The rules with nothing to show and nothing to wait for.
class CSilentGame : public CGameRules
{
public:
    // Making a CPlanetField empties the shared grid and puts it in play, so this must not run
    // before a CKeptGame has copied the cells.
    CSilentGame() { SetField(new CPlanetField(4)); }

    bool QualifiesForHighScores(int) override { return false; }
    void LoadSounds() override {}
    void ShowPauseLabel() override {}
    // The end of the game is only a flag here: no caption, no final score
    // handed on, no screen left.
    void GameOver() override { m_gameOver = true; }
    // Only the first bricksHeld slots are looked at: unused slots hold 0, which is also a colour.
    bool Holds(int colour) const
    {
        for (int i = 0; i < m_state.bricksHeld; ++i)
            if (m_state.brickColours[i] == colour)
                return true;
        return false;
    }

protected:
    void ShowCellPicture(int, int) override {}
    void RemoveCellPicture(int, int) override {}
    void MoveCellPicture(int, int, int, int) override {}
    void SetCellPictureVisible(int, int, bool) override {}
    void ShowRestingRocket(int, int) override {}
    void RemoveRestingRocket(int, int) override {}
    void ShowArrivingRocket(int, int) override {}
    void ShowSelectionRing(int, int, int) override {}
    void ShowSelectedRocket(int, int) override {}
    void RemoveSelectionEffect() override {}
    void PlaceTravellingObject(int, int, bool, int) override {}
    void ShowTrailGhost(int, int, const RECT&, int, int) override {}
    void ShowExplosion(int, int, int) override {}
    void LaunchRocketSprite(int, int, int) override {}
    void ShowBonusPicture() override {}
    void ShowMissionItem(int, int) override {}
    void RemoveMissionItem(int) override {}
    void ShowBrick(int, int) override {}
    void RemoveBricks() override {}
    void ShowScores(int, int) override {}
    void SlideInPanels() override {}
    void RevealScoreValues() override {}
    void ShowPauseIndicator() override {}
    void PauseAnimations() override {}
    void ResumeAnimations() override {}
    void RemovePauseDisplay() override {}
    void ShowGameOverLabel() override {}
    void ReleaseGameOverLabel() override {}
    void StartGameMusic() override {}
    void StopGameMusic() override {}
    void LeaveAfterGameOver(bool) override {}
    void PlaySample(int, bool) override {}
    void StopSample(int) override {}
    bool RunFrames(int, bool, bool, bool) override { return true; }
    // A fixed time, so that nothing the rules derive from this call differs from one run to the
    // next.
    DWORD CurrentTicks() override { return 1; }
};

// The grid in play and the marks, kept aside while a replay runs: the game
// on the screen, if any, goes on as it was.
struct CKeptGame
{
    int (*inPlay)[FIELD_ROWS];
    int shared[FIELD_COLUMNS][FIELD_ROWS];
    CKeptGame() : inPlay(CPlanetField::GridInPlay())
    {
        // The cells are copied as well as the pointer, because the grid in play may be the shared
        // one, which the silent game's field empties.
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                shared[c][r] = CPlanetField::Cell(c, r);
    }
    ~CKeptGame()
    {
        // The pointer goes back first: SetCell writes through the grid in play, so in the other
        // order the cells would land in whichever grid was in play then.
        CPlanetField::PutGridInPlay(inPlay);
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                CPlanetField::SetCell(c, r, shared[c][r]);
    }
};
}  // namespace

ReplayOutcome RunReplay(const CReplay& replay, const std::function<void(size_t)>& afterAction)
{
    ReplayOutcome out;
    // Declared outside the block of the game, so the game and its field are gone before the grid
    // is put back.
    CKeptGame kept;
    {
        CSilentGame game;
        game.ResetScore(0);
        game.SetChallengeDay(replay.mode);
        game.SetOpeningSeed(replay.seed);
        game.NewGame();
        CReplay opening;
        game.GetReplay(&opening);
        // The seed is read back from the game's own recording of its opening. If the game did not
        // open with the one the replay names, no action is played and the results keep their
        // defaults.
        if (opening.seed != replay.seed)
        {
            out.reason = replay.mode ? "not the game of its day" : "an opening no game has";
            return out;
        }
        for (size_t i = 0; i < replay.actions.size(); ++i)
        {
            // Tested before the action is tried, so that an action after the end gets this reason
            // and not that of an illegal move.
            if (game.IsGameOver())
            {
                out.reason = "moves after the end of the game";
                break;
            }
            BYTE action = replay.actions[i];
            size_t before = game.ReplayLength();
            // The rules take a tap as a point on the screen, so the cell is turned into its
            // centre: action 19 is column 2, row 3.
            if (IsReplayTap(action))
                game.OnFieldTapped(CellCentreX(action / 8), CellCentreY(action % 8));
            else if (IsReplayBrick(action))
            {
                int colour = action - REPLAY_BRICK_BASE;
                // Action 66 is colour 2 and passes 3 * ID_BRICK_UNIT. If no such brick is held,
                // nothing is called, the recording does not grow and the action is refused below.
                if (game.Holds(colour))
                    game.UseBrick((colour + 1) * ID_BRICK_UNIT);
            }
            else if (action == REPLAY_PAUSE && game.IsSelected())
            {
                // Pauses and goes on at once. The pair must add one entry to the recording, as the
                // single pause action stands for both.
                game.TogglePause();
                game.TogglePause();
            }
            // An action that the game did not take as one of its own was
            // not a legal one there.
            if (game.ReplayLength() != before + 1)
            {
                out.reason = "action " + std::to_string(i + 1) + " is not a legal move";
                break;
            }
            out.played = i + 1;
            if (afterAction)
                afterAction(i);
        }
        // Filled in for a replay that stopped early as well, so the caller sees how far it came;
        // ok is set only if no reason was found.
        out.ended = game.IsGameOver();
        out.score = (DWORD)game.Score();
        out.moves = game.MovesPlayed();
        if (out.reason.empty())
        {
            if (!out.ended)
                out.reason = "the game does not end with its last move";
            else if (out.score != replay.score)
                out.reason = "the moves score " + std::to_string(out.score) + ", not the " +
                             std::to_string(replay.score) + " it claims";
            else
                out.ok = true;
        }
        // The marks are shared by all fields and a search does not clear them, so those of this
        // run are removed here.
        if (game.Field())
            game.Field()->ClearMarks();
    }
    return out;
}

bool ReplayLeadsTo(const CReplay& replay, const CGameState& state)
{
    // Locals are destroyed in reverse order, so declaring this before the game restores the grid
    // after the game has gone.
    CKeptGame kept;
    CSilentGame game;
    game.ResetScore(0);
    game.SetChallengeDay(replay.mode);
    game.SetOpeningSeed(replay.seed);
    game.NewGame();
    for (BYTE action : replay.actions)
    {
        size_t before = game.ReplayLength();
        if (game.IsGameOver())
            return false;
        if (IsReplayTap(action))
            game.OnFieldTapped(CellCentreX(action / 8), CellCentreY(action % 8));
        else if (IsReplayBrick(action))
        {
            if (game.Holds(action - REPLAY_BRICK_BASE))
                game.UseBrick((action - REPLAY_BRICK_BASE + 1) * ID_BRICK_UNIT);
        }
        else if (action == REPLAY_PAUSE && game.IsSelected())
        {
            game.TogglePause();
            game.TogglePause();
        }
        if (game.ReplayLength() != before + 1)
            return false;
    }
    // CGameState has no member for a picked-up object, so the comparison below could not tell that
    // the replay stops in the middle of a move.
    if (game.IsSelected())
        return false;
    CGameState reached = game.State();
    // The hi-score starts from the record table, which a replay does not hold, so it is made equal
    // before the comparison.
    reached.hiScore = state.hiScore;
    return reached == state;
}

bool CheckSharedReplay(const CReplay& replay, DWORD today, std::string* line)
{
    std::string why;
    if (!replay.mode)
        why = "not a daily challenge";
    else if (replay.mode % MINUTES_PER_DAY != 0 || (today && replay.mode > today + MINUTES_PER_DAY))
        why = "a day that has not come yet";
    else if (replay.seed != ChallengeSeed(replay.mode))
        why = "not the game of its day";
    // Played only when the cheap tests have passed, since this runs the whole game.
    if (why.empty())
    {
        ReplayOutcome outcome = RunReplay(replay);
        if (!outcome.ok)
            why = outcome.reason;
    }
    if (line)
        *line = why.empty() ? "checked: " + std::to_string(replay.score) + " points on the daily challenge"
                            : "refused: " + why;
    return why.empty();
}
