// CGameScreen: the screen with id 10, the playing field, the score display,
// the mission bar, the bricks and the exit, pause and mute buttons.
//
// It is created once at start-up and registered with the screen registry.
// Every entry starts a new game. The rules run in CGameRules; this class
// shows them with widgets, tweens and sounds.
#pragma once

#include "app/Screen.h"
#include "game/GameRules.h"
#include "game/Replay.h"
#include "support/WideString.h"
#include "platform/wintypes.h"

class CWidget;
class CImageWidget;
class CLabel;
class CNumberLabel;
class CGapiSurface;
class CSample;
class CModule;
class CAnimatedSprite;
class CCanvasWidget;
class CShakeTween;

// The keyboard's cell cursor: four corner brackets around one cell, each a
// line dark, light, light, dark, so that it stands out on every planet colour
// and on the empty field.
const DWORD CURSOR_DARK = 0x000000;
const DWORD CURSOR_LIGHT = 0xFFFFFF;
const int CURSOR_DEPTH = 25;   // over planets, rings and rockets
const int CURSOR_SIZE = 32;    // a cell and three pixels round it
const int CURSOR_LINE = 4;     // the brackets' width: three pixels outside the cell, one inside
const int CURSOR_ARM = 10;     // each arm's length from the corner

// The question "Give up this game?" over the field.
const int GIVE_UP_LEFT = 28, GIVE_UP_TOP = 104, GIVE_UP_RIGHT = 204, GIVE_UP_BOTTOM = 184;
const DWORD GIVE_UP_FILL = 0x0B1232;   // the field's own night blue
const DWORD GIVE_UP_OUTLINE = 0xFAFAFA;
const int GIVE_UP_OPACITY = 230;

// The shake of a move that cannot be made.
const int NO_PATH_SHAKE_MS = 240;
const int NO_PATH_SHAKE_PIXELS = 2;
const int NO_PATH_SHAKE_SWINGS = 3;

class CInterruptedGameSource;

// Where the first screen learns whether the last run left a game to go on:
// the game kept beside the settings (FindInterruptedGame).
CInterruptedGameSource* InterruptedGameSource();

class CGameScreen : public CScreen, public CGameRules
{
public:
    // Screen id 10, display mode 1, 30 frames per second, preloaded, not
    // temporary.
    CGameScreen();
    ~CGameScreen() override;

    int OnCreateResources(CGapiDisplay* display, CGapiSurface* backBuffer) override;
    void OnReleaseResources() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    // Arrows move the cell cursor (auto-repeat too); Space and Enter tap its
    // cell, 1 to 5 the bricks, P the pause, M the mute, and Escape asks
    // whether to give up. A pad: A and B as Space and Escape, Back as M, the
    // bricks left to right on LB, X, Y, RB and the right trigger; Start holds
    // a pause on the screen (and ends it), as does a pad pulled out. Any key
    // ends a pause held. The pointer hides the cursor.
    void OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList) override;
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;
    DWORD PadKey(DWORD padKey) override;
    // The cursor is not the game: arrows pressed while a move plays out are
    // kept and move it, in order, once the move is done. Picks and buttons
    // keep the taps' rule and go.
    bool KeepsThroughNestedFrames(const InputEvent& event) override;
    void OnPadRemoved() override;
    // Whether a pause is held on the screen until the player comes back.
    bool IsPauseHeld() const { return m_pauseHeld; }

    bool QualifiesForHighScores(int score) override;
    void OnLineBurst() override;
    void LoadSounds() override;
    void ShowPauseLabel() override;

    // ---- for tests and tools ----
    // The seed or planet picture of a cell, or null.
    CImageWidget* CellPicture(int column, int row) const { return m_cellPictures[column][row]; }
    // The resting rocket of a cell, or null.
    CAnimatedSprite* RocketSprite(int column, int row) const { return m_rocketSprites[column][row]; }
    CAnimatedSprite* SelectionEffect() const { return m_selectionEffect; }
    // Whether the shake of a move that could not be made is running.
    bool IsShaking() const;
    // Whether the question "Give up this game?" is shown.
    bool IsAskingGiveUp() const { return m_giveUpPanel != nullptr; }
    CNumberLabel* ScoreLabel() const { return m_scoreLabel; }
    CNumberLabel* HiScoreLabel() const { return m_hiScoreLabel; }
    int LabelCount() const { return m_labels.Count(); }
    int LooseSpriteCount() const { return m_looseSprites.Count(); }
    // The cell cursor: its cell, and whether it is shown (after a key, until
    // the pointer is used).
    int CursorColumn() const { return m_cursorColumn; }
    int CursorRow() const { return m_cursorRow; }
    bool CursorShown() const;

    // ---- watching a replay (ReplayWatch.h) ----
    // The screen plays a replay back when one was set for it before it was
    // entered: the opening and each action at its pace, with the game's
    // pictures and sounds, under a caption with the player and the score.
    // Space pauses and goes on, Right steps one move while paused, 1, 2, 4
    // and 8, + and - set the speed, Escape goes back.
    bool IsWatching() const { return m_watching; }
    int WatchSpeed() const { return m_watchSpeed; }
    bool IsWatchPaused() const { return m_watchPaused; }
    // Actions played so far.
    size_t WatchPosition() const { return m_watchNext; }
    // The caption's second line: "Replay x2", "Paused", "The end".
    CWideString WatchStatus() const;
    // The pause before each action, at the speed of 1.
    static const int WATCH_GAP = 600;

protected:
    void CreateLayout();
    // The daily challenge's caption in place of the title.
    void ShowChallengeCaption();

    void ShowCellPicture(int column, int row) override;
    void RemoveCellPicture(int column, int row) override;
    void MoveCellPicture(int fromColumn, int fromRow, int toColumn, int toRow) override;
    void SetCellPictureVisible(int column, int row, bool visible) override;
    void ShowRestingRocket(int column, int row) override;
    void RemoveRestingRocket(int column, int row) override;
    void ShowArrivingRocket(int column, int row) override;
    void ShowSelectionRing(int column, int row, int colour) override;
    void ShowSelectedRocket(int column, int row) override;
    void RemoveSelectionEffect() override;
    void ShowNoPath(int column, int row) override;
    void PlaceTravellingObject(int column, int row, bool rocket, int direction) override;
    void ShowTrailGhost(int x, int y, const RECT& frame, int picture, int duration) override;
    void ShowExplosion(int x, int y, int duration) override;
    void LaunchRocketSprite(int x, int y, int direction) override;
    void ShowBonusPicture() override;
    void ShowMissionItem(int index, int colour) override;
    void RemoveMissionItem(int index) override;
    void ShowBrick(int slot, int colour) override;
    void RemoveBricks() override;
    void ShowScores(int score, int hiScore) override;
    void SlideInPanels() override;
    void RevealScoreValues() override;
    void ShowPauseIndicator() override;
    void PauseAnimations() override;
    void ResumeAnimations() override;
    void RemovePauseDisplay() override;
    void ShowGameOverLabel() override;
    void ReleaseGameOverLabel() override;
    void StartGameMusic() override;
    void StopGameMusic() override;
    void LeaveAfterGameOver(bool toNameEntry) override;
    void PlaySample(int id, bool loop) override;
    void StopSample(int id) override;
    bool RunFrames(int ms, bool interruptible, bool callUpdate, bool advanceTweens) override;
    DWORD CurrentTicks() override;
    DWORD TodaysDay() override;
    void OnTurnCompleted() override;
    void OnGameFinished() override;
    void GameOver() override;

    // Watching: the next action, if it is due and nothing runs.
    void PlayWatchAction();
    // One whole move (a pick and its put) or a brick.
    void StepWatch();
    void SetWatchSpeed(int speed);
    void SetWatchPaused(bool paused);
    void ShowWatchCaption();
    void UpdateWatchStatus();
    void LeaveWatch();
    // A key of the replay watched (its own key table).
    void OnWatchAction(int action, DWORD virtualKey);
    // A duration of the game's animations at the watching speed.
    int Paced(int ms) const;

    // Creates a label with a font of the picture cache, places and attaches it.
    CLabel* MakeLabel(const char16_t* text, int fontId, int x, int y, int hAlign, int vAlign, int depth,
                      int letterSpacing);
    void ToggleMute();
    // Escape asks before the game is given up: Enter or a tap on "Yes"
    // gives it up as the exit button does, Escape or "No" plays on.
    void AskGiveUp();
    void CloseGiveUpQuestion();
    // The exit button's work: the game is lost, the menu follows.
    void GiveUp();
    // Ends the no-path shake at once, its widgets back in place: before
    // anything moves, hides or removes them.
    void StopShake();
    void ShowCursorAt(int column, int row);
    void DetachWidget(CWidget*& widget);
    void ForgetPictures();
    void DeleteSprites();

    // Pictures of the field.
    CImageWidget* m_cellPictures[FIELD_COLUMNS][FIELD_ROWS] = {};
    CAnimatedSprite* m_rocketSprites[FIELD_COLUMNS][FIELD_ROWS] = {};
    CAnimatedSprite* m_selectionEffect = nullptr;
    CShakeTween* m_shake = nullptr;   // one reference of the screen's own
    // Explosions and launched rockets: sprites no table holds.
    CGrowArray<CAnimatedSprite*> m_looseSprites;
    CWidget* m_background = nullptr;
    CWidget* m_exitButton = nullptr;
    CWidget* m_pauseButton = nullptr;
    CWidget* m_muteButton = nullptr;
    CCanvasWidget* m_cursor = nullptr;
    // A pause held on the screen (a pad's Start, or its pad pulled out): the
    // window stays, and the next key, pad button or tap ends it.
    bool m_pauseHeld = false;
    void HoldPause();
    void EndHeldPause();
    int m_cursorColumn = 0;
    int m_cursorRow = 0;
    CWidget* m_brickPictures[MAX_BRICKS] = {};
    CWidget* m_missionItems[MISSION_LENGTH] = {};
    CWidget* m_pauseIndicator = nullptr;
    CWidget* m_muteIndicator = nullptr;
    CLabel* m_pauseLabel = nullptr;
    CLabel* m_gameOverLabel = nullptr;
    CWidget* m_giveUpPanel = nullptr;          // while the question is shown
    CGrowArray<CWidget*> m_giveUpWidgets;      // everything of it, to detach
    CNumberLabel* m_scoreLabel = nullptr;
    CNumberLabel* m_hiScoreLabel = nullptr;
    CWidget* m_scorePanel = nullptr;
    CWidget* m_missionPanel = nullptr;
    CGrowArray<CLabel*> m_labels;

    // Pictures the rules use, from the picture cache.
    CGapiSurface* m_seedSurfaces[PLANET_COLOURS] = {};
    CGapiSurface* m_planetSurfaces[PLANET_COLOURS] = {};
    CGapiSurface* m_ringSurfaces[PLANET_COLOURS] = {};
    CGapiSurface* m_rocketSurface = nullptr;

    // Sounds.
    CModule* m_gameMusic = nullptr;
    CSample* m_samples[10] = {};
    int m_musicVolume = 64;

    // Watching.
    bool m_watching = false;
    CReplay m_watch;
    size_t m_watchNext = 0;
    int m_watchSpeed = 1;
    bool m_watchPaused = false;
    bool m_watchEnded = false;
    bool m_inWatchAction = false;
    DWORD m_watchDue = 0;
    int m_watchPauseOwed = 0;  // ms at the speed of 1 not yet waited
    int m_watchReturn = SCREEN_MENU;
    CLabel* m_watchStatus = nullptr;
    // An interrupted game was refused on entry: the first frame goes to the menu.
    bool m_leaveForMenu = false;

    // Ids released when the screen is first left.
    CGrowArray<int> m_imageIds;
    CGrowArray<int> m_fontIds;
};
