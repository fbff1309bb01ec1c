// A game whose presentation is a set of tables instead of widgets: it keeps
// count of the pictures each cell has, and records the sounds, pauses and
// effects the rules ask for. Any picture added where one already is, or
// removed where none is, is counted as a fault.
#pragma once

#include "game/GameRules.h"
#include "game/PlanetField.h"

#include <string>
#include <utility>
#include <vector>

struct SeedPlacement
{
    int column, row, value;
};

struct Placement
{
    int column, row;
    bool rocket;
    int direction;
};

struct Pause
{
    int ms;
    bool interruptible, callUpdate, advanceTweens;
};

class CTestGame : public CGameRules
{
public:
    CTestGame() { SetField(new CPlanetField(4)); }

    // ---- the presentation tables ----
    int cellPictures[FIELD_COLUMNS][FIELD_ROWS] = {};
    int rocketPictures[FIELD_COLUMNS][FIELD_ROWS] = {};
    bool hidden[FIELD_COLUMNS][FIELD_ROWS] = {};
    int selectionEffects = 0;
    int selectedRocketEffects = 0;
    int missionItems[MISSION_LENGTH] = {};
    std::vector<int> bricks;  // colours by slot
    int faults = 0;
    std::vector<std::string> faultLog;

    std::vector<SeedPlacement> placements;  // every seed or planet picture made, in order
    std::vector<Placement> travel;
    std::vector<std::pair<int, int>> ghosts;
    std::vector<std::pair<int, int>> explosions;  // (x, y)
    std::vector<int> explosionDurations;
    std::vector<std::pair<int, int>> launches;   // (x, y)
    std::vector<int> launchDirections;
    std::vector<std::pair<int, int>> arrivals;    // cells
    std::vector<std::pair<int, int>> noPaths;     // cells whose object could not go where it was sent
    std::vector<std::pair<int, bool>> samples;    // (id, loop)
    std::vector<int> stopped;
    std::vector<Pause> pauses;
    std::vector<std::string> events;
    int bonusPictures = 0;
    int shownScore = 0, shownHiScore = 0;
    bool pauseIndicator = false, pauseLabel = false, animationsPaused = false;
    bool gameOverLabel = false;
    bool musicPlaying = false;
    int leftTo = 0;  // 8 name entry, 4 table
    bool left = false;

    // ---- what the test decides ----
    DWORD ticks = 12345;
    DWORD today = 0;  // the local date's challenge day; 0 unknown
    bool qualifies = true;

    // What the screen forgets when it is left: every picture and record.
    void ForgetPresentation()
    {
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                cellPictures[c][r] = rocketPictures[c][r] = 0, hidden[c][r] = false;
        selectionEffects = selectedRocketEffects = 0;
        for (int& item : missionItems)
            item = 0;
        bricks.clear();
        faults = 0;
        faultLog.clear();
        placements.clear();
        travel.clear();
        ghosts.clear();
        explosions.clear();
        explosionDurations.clear();
        launches.clear();
        launchDirections.clear();
        arrivals.clear();
        samples.clear();
        stopped.clear();
        pauses.clear();
        events.clear();
        bonusPictures = 0;
        left = false;
    }

    // ---- the test's hands on the model ----
    using CGameRules::MoveSelectedTo;
    using CGameRules::PlayTurn;

    // Puts a value into a cell together with its picture.
    void Put(int c, int r, int value)
    {
        Clear(c, r);
        SetCellValue(c, r, value);
        if (value == CELL_ROCKET)
            ++rocketPictures[c][r];
        else if (value != CELL_EMPTY)
            ++cellPictures[c][r];
    }
    void Clear(int c, int r)
    {
        cellPictures[c][r] = 0;
        rocketPictures[c][r] = 0;
        SetCellValue(c, r, CELL_EMPTY);
    }
    void ClearAll()
    {
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                Clear(c, r);
    }
    void SetMission(std::initializer_list<int> colours, int position, int multiplier)
    {
        int i = 0;
        for (int colour : colours)
            m_state.missionColours[i++] = colour;
        m_state.missionPosition = position;
        m_state.multiplier = multiplier;
        for (int k = 0; k < MISSION_LENGTH; ++k)
        {
            missionItems[k] = k >= position ? 1 : 0;
            m_missionItemShown[k] = k >= position;
        }
    }
    void SetSeedsPerTurn(int n) { m_state.seedsPerTurn = n; }
    // The state itself, for what the helpers above do not set.
    CGameState& EditState() { return m_state; }
    void SetBricks(std::initializer_list<int> colours)
    {
        bricks.assign(colours);
        m_state.bricksHeld = 0;
        for (int colour : colours)
            m_state.brickColours[m_state.bricksHeld++] = colour;
    }
    void SetDistance(int c, int r, int d) { m_distance[c][r] = d; }
    void SetEnds(int sc, int sr, int dc, int dr)
    {
        m_sourceColumn = sc;
        m_sourceRow = sr;
        m_destColumn = dc;
        m_destRow = dr;
    }
    void SetPathIndex(int i) { m_pathIndex = i; }
    // The distance map as a move from (sc, sr) to (dc, dr) starts it.
    void PrepareSearch(int sc, int sr, int dc, int dr)
    {
        SetEnds(sc, sr, dc, dr);
        for (auto& column : m_distance)
            for (int& d : column)
                d = DISTANCE_UNREACHED;
        m_distance[sc][sr] = 0;
        m_distance[dc][dr] = DISTANCE_DESTINATION;
    }
    void Tap(int c, int r) { OnFieldTapped(CellCentreX(c), CellCentreY(r)); }

    int Count(bool (*pred)(int)) const
    {
        int n = 0;
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                if (pred(Cell(c, r)))
                    ++n;
        return n;
    }
    int SamplesPlayed(int id) const
    {
        int n = 0;
        for (auto& s : samples)
            if (s.first == id)
                ++n;
        return n;
    }
    int TotalPause() const
    {
        int ms = 0;
        for (auto& p : pauses)
            ms += p.ms;
        return ms;
    }

    // Every non-empty cell has exactly one picture and no other cell has any;
    // a selected rocket's picture is the selection effect. Returns a
    // description of the first cell that breaks it, or "".
    std::string CheckPictures() const
    {
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                int v = Cell(c, r);
                int pictures = cellPictures[c][r] + rocketPictures[c][r];
                bool selectedRocket = v == CELL_ROCKET && m_selected && c == m_selectedColumn &&
                                      r == m_selectedRow && HasSelectionEffect();
                if (selectedRocket)
                    pictures += selectedRocketEffects;
                int wanted = v == CELL_EMPTY ? 0 : 1;
                bool rightKind = v == CELL_ROCKET ? cellPictures[c][r] == 0 : rocketPictures[c][r] == 0;
                if (pictures != wanted || !rightKind)
                    return "cell " + std::to_string(c) + "," + std::to_string(r) + " value " + std::to_string(v) +
                           " has " + std::to_string(cellPictures[c][r]) + " planet/seed and " +
                           std::to_string(rocketPictures[c][r]) + " rocket pictures";
            }
        return "";
    }

    bool QualifiesForHighScores(int) override { return qualifies; }
    void LoadSounds() override {}
    void ShowPauseLabel() override { pauseLabel = true; }

protected:
    void Fault(const std::string& what)
    {
        ++faults;
        faultLog.push_back(what);
    }
    void Created(const char* what)
    {
        if (left)
            Fault(std::string(what) + " after the screen was left");
    }

    void ShowCellPicture(int c, int r) override
    {
        Created("cell picture");
        if (cellPictures[c][r] != 0 || rocketPictures[c][r] != 0)
            Fault("picture over a picture");
        ++cellPictures[c][r];
        placements.push_back({c, r, Cell(c, r)});
    }
    void RemoveCellPicture(int c, int r) override
    {
        if (cellPictures[c][r] == 0)
            Fault("removed a missing cell picture");
        else
            --cellPictures[c][r];
        hidden[c][r] = false;
    }
    void MoveCellPicture(int fc, int fr, int tc, int tr) override
    {
        if (cellPictures[fc][fr] != 1 || cellPictures[tc][tr] != 0)
            Fault("moved a picture badly");
        cellPictures[tc][tr] += cellPictures[fc][fr];
        cellPictures[fc][fr] = 0;
    }
    void SetCellPictureVisible(int c, int r, bool visible) override { hidden[c][r] = !visible; }
    void ShowRestingRocket(int c, int r) override
    {
        Created("resting rocket");
        if (rocketPictures[c][r] != 0)
            Fault("rocket over a rocket");
        ++rocketPictures[c][r];
    }
    void RemoveRestingRocket(int c, int r) override
    {
        if (rocketPictures[c][r] == 0)
            Fault("removed a missing rocket");
        else
            --rocketPictures[c][r];
    }
    void ShowArrivingRocket(int c, int r) override
    {
        Created("arriving rocket");
        ++rocketPictures[c][r];
        arrivals.push_back({c, r});
    }
    void ShowSelectionRing(int, int, int) override
    {
        Created("ring");
        ++selectionEffects;
        events.push_back("ring");
    }
    void ShowSelectedRocket(int, int) override
    {
        Created("selected rocket");
        ++selectionEffects;
        ++selectedRocketEffects;
        events.push_back("rocket selected");
    }
    void ShowNoPath(int column, int row) override
    {
        noPaths.emplace_back(column, row);
        events.push_back("no path");
    }
    void RemoveSelectionEffect() override
    {
        if (selectionEffects == 0)
            Fault("removed a missing selection");
        else
            --selectionEffects;
        selectedRocketEffects = 0;
    }
    void PlaceTravellingObject(int c, int r, bool rocket, int direction) override
    {
        travel.push_back({c, r, rocket, direction});
    }
    void ShowTrailGhost(int x, int y, const RECT&, int, int) override
    {
        Created("ghost");
        ghosts.push_back({x, y});
    }
    void ShowExplosion(int x, int y, int duration) override
    {
        Created("explosion");
        explosions.push_back({x, y});
        explosionDurations.push_back(duration);
    }
    void LaunchRocketSprite(int x, int y, int direction) override
    {
        launches.push_back({x, y});
        launchDirections.push_back(direction);
    }
    void ShowBonusPicture() override
    {
        Created("bonus");
        ++bonusPictures;
        events.push_back("bonus");
    }
    void ShowMissionItem(int index, int) override
    {
        Created("mission item");
        if (missionItems[index] != 0)
            Fault("mission item over an item");
        ++missionItems[index];
        events.push_back("mission item");
    }
    void RemoveMissionItem(int index) override
    {
        if (missionItems[index] == 0)
            Fault("removed a missing mission item");
        else
            --missionItems[index];
    }
    void ShowBrick(int slot, int colour) override
    {
        if ((int)bricks.size() != slot)
            Fault("brick in the wrong slot");
        bricks.push_back(colour);
    }
    void RemoveBricks() override { bricks.clear(); }
    void ShowScores(int score, int hiScore) override
    {
        shownScore = score;
        shownHiScore = hiScore;
    }
    void SlideInPanels() override { events.push_back("panels"); }
    void RevealScoreValues() override { events.push_back("scores shown"); }
    void ShowPauseIndicator() override { pauseIndicator = true; }
    void PauseAnimations() override { animationsPaused = true; }
    void ResumeAnimations() override { animationsPaused = false; }
    void RemovePauseDisplay() override { pauseIndicator = pauseLabel = false; }
    void ShowGameOverLabel() override
    {
        gameOverLabel = true;
        events.push_back("game over");
    }
    void ReleaseGameOverLabel() override {}
    void StartGameMusic() override { musicPlaying = true; }
    void StopGameMusic() override { musicPlaying = false; }
    void LeaveAfterGameOver(bool toNameEntry) override
    {
        leftTo = toNameEntry ? 8 : 4;
        // What leaving the screen does: the field is cleared at once.
        if (IsSelected())
            Deselect(SelectedColumn(), SelectedRow(), true);
        ClearField();
        left = true;
    }
    void PlaySample(int id, bool loop) override { samples.push_back({id, loop}); }
    void StopSample(int id) override { stopped.push_back(id); }
    bool RunFrames(int ms, bool interruptible, bool callUpdate, bool advanceTweens) override
    {
        pauses.push_back({ms, interruptible, callUpdate, advanceTweens});
        return true;
    }
    DWORD CurrentTicks() override { return ticks; }
    DWORD TodaysDay() override { return today; }
};

// A full field without any line: no two neighbours in any direction are equal.
inline int NoLineColour(int c, int r) { return (c + 2 * r) % 5; }
