// CGameRules: the state and the rules of one game of Orbisk: seeding and
// growing, selecting and moving with the path search, lines, scoring,
// missions, bricks and rockets, pausing and the end of a game.
//
// Every step of the game is one of the virtual operations below, in the
// order the game screen has always had them. What the player sees and hears
// and the nested frames that pace the animations go through the protected
// presentation operations at the end; the game screen (CGameScreen) provides
// them with widgets, tweens and sounds, and a test can provide them without
// any window.
#pragma once

#include "game/GameState.h"
#include "game/PlanetField.h"
#include "platform/wintypes.h"

#include <vector>

struct CReplay;

// Sample ids of the game's sound cues.
const int SAMPLE_EXPLOSION = 199;
const int SAMPLE_PANEL_SLIDE = 200;
const int SAMPLE_ROCKET_ARRIVES = 201;
const int SAMPLE_MISSION_MATCH = 204;
const int SAMPLE_TRAVEL = 209;
const int SAMPLE_MISSION_SHOWN = 212;
const int SAMPLE_ROCKET = 213;
const int SAMPLE_SELECT_EVEN = 214;
const int SAMPLE_SELECT_ODD = 215;
const int SAMPLE_NO_PATH = 205;   // a move with no way to its cell

// Trail pictures (GIF ids).
const int TRAIL_PLANET = 193;
const int TRAIL_ROCKET = 216;

// Widget ids of the game screen.
const int ID_MUTE_BUTTON = 1001;
const int ID_PAUSE_BUTTON = 1002;
const int ID_EXIT_BUTTON = 1004;
// The question "Give up this game?" over the field: its panel (which takes
// the taps meant for the field) and its two answers.
const int ID_GIVE_UP_PANEL = 2000;
const int ID_GIVE_UP_YES = 2001;
const int ID_GIVE_UP_NO = 2002;
const int ID_FIELD_AREA = 11111;
const int ID_BRICK_UNIT = 111;  // brick of colour c: (c + 1) * 111

const int MAX_PATH_NODES = 100;
const int DISTANCE_UNREACHED = 1000;
const int DISTANCE_DESTINATION = 200;

// Screen geometry of the field.
inline int CellCentreX(int column) { return 25 + 26 * column; }
inline int CellCentreY(int row) { return 53 + 26 * row; }
inline int RocketCentreY(int row) { return 56 + 26 * row; }

struct PathNode
{
    int column;
    int row;
};

class CGameRules
{
public:
    CGameRules();

    CGameRules(const CGameRules&) = delete;
    CGameRules& operator=(const CGameRules&) = delete;

    // ---- the game's operations, in their fixed order ----

    // Starts a game: resets the state, plays the opening and seeds the
    // first planets and seeds.
    virtual void NewGame();
    // Shows the first count items of the mission bar one by one.
    virtual void ShowMissionBar(int count);
    // Draws five new mission colours and shows the bar.
    virtual void NewMission();
    // Draws below range until the value differs from the draws stored at
    // positions 0 .. index - 1 of the current batch; stores and returns it.
    virtual int PickRandomCell(int index, int range);
    // A brick colour that no held brick has.
    virtual int PickBrickColour();
    // Places one batch of seeds; false (and nothing placed) once the game is over.
    virtual bool SpawnSeeds();
    // Rebuilds the path from the distance map (node 0 the destination).
    virtual void BuildPath();
    // Adds points to the score; the hi-score follows it upward.
    virtual void AddScore(int points);
    // Shows the travelling object (and its selection effect) at a cell.
    virtual void MoveSelectionTo(int column, int row);
    // A tap on the field at screen point (x, y).
    virtual void OnFieldTapped(int x, int y);
    // Removes the selection effect; with clear also forgets the selection.
    virtual void Deselect(int column, int row, bool clear);
    // Selects the planet or rocket of a cell; empty cells and seeds are ignored.
    virtual void Select(int column, int row);
    // Depth-first search from (column, row) with the given distance for its
    // neighbours; true when the destination was reached.
    virtual bool SearchPath(int column, int row, int distance);
    // Every seed grows into a planet of its colour.
    virtual void GrowSeeds();
    // Finds, destroys and scores lines; true when a line was destroyed.
    virtual bool CheckForLine();
    // Ghost pictures behind a travelling object, from (x1, y1) back towards (x0, y0).
    virtual void DrawTrail(int x0, int y0, int x1, int y1, int step, const RECT& frame, int picture, int duration);
    // A reward rocket flies into a random empty cell.
    virtual void AwardRocket();
    // A bonus brick of a new colour, unless five are held.
    virtual void AwardBrick();
    // The end-of-turn check: a full field ends the game, a cleared one refills.
    virtual void CheckFieldState();
    // Whether a final score earns a place in the high-score table.
    virtual bool QualifiesForHighScores(int score) = 0;
    // Whether a cell holds a grown planet of the colour (seeds do not count).
    virtual bool HasPlanetOfColour(int colour);
    // Direction of the next step of the travelling object: 0 up, 1 right,
    // 2 down, 3 left; -1 at the destination.
    virtual int GetNextDirection();
    // Each displaced seed comes back as a planet on a random empty cell.
    virtual void PlaceDisplacedSeeds();
    // Empties the list of displaced seeds.
    virtual void ClearDisplacedSeeds();
    // Takes the game's sounds from the sound cache.
    virtual void LoadSounds() = 0;
    // The smallest of four values.
    virtual int MinOfFour(int a, int b, int c, int d);
    // Destroys the marked cells and takes the mission step.
    virtual void RemoveMarked();
    // Launches every marked rocket; true when one was launched.
    virtual bool LaunchRockets();
    // Removes every picture of the field and resets the model.
    virtual void ClearField();
    // Shows the "Pause..." label.
    virtual void ShowPauseLabel() = 0;
    // Ends the game and leaves the screen.
    virtual void GameOver();
    // The opening: panels slide in, a mission is drawn and shown.
    virtual void PlayIntro();

    // After the game's operations, so that their order stays as it is.
    virtual ~CGameRules();

    // ---- entry points of the game screen ----

    // Forgets the score of a previous game; the hi-score display starts
    // from hiScore (the best stored record).
    void ResetScore(int hiScore);
    // The mode of the games that follow: 0 ordinary, else the challenge day
    // (game/DailyChallenge.h), whose seed NewGame then takes.
    void SetChallengeDay(DWORD challengeDay) { m_state.mode = challengeDay; }
    // The generator's state at the next opening of an ordinary game, in
    // place of the tick count (a replay plays its game again); 0: none.
    // Taken by that opening.
    void SetOpeningSeed(DWORD seed) { m_openingSeed = seed; }
    // Pauses or resumes the game (the pause button; the end of the frame).
    void TogglePause();
    // A press on a brick with the widget id (colour + 1) * 111: destroys
    // every planet of that colour at the cost of all bricks held.
    void UseBrick(int id);

    // ---- the game's state ----

    // Everything the next turn reads; between two turns, a game that can go on.
    const CGameState& State() const { return m_state; }
    // A copy of the state, taken between two turns.
    void CaptureGame(CGameState* saved) const { *saved = m_state; }
    // Goes on with a state taken by CaptureGame instead of starting a new
    // one: its field, bricks and scores are shown at once, the game music
    // starts, the panels slide in and the mission bar shows what is left of
    // the mission. The generator goes on from the state it had. A state that
    // cannot occur between two turns (CheckGameState, on the day TodaysDay
    // gives) is refused: one line on standard error says why, nothing
    // changes, and the result is false.
    bool ResumeGame(const CGameState& saved);

    // ---- the game's own replay ----

    // The opening and every action of the game so far (Replay.h), with the
    // score it has now; false for a game that went on from an interrupted
    // one, whose opening is not known.
    bool GetReplay(CReplay* replay) const;
    // The actions recorded so far.
    size_t ReplayLength() const { return m_replayActions.size(); }
    // A resumed game takes back its replay so far (which must lead to its
    // state: ReplayLeadsTo in game/ReplayRun.h).
    void AdoptReplay(const CReplay& replay);

    // ---- state, for the screen and for tests ----
    bool IsGameOver() const { return m_gameOver; }
    bool IsPaused() const { return m_paused; }
    bool IsMuted() const { return m_muted; }
    void SetMuted(bool muted) { m_muted = muted; }
    int Score() const { return m_state.score; }
    int MovesPlayed() const { return m_state.movesPlayed; }
    int HiScore() const { return m_state.hiScore; }
    int SeedsPerTurn() const { return m_state.seedsPerTurn; }
    int MovesSinceMission() const { return m_state.movesSinceMission; }
    int MissionPosition() const { return m_state.missionPosition; }
    int MissionColour(int index) const { return m_state.missionColours[index]; }
    bool HasMissionItem(int index) const { return m_missionItemShown[index]; }
    int Multiplier() const { return m_state.multiplier; }
    int BricksHeld() const { return m_state.bricksHeld; }
    int BrickColour(int slot) const { return m_state.brickColours[slot]; }
    int RocketBonus() const { return m_state.rocketBonus; }
    const std::vector<int>& DisplacedSeeds() const { return m_state.displacedSeeds; }
    // The value of a cell of the field (game/PlanetField.h).
    int Cell(int column, int row) const { return m_state.cells[column][row]; }
    bool IsSelected() const { return m_selected; }
    int SelectedColumn() const { return m_selectedColumn; }
    int SelectedRow() const { return m_selectedRow; }
    bool HasSelectionEffect() const { return m_hasSelectionEffect; }
    int PathLength() const { return m_pathLength; }
    const PathNode& PathAt(int index) const { return m_path[index]; }
    int Distance(int column, int row) const { return m_distance[column][row]; }
    CPlanetField* Field() const { return m_field; }
    // The mode of the game: 0 ordinary, else its challenge day.
    DWORD ChallengeDay() const { return m_state.mode; }

    // Replaces the field model (the screen makes a new one on every entry);
    // it works on the state's cells, which it empties.
    void SetField(CPlanetField* field);

protected:
    // ---- presentation: pictures, sounds and nested frames ----

    // Creates the seed (value 10 .. 14) or planet (0 .. 4) picture of a cell
    // from its current value.
    virtual void ShowCellPicture(int column, int row) = 0;
    // Detaches the seed or planet picture of a cell, if it has one.
    virtual void RemoveCellPicture(int column, int row) = 0;
    // The seed or planet picture of one cell now belongs to another.
    virtual void MoveCellPicture(int fromColumn, int fromRow, int toColumn, int toRow) = 0;
    // Shows or hides the picture of a non-empty cell.
    virtual void SetCellPictureVisible(int column, int row, bool visible) = 0;
    // A resting rocket in the rocket table of a cell.
    virtual void ShowRestingRocket(int column, int row) = 0;
    // Takes the resting rocket out of the rocket table of a cell, if any.
    virtual void RemoveRestingRocket(int column, int row) = 0;
    // A reward rocket flies up into the rocket table of a cell.
    virtual void ShowArrivingRocket(int column, int row) = 0;
    // The selection effect: a ring round a planet, or the rocket itself.
    virtual void ShowSelectionRing(int column, int row, int colour) = 0;
    virtual void ShowSelectedRocket(int column, int row) = 0;
    virtual void RemoveSelectionEffect() = 0;
    // The selected object cannot reach the cell the player chose: a brief
    // cue on it, which leaves it selected.
    virtual void ShowNoPath(int column, int row) { (void)column; (void)row; }
    // The travelling object at a cell; a rocket faces direction 0 .. 3.
    virtual void PlaceTravellingObject(int column, int row, bool rocket, int direction) = 0;
    virtual void ShowTrailGhost(int x, int y, const RECT& frame, int picture, int duration) = 0;
    virtual void ShowExplosion(int x, int y, int duration) = 0;
    // A launched rocket flies off the screen in direction 0 .. 3.
    virtual void LaunchRocketSprite(int x, int y, int direction) = 0;
    // The bonus picture (the number 1000) pops up and flies to the score.
    virtual void ShowBonusPicture() = 0;
    virtual void ShowMissionItem(int index, int colour) = 0;
    virtual void RemoveMissionItem(int index) = 0;
    virtual void ShowBrick(int slot, int colour) = 0;
    // Detaches every brick picture.
    virtual void RemoveBricks() = 0;
    virtual void ShowScores(int score, int hiScore) = 0;
    // The opening's two panels start sliding in.
    virtual void SlideInPanels() = 0;
    virtual void RevealScoreValues() = 0;
    // The pause indicator and the paused animations.
    virtual void ShowPauseIndicator() = 0;
    virtual void PauseAnimations() = 0;
    virtual void ResumeAnimations() = 0;
    // Detaches the "Pause..." label and the pause indicator.
    virtual void RemovePauseDisplay() = 0;
    virtual void ShowGameOverLabel() = 0;
    // The "Game Over!" label stays on the screen but is no longer the game's.
    virtual void ReleaseGameOverLabel() = 0;
    virtual void StartGameMusic() = 0;
    virtual void StopGameMusic() = 0;
    // Leaves the game screen after a game: to name entry or the table, which
    // take the final score (Score) and the mode (ChallengeDay) with them.
    virtual void LeaveAfterGameOver(bool toNameEntry) = 0;
    // A sample cue (played only while sound effects are on).
    virtual void PlaySample(int id, bool loop) = 0;
    virtual void StopSample(int id) = 0;
    // Nested frames for ms milliseconds; false when a tap ended them early.
    virtual bool RunFrames(int ms, bool interruptible, bool callUpdate, bool advanceTweens) = 0;
    // The millisecond tick count.
    virtual DWORD CurrentTicks() = 0;
    // The challenge day of the local date (game/DailyChallenge.h), by which
    // a resumed challenge game's day is judged; 0 when it is not known.
    virtual DWORD TodaysDay() { return 0; }
    // A move or a brick is about to change the game.
    virtual void OnTurnStarting() {}
    // A game's opening, a turn or a brick has ended: the field waits for the
    // next tap.
    virtual void OnTurnCompleted() {}
    // The game is over: nothing of it may go on at the next start.
    virtual void OnGameFinished() {}
    // A line bursts (once for all its cells, as the first explodes).
    virtual void OnLineBurst() {}

    // The move of the selected object to (column, row), then the turn.
    void MoveSelectedTo(int column, int row);
    // The part of a move that follows the object's arrival.
    void PlayTurn();

    // The field works on this game's cells, and they are the grid in play.
    void PlayOnOwnGrid();
    // Every rule's state as a game starts, and no picture on the field.
    void ResetGame();

    int DrawBelow(int n);
    // A draw that changes nothing of the game but what is seen or heard.
    int CosmeticDraw();
    void SetCellValue(int column, int row, int value) { m_state.cells[column][row] = value; }
    int CountEmptyCells() const;
    // A random empty cell number drawn below 64, or -1 when none is empty.
    int DrawEmptyCell();

    CPlanetField* m_field = nullptr;

    // The game.
    CGameState m_state;

    // What lasts only within a turn, or belongs to the screen.
    bool m_gameOver = false;
    bool m_paused = false;
    bool m_muted = false;
    // Between two turns, the items from the mission position on are shown.
    bool m_missionItemShown[MISSION_LENGTH] = {};
    // The generator of a challenge game's cosmetic draws: it starts every
    // turn from the game's generator, and only moves and bricks move that.
    DWORD m_cosmeticRandom = 1;

    // The replay: the opening's generator state and the actions since.
    DWORD m_openingSeed = 0;
    DWORD m_replaySeed = 1;
    bool m_replayWhole = false;
    std::vector<BYTE> m_replayActions;
    void Record(BYTE action);

    // Selection and move.
    bool m_selected = false;
    int m_selectedColumn = -1;
    int m_selectedRow = -1;
    bool m_hasSelectionEffect = false;
    int m_sourceColumn = -1;
    int m_sourceRow = -1;
    int m_destColumn = -1;
    int m_destRow = -1;
    int m_distance[FIELD_COLUMNS][FIELD_ROWS] = {};
    PathNode m_path[MAX_PATH_NODES] = {};
    int m_pathLength = -1;
    int m_pathIndex = -1;
};
