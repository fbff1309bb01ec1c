/*
 * Runs the game on its grid: seeds grow into planets, and the player moves objects along free
 * paths to form lines that disappear for points. A tap goes through OnFieldTapped and
 * MoveSelectedTo to PlayTurn, which checks for lines, grows the seeds and spawns new ones. The
 * values that a resumed game needs are in m_state; pictures, sound and waiting are left to calls
 * such as ShowCellPicture and RunFrames. Draws that decide the game come from m_state.randomState,
 * so their order is part of the rules: changing it changes what a seed or a replay leads to.
 */
#include "game/GameRules.h"

#include <cstdint>
#include <cstdio>

#include "game/Random.h"
#include "game/Replay.h"
#include "game/SavedGame.h"

namespace
{
const RECT kTrailFrame = {0, 0, 50, 47};
const int kTrailStep = 12;
const int kTrailDuration = 300;

// A state of 0 would stay 0 for ever.
const DWORD kRandomModulus = 2147483647u;

// One more, unless the counter has reached its end.
void CountUp(int& counter)
{
    if (counter < GAME_COUNTER_MAX)
        ++counter;
}
}  // namespace

CGameRules::CGameRules() = default;

CGameRules::~CGameRules() { delete m_field; }

void CGameRules::SetField(CPlanetField* field)
{
    // Handing over the field already held must change nothing, since the delete below would
    // destroy the object about to be kept. The rules own the field from here on. Null is allowed,
    // but CheckForLine then finds nothing.
    if (field == m_field)
        return;
    delete m_field;
    m_field = field;
    if (m_field)
    {
        m_field->UseGrid(m_state.cells);
        m_field->ClearGrid();
    }
}

void CGameRules::PlayOnOwnGrid()
{
    if (m_field)
        m_field->UseGrid(m_state.cells);
}

void CGameRules::ResetScore(int hiScore)
{
    m_state.score = 0;
    m_state.hiScore = hiScore > 0 ? hiScore : 0;
}

// n must be above zero. Every call moves the game's generator on, so an added or dropped draw
// changes all that follows in a replay.
int CGameRules::DrawBelow(int n) { return NextRandom(m_state.randomState) % n; }

int CGameRules::CosmeticDraw()
{
    // A challenge game is the same for everyone on its day: what a player
    // only looks at or listens to must not change it.
    return m_state.mode ? NextRandom(m_cosmeticRandom) : NextRandom(m_state.randomState);
}

int CGameRules::CountEmptyCells() const
{
    int count = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if (Cell(c, r) == CELL_EMPTY)
                ++count;
    return count;
}

int CGameRules::DrawEmptyCell()
{
    // Without an empty cell the loop below would never end. Cell numbers run along the rows: with
    // 8 columns, 19 is column 3, row 2.
    if (CountEmptyCells() == 0)
        return -1;
    for (;;)
    {
        int n = DrawBelow(FIELD_CELLS);
        if (Cell(n % FIELD_COLUMNS, n / FIELD_COLUMNS) == CELL_EMPTY)
            return n;
    }
}

// ---------------------------------------------------------------------------
// A game

void CGameRules::NewGame()
{
    m_paused = false;
    m_muted = false;
    StartGameMusic();
    PlayOnOwnGrid();
    ResetGame();

    // A challenge game opens the same for everyone on its day.
    DWORD seed = m_state.mode ? ChallengeSeed(m_state.mode) : m_openingSeed ? m_openingSeed : CurrentTicks();
    m_openingSeed = 0;
    // The remainder is tested, not the seed alone: 4294967294 is twice the modulus and would come
    // out as 0 too.
    if (seed % kRandomModulus == 0)
        seed = 1;
    m_state.randomState = seed;
    // ResetGame has wiped the recording, so it is opened here, before the first draw from this
    // seed.
    m_replaySeed = seed;
    m_replayActions.clear();
    m_replayWhole = true;

    // The intro draws the mission, and SpawnSeeds needs its first colour, so it comes first. One
    // batch is then grown at once and a second stays as seeds: at three per batch, the game opens
    // with three planets and three seeds.
    PlayIntro();

    SpawnSeeds();
    GrowSeeds();
    SpawnSeeds();
    m_cosmeticRandom = m_state.randomState;
    OnTurnCompleted();
}

// Clears what belongs to one game but leaves the mode, score and high score alone; ResetScore sets
// the last two, and NewGame still needs the mode. Each picture is removed while its cell still
// tells a rocket from the rest.
void CGameRules::ResetGame()
{
    m_state.seedsPerTurn = 3;
    m_state.movesSinceMission = 0;
    m_selected = false;
    m_selectedColumn = m_selectedRow = -1;
    m_hasSelectionEffect = false;
    m_sourceColumn = m_sourceRow = m_destColumn = m_destRow = -1;
    m_pathLength = -1;
    m_pathIndex = -1;
    m_state.bricksHeld = 0;
    for (int& colour : m_state.brickColours)
        colour = 0;
    m_state.missionPosition = 0;
    m_state.multiplier = 1;
    for (bool& shown : m_missionItemShown)
        shown = false;
    m_state.displacedSeeds.clear();

    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = Cell(c, r);
            if (value == CELL_ROCKET)
                RemoveRestingRocket(c, r);
            else if (value != CELL_EMPTY)
                RemoveCellPicture(c, r);
            SetCellValue(c, r, CELL_EMPTY);
        }
    if (m_field)
    {
        m_field->ClearGrid();
        m_field->ClearMarks();
    }
    for (auto& column : m_distance)
        for (int& d : column)
            d = 0;
    for (int& draw : m_state.cellDraws)
        draw = 0;
    m_state.movesPlayed = 0;
    m_state.rocketBonus = 0;
    // A game that goes on from a kept one has no opening to replay.
    m_replayActions.clear();
    m_replayWhole = false;

    m_gameOver = false;
}

void CGameRules::PlayIntro()
{
    if (m_gameOver)
        return;
    SlideInPanels();
    RunFrames(400, false, false, true);
    RevealScoreValues();
    NewMission();
}

// Draws until the number differs from the first index entries of cellDraws, then stores it at
// index. With 5 and 9 stored, index 2 refuses both. The range must be larger than the index, or no
// number might be left and the loop would not end.
int CGameRules::PickRandomCell(int index, int range)
{
    if (index < 0 || index >= FIELD_CELLS)
        index = 0;
    for (;;)
    {
        int n = DrawBelow(range);
        bool repeated = false;
        for (int i = 0; i < index; ++i)
            if (m_state.cellDraws[i] == n)
            {
                repeated = true;
                break;
            }
        if (!repeated)
        {
            m_state.cellDraws[index] = n;
            return n;
        }
    }
}

bool CGameRules::SpawnSeeds()
{
    if (m_gameOver)
        return false;
    int empty = CountEmptyCells();
    // There are never more seeds than empty cells, so the search below can find a place for each.
    int count = m_state.seedsPerTurn < empty ? m_state.seedsPerTurn : empty;
    for (int i = 0; i < count; ++i)
    {
        int c, r;
        do
        {
            int n = PickRandomCell(i, FIELD_CELLS);
            c = n % FIELD_COLUMNS;
            r = n / FIELD_COLUMNS;
        } while (Cell(c, r) != CELL_EMPTY);
        // The last seed of a batch gets the colour the mission wants next, and the others are
        // drawn. A position past the end falls back to the first colour.
        int colour = (i == count - 1) ? m_state.missionColours[m_state.missionPosition < MISSION_LENGTH ? m_state.missionPosition : 0]
                                      : DrawBelow(PLANET_COLOURS);
        SetCellValue(c, r, CELL_SEED_BASE + colour);
        ShowCellPicture(c, r);
    }
    return true;
}

void CGameRules::GrowSeeds()
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = Cell(c, r);
            if (!IsSeed(value))
                continue;
            RemoveCellPicture(c, r);
            SetCellValue(c, r, value - CELL_SEED_BASE);
            ShowCellPicture(c, r);
        }
    RunFrames(50, false, false, false);
}

// Seeds that a moved object landed on come back as grown planets, because the list holds plain
// colours and the other seeds have grown just before. On a full field the rest are given up, as
// PlayTurn clears the list next.
void CGameRules::PlaceDisplacedSeeds()
{
    for (int colour : m_state.displacedSeeds)
    {
        int n = DrawEmptyCell();
        if (n < 0)
            break;
        int c = n % FIELD_COLUMNS, r = n / FIELD_COLUMNS;
        SetCellValue(c, r, colour);
        ShowCellPicture(c, r);
    }
}

void CGameRules::ClearDisplacedSeeds() { m_state.displacedSeeds.clear(); }

// A line ends the turn early: nothing grows or spawns, and displaced seeds wait in the list for a
// later turn. Otherwise the seeds grow, which can complete a line by itself, and new ones come
// only if it does not.
void CGameRules::PlayTurn()
{
    CountUp(m_state.movesPlayed);
    // Every twentieth turn without a completed mission makes the batches one seed larger.
    // CheckForLine sets this count back when a mission is completed.
    if (++m_state.movesSinceMission == 20)
    {
        m_state.movesSinceMission = 0;
        CountUp(m_state.seedsPerTurn);
    }
    if (CheckForLine())
        return;
    // CheckForLine can end the game through CheckFieldState and still return false.
    if (m_gameOver)
        return;
    GrowSeeds();
    PlaceDisplacedSeeds();
    ClearDisplacedSeeds();
    RunFrames(10, true, false, false);
    if (CheckForLine())
        return;
    SpawnSeeds();
}

// A field full of grown objects ends the game. One without any brings the bonus picture and is
// filled again: seeds still there are grown, but a bare field needs a batch first, or GrowSeeds
// would leave the player nothing to move.
void CGameRules::CheckFieldState()
{
    int grown = 0, empty = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = Cell(c, r);
            if (IsGrown(value))
                ++grown;
            else if (value == CELL_EMPTY)
                ++empty;
        }
    if (grown == FIELD_CELLS)
    {
        RunFrames(200, false, false, true);
        m_gameOver = true;
        GameOver();
        return;
    }
    if (grown == 0 && !m_gameOver)
    {
        ShowBonusPicture();
        if (empty == FIELD_CELLS)
            SpawnSeeds();
        GrowSeeds();
        SpawnSeeds();
    }
}

void CGameRules::ClearField()
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = Cell(c, r);
            if (value == CELL_ROCKET)
                RemoveRestingRocket(c, r);
            else if (value != CELL_EMPTY)
                RemoveCellPicture(c, r);
        }
    for (auto& column : m_distance)
        for (int& d : column)
            d = 0;
    if (m_field)
    {
        m_field->ClearMarks();
        m_field->ClearGrid();
    }
    else
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                SetCellValue(c, r, CELL_EMPTY);
    for (int& draw : m_state.cellDraws)
        draw = 0;
    m_state.seedsPerTurn = 3;
}

void CGameRules::GameOver()
{
    m_gameOver = true;
    OnGameFinished();
    ShowGameOverLabel();
    RunFrames(200, false, true, true);
    ReleaseGameOverLabel();
    RunFrames(1000, false, false, false);
    StopGameMusic();
    // The screen is left inside this call: nothing of the game may be
    // touched after it.
    LeaveAfterGameOver(QualifiesForHighScores(m_state.score));
}

// ---------------------------------------------------------------------------
// The replay

void CGameRules::Record(BYTE action)
{
    // An action that no longer fits makes the recording incomplete, and GetReplay then refuses it
    // instead of handing out a shortened game.
    if (m_replayActions.size() < REPLAY_MAX_ACTIONS)
        m_replayActions.push_back(action);
    else
        m_replayWhole = false;
}

// Belongs after ResumeGame, whose reset wipes the recording and whose copied state brings the mode
// compared here. With another mode the actions are kept, but GetReplay does not hand them out.
void CGameRules::AdoptReplay(const CReplay& replay)
{
    m_replaySeed = replay.seed;
    m_replayActions = replay.actions;
    m_replayWhole = replay.mode == m_state.mode;
}

bool CGameRules::GetReplay(CReplay* replay) const
{
    if (!m_replayWhole)
        return false;
    replay->mode = m_state.mode;
    replay->seed = m_replaySeed;
    replay->score = m_state.score < 0 ? 0u : (DWORD)m_state.score;
    replay->actions = m_replayActions;
    return true;
}

// ---------------------------------------------------------------------------
// Selecting and moving

void CGameRules::OnFieldTapped(int x, int y)
{
    // x = 220 and y = 248 would fall on a ninth column or row.
    if (m_gameOver || x < 12 || y < 40 || x >= 220 || y >= 248)
        return;
    // Cells are 26 pixels square, starting at (12, 40). A tap at (100, 100) gives 88 / 26 = 3 and
    // 60 / 26 = 2, so column 3, row 2.
    int c = (x - 12) / 26, r = (y - 40) / 26;
    int value = Cell(c, r);
    bool nothingSelected = !m_selected && m_selectedColumn == -1 && m_selectedRow == -1;
    if (nothingSelected)
    {
        // Only a grown object is picked up: a tap that does nothing is not
        // part of the game.
        if (IsGrown(value))
        {
            Record(ReplayTap(c, r));
            Select(c, r);
        }
        return;
    }
    // Once something is picked up, every tap on the field is recorded, even one that finds no
    // path. The same cell lets go, another grown object takes over the selection, and an empty
    // cell or a seed is a place to move to.
    Record(ReplayTap(c, r));
    if (m_selected && c == m_selectedColumn && r == m_selectedRow)
    {
        Deselect(m_selectedColumn, m_selectedRow, true);
        return;
    }
    if (IsGrown(value))
    {
        Deselect(m_selectedColumn, m_selectedRow, true);
        Select(c, r);
        return;
    }
    MoveSelectedTo(c, r);
}

void CGameRules::Select(int column, int row)
{
    int value = Cell(column, row);
    if (value == CELL_EMPTY || IsSeed(value))
        return;
    if (value == CELL_ROCKET)
    {
        RemoveRestingRocket(column, row);
        PlaySample(SAMPLE_ROCKET, false);
        ShowSelectedRocket(column, row);
    }
    else
    {
        // In an ordinary game this draw moves the game's own generator, so picking up a planet
        // affects later draws and has to be in the replay.
        int draw = CosmeticDraw();
        PlaySample(draw % 2 == 0 ? SAMPLE_SELECT_EVEN : SAMPLE_SELECT_ODD, true);
        ShowSelectionRing(column, row, value);
    }
    m_hasSelectionEffect = true;
    m_selected = true;
    m_selectedColumn = column;
    m_selectedRow = row;
}

// The cell must still hold its object, as an empty cell or a seed returns before the effect is
// removed. With clear false, as in a pause, only the effect goes and the selection is remembered,
// so that Select can restore it.
void CGameRules::Deselect(int column, int row, bool clear)
{
    StopSample(SAMPLE_SELECT_EVEN);
    StopSample(SAMPLE_SELECT_ODD);
    if (!IsInField(column, row))
        return;
    int value = Cell(column, row);
    if (value == CELL_EMPTY || IsSeed(value))
        return;
    bool hadEffect = m_hasSelectionEffect;
    if (hadEffect)
        RemoveSelectionEffect();
    m_hasSelectionEffect = false;
    if (clear)
    {
        m_selected = false;
        m_selectedColumn = m_selectedRow = -1;
    }
    // A rocket whose effect a pause already took away is back at rest.
    if (value == CELL_ROCKET && hadEffect)
        ShowRestingRocket(column, row);
}

void CGameRules::MoveSelectedTo(int column, int row)
{
    m_sourceColumn = m_selectedColumn;
    m_sourceRow = m_selectedRow;
    m_destColumn = column;
    m_destRow = row;
    bool rocket = Cell(m_sourceColumn, m_sourceRow) == CELL_ROCKET;
    int trail = rocket ? TRAIL_ROCKET : TRAIL_PLANET;

    for (auto& col : m_distance)
        for (int& d : col)
            d = DISTANCE_UNREACHED;
    m_distance[m_sourceColumn][m_sourceRow] = 0;
    m_distance[m_destColumn][m_destRow] = DISTANCE_DESTINATION;

    if (!SearchPath(m_sourceColumn, m_sourceRow, 1))
    {
        // No way there: the object says so and stays picked up, so that the
        // player can choose another cell. No turn passes.
        PlaySample(SAMPLE_NO_PATH, false);
        ShowNoPath(m_sourceColumn, m_sourceRow);
        return;
    }

    OnTurnStarting();
    // A challenge game's planet took its draw when it was picked: the move
    // takes it now, so that the game is the one it has always been.
    if (m_state.mode && !rocket)
        NextRandom(m_state.randomState);
    BuildPath();
    int length = m_pathLength;
    // The path is stored backwards from the destination, so the object starts at the last node and
    // counts down to 0.
    m_pathIndex = length;
    MoveSelectionTo(m_path[length].column, m_path[length].row);
    PlaySample(SAMPLE_TRAVEL, true);
    auto trailBetween = [&](int i) {
        DrawTrail(CellCentreX(m_path[i].column), CellCentreY(m_path[i].row), CellCentreX(m_path[i + 1].column),
                  CellCentreY(m_path[i + 1].row), kTrailStep, kTrailFrame, trail, kTrailDuration);
    };
    while (m_pathIndex > 0)
    {
        // A leg gets its trail once the object has passed it. Leg i joins nodes i and i + 1: with
        // a length of 4, legs 2 and 1 are drawn here and leg 0 after the loop.
        if (m_pathIndex < length - 1)
            trailBetween(m_pathIndex);
        --m_pathIndex;
        MoveSelectionTo(m_path[m_pathIndex].column, m_path[m_pathIndex].row);
    }
    trailBetween(0);

    int dc = m_destColumn, dr = m_destRow, sc = m_sourceColumn, sr = m_sourceRow;
    // Read before the cell is overwritten, so that a seed under the landing object is kept for
    // PlaceDisplacedSeeds.
    int landing = Cell(dc, dr);
    if (IsSeed(landing))
    {
        m_state.displacedSeeds.push_back(landing - CELL_SEED_BASE);
        SetCellValue(dc, dr, CELL_EMPTY);
        RemoveCellPicture(dc, dr);
    }
    StopSample(SAMPLE_TRAVEL);
    SetCellValue(dc, dr, Cell(sc, sr));
    // A rocket has no cell picture to carry along: Select removed its resting one, and Deselect
    // below shows it at the new cell.
    if (!rocket)
        MoveCellPicture(sc, sr, dc, dr);
    SetCellValue(sc, sr, CELL_EMPTY);
    // The selection follows the object, so that its effect is taken away
    // from the cell it now stands on.
    m_selectedColumn = dc;
    m_selectedRow = dr;
    Deselect(dc, dr, true);
    m_pathLength = -1;
    m_pathIndex = -1;

    PlayTurn();
    // Game over has left the screen: nothing of the game goes on.
    if (!m_gameOver)
    {
        m_cosmeticRandom = m_state.randomState;
        OnTurnCompleted();
    }
}

// Numbers the free cells by their distance from the source, depth first. A cell is entered again
// only by a shorter way: one marked 4 accepts 2 but not 4 or 5, which also keeps the recursion
// from going in circles. Seeds count as free, and steps are never diagonal.
bool CGameRules::SearchPath(int column, int row, int distance)
{
    static const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    bool result = false;
    for (const auto& n : neighbours)
    {
        int c = column + n[0], r = row + n[1];
        if (!IsInField(c, r))
            continue;
        int value = Cell(c, r);
        if (value != CELL_EMPTY && !IsSeed(value))
            continue;
        if (distance >= m_distance[c][r])
            continue;
        if (c == m_destColumn && r == m_destRow)
            return true;
        m_distance[c][r] = distance;
        // The call is made before the results are joined. Written as result || SearchPath(...), it
        // would be skipped after the first success, and a shorter way in a later direction would
        // be missed.
        bool found = SearchPath(c, r, distance + 1);
        result = result || found;
    }
    return result;
}

// Walks back from the destination along falling distances, so SearchPath must have succeeded
// first. If the nearest neighbour holds 3, nodes 1 to 4 hold 3, 2, 1 and 0, the last being the
// source, and m_pathLength is 4.
void CGameRules::BuildPath()
{
    auto distanceAt = [&](int c, int r) { return IsInField(c, r) ? m_distance[c][r] : DISTANCE_UNREACHED; };
    int dc = m_destColumn, dr = m_destRow;
    // Right, left, down, up.
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int m = MinOfFour(distanceAt(dc + 1, dr), distanceAt(dc - 1, dr), distanceAt(dc, dr + 1), distanceAt(dc, dr - 1));
    m_path[0] = {dc, dr};
    if (m == 0)
    {
        m_path[1] = {m_sourceColumn, m_sourceRow};
        m_pathLength = 1;
        return;
    }
    int count = 1;
    for (const auto& s : steps)
        if (distanceAt(dc + s[0], dr + s[1]) == m)
        {
            m_path[count++] = {dc + s[0], dr + s[1]};
            break;
        }
    for (int k = m - 1; k >= 0 && count < MAX_PATH_NODES; --k)
    {
        PathNode current = m_path[count - 1];
        bool stepped = false;
        for (const auto& s : steps)
        {
            int c = current.column + s[0], r = current.row + s[1];
            if (IsInField(c, r) && m_distance[c][r] == k)
            {
                m_path[count++] = {c, r};
                stepped = true;
                break;
            }
        }
        if (!stepped)
            break;
    }
    m_pathLength = count - 1;
}

void CGameRules::MoveSelectionTo(int column, int row)
{
    // The object's value stays in the source cell for the whole trip, so it is looked up there and
    // not at the cell being passed.
    bool rocket = Cell(m_sourceColumn, m_sourceRow) == CELL_ROCKET;
    int direction = 0;
    if (rocket)
    {
        direction = GetNextDirection();
        if (direction < 0)
            direction = 0;
    }
    PlaceTravellingObject(column, row, rocket, direction);
}

int CGameRules::GetNextDirection()
{
    int i = m_pathIndex;
    // Node i - 1 comes next on the way, so node 0 has no direction and gives -1. The others are 0
    // for up, 1 for right, 2 for down and 3 for left.
    if (i <= 0 || i > m_pathLength)
        return -1;
    const PathNode& from = m_path[i];
    const PathNode& to = m_path[i - 1];
    if (to.column > from.column)
        return 1;
    if (to.column < from.column)
        return 3;
    if (to.row < from.row)
        return 0;
    return 2;
}

void CGameRules::DrawTrail(int x0, int y0, int x1, int y1, int step, const RECT& frame, int picture, int duration)
{
    int ax = x1 - x0 < 0 ? x0 - x1 : x1 - x0;
    int ay = y1 - y0 < 0 ? y0 - y1 : y1 - y0;
    // The longer axis sets the number of ghosts. Over 26 pixels with a step of 12 there are two,
    // 12 and 24 pixels from (x1, y1) towards (x0, y0). A distance of zero returns, since t is a
    // divisor below.
    int t = ax > ay ? ax : ay;
    if (t < 1)
        return;
    int dx = (x1 - x0) * step / t;
    int dy = (y1 - y0) * step / t;
    while (t >= step)
    {
        t -= step;
        x1 -= dx;
        y1 -= dy;
        ShowTrailGhost(x1, y1, frame, picture, duration);
        RunFrames(30, true, false, true);
    }
}

int CGameRules::MinOfFour(int a, int b, int c, int d)
{
    int m = a;
    if (b < m)
        m = b;
    if (c < m)
        m = c;
    if (d < m)
        m = d;
    return m;
}

// ---------------------------------------------------------------------------
// Lines, score, missions, bricks and rockets

bool CGameRules::CheckForLine()
{
    if (!m_field)
        return false;
    bool result = false;
    int n = m_field->FindLineCells();
    if (n >= 4)
    {
        RemoveMarked();
        // RemoveMarked has just moved the mission on, so its completion shows here. The reward is
        // a rocket and a batch one seed smaller, though not below 3.
        if (m_state.missionPosition >= MISSION_LENGTH)
        {
            if (m_state.seedsPerTurn > 3)
                --m_state.seedsPerTurn;
            m_state.movesSinceMission = 0;
            AwardRocket();
            m_state.missionPosition = 0;
            NewMission();
        }
        // RemoveMarked has already raised or reset the multiplier. Five cells at multiplier 2 give
        // (5 - 3) * 5 * 2 = 20, and a rocket's bonus is added without being multiplied. The 64-bit
        // sum is capped before it becomes an int.
        int64_t points = (int64_t)(n - 3) * n * m_state.multiplier + m_state.rocketBonus;
        AddScore(points < GAME_SCORE_MAX ? (int)points : GAME_SCORE_MAX);
        m_state.rocketBonus = 0;
        if (n > 4)
            AwardBrick();
        result = true;
    }
    m_field->ClearMarks();
    CheckFieldState();
    return result;
}

void CGameRules::RemoveMarked()
{
    bool launched = LaunchRockets();
    int value = CELL_EMPTY;
    bool exploded = false;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            if (CPlanetField::Mark(c, r) == CELL_EMPTY)
                continue;
            value = Cell(c, r);
            if (value != CELL_ROCKET)
                RemoveCellPicture(c, r);
            if (!launched)
            {
                if (!exploded)
                    OnLineBurst();
                PlaySample(SAMPLE_EXPLOSION, false);
                ShowExplosion(CellCentreX(c), CellCentreY(r), 350);
                RunFrames(10, true, false, false);
                exploded = true;
            }
            SetCellValue(c, r, CELL_EMPTY);
        }
    if (exploded)
        RunFrames(400, false, false, true);

    // value now comes from the last marked cell in column order, and it alone is compared with the
    // mission. A match raises the multiplier; a miss sets it back to 1, makes the batches one seed
    // larger and starts a new mission.
    if (m_state.missionPosition < MISSION_LENGTH && value == m_state.missionColours[m_state.missionPosition])
    {
        if (m_missionItemShown[m_state.missionPosition])
        {
            RemoveMissionItem(m_state.missionPosition);
            m_missionItemShown[m_state.missionPosition] = false;
        }
        PlaySample(SAMPLE_MISSION_MATCH, false);
        ++m_state.missionPosition;
        CountUp(m_state.multiplier);
    }
    else
    {
        for (int i = m_state.missionPosition; i < MISSION_LENGTH; ++i)
            if (m_missionItemShown[i])
            {
                RemoveMissionItem(i);
                m_missionItemShown[i] = false;
                RunFrames(60, false, false, false);
            }
        m_state.missionPosition = 0;
        m_state.multiplier = 1;
        CountUp(m_state.seedsPerTurn);
        NewMission();
    }
}

bool CGameRules::LaunchRockets()
{
    if (!m_field || m_field->FindLineCells() < 4)
        return false;
    bool launched = false;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            if (CPlanetField::Mark(c, r) != CELL_ROCKET)
                continue;
            // Set, not added: two rockets in one removal still bring 1000.
            m_state.rocketBonus = 1000;
            RemoveRestingRocket(c, r);
            int direction = DrawBelow(4);
            LaunchRocketSprite(CellCentreX(c), CellCentreY(r), direction);
            PlaySample(SAMPLE_ROCKET, false);
            RunFrames(30, true, false, true);
            launched = true;
        }
    if (launched)
        ShowBonusPicture();
    return launched;
}

void CGameRules::AwardRocket()
{
    if (CountEmptyCells() == 0)
        return;
    int c, r;
    do
    {
        int n = PickRandomCell(0, FIELD_CELLS);
        c = n % FIELD_COLUMNS;
        r = n / FIELD_COLUMNS;
    } while (Cell(c, r) != CELL_EMPTY);
    SetCellValue(c, r, CELL_ROCKET);
    PlaySample(SAMPLE_ROCKET_ARRIVES, false);
    ShowArrivingRocket(c, r);
    RunFrames(400, false, false, true);
}

void CGameRules::NewMission()
{
    for (int& colour : m_state.missionColours)
        colour = 0;
    // Each colour is drawn alone, so a mission can ask for the same one twice.
    for (int& colour : m_state.missionColours)
        colour = DrawBelow(PLANET_COLOURS);
    ShowMissionBar(MISSION_LENGTH);
}

void CGameRules::ShowMissionBar(int count)
{
    if (count > MISSION_LENGTH)
        count = MISSION_LENGTH;
    for (int i = 0; i < count; ++i)
    {
        if (m_missionItemShown[i])
            RemoveMissionItem(i);
        ShowMissionItem(i, m_state.missionColours[i]);
        m_missionItemShown[i] = true;
        RunFrames(40, false, false, false);
    }
    PlaySample(SAMPLE_MISSION_SHOWN, false);
}

void CGameRules::AddScore(int points)
{
    // The score stops at the largest the display and the records hold.
    int64_t score = (int64_t)m_state.score + points;
    m_state.score = score < 0 ? 0 : score < GAME_SCORE_MAX ? (int)score : GAME_SCORE_MAX;
    if (m_state.hiScore < m_state.score)
        m_state.hiScore = m_state.score;
    ShowScores(m_state.score, m_state.hiScore);
}

void CGameRules::AwardBrick()
{
    if (m_state.bricksHeld >= MAX_BRICKS)
        return;
    int colour = m_state.bricksHeld == 0 ? DrawBelow(PLANET_COLOURS) : PickBrickColour();
    ShowBrick(m_state.bricksHeld, colour);
    m_state.brickColours[m_state.bricksHeld] = colour;
    ++m_state.bricksHeld;
}

// This ends only while some colour is not held, so MAX_BRICKS must not be larger than
// PLANET_COLOURS.
int CGameRules::PickBrickColour()
{
    for (;;)
    {
        int colour = DrawBelow(PLANET_COLOURS);
        bool held = false;
        for (int i = 0; i < m_state.bricksHeld; ++i)
            if (m_state.brickColours[i] == colour)
                held = true;
        if (!held)
            return colour;
    }
}

bool CGameRules::HasPlanetOfColour(int colour)
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if (Cell(c, r) == colour)
                return true;
    return false;
}

void CGameRules::UseBrick(int id)
{
    // The id is the colour plus one, times ID_BRICK_UNIT: three units give colour 2. A colour with
    // no planet on the field is refused before anything is recorded, and the bricks are kept.
    int colour = id / ID_BRICK_UNIT - 1;
    if (!IsPlanet(colour) || !HasPlanetOfColour(colour))
        return;
    Record((BYTE)(REPLAY_BRICK_BASE + colour));
    OnTurnStarting();
    // This comes before the planets vanish, because Deselect would leave the effect in place on an
    // emptied cell.
    if (m_selected)
        Deselect(m_selectedColumn, m_selectedRow, true);
    // One use costs all the bricks held. PlayTurn is not called afterwards, so the move counts
    // stay as they are.
    RemoveBricks();
    m_state.bricksHeld = 0;
    for (int& held : m_state.brickColours)
        held = 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            if (Cell(c, r) != colour)
                continue;
            PlaySample(SAMPLE_EXPLOSION, false);
            ShowExplosion(CellCentreX(c), CellCentreY(r), 250);
            RemoveCellPicture(c, r);
            SetCellValue(c, r, CELL_EMPTY);
        }
    CheckFieldState();
    if (!m_gameOver)
    {
        m_cosmeticRandom = m_state.randomState;
        OnTurnCompleted();
    }
}

// ---------------------------------------------------------------------------
// Pause

void CGameRules::TogglePause()
{
    m_paused = !m_paused;
    // Going on picks the object up again, which draws from the generator.
    if (m_paused && m_selected && !m_gameOver)
        Record(REPLAY_PAUSE);
    if (m_paused)
    {
        ShowPauseIndicator();
        PauseAnimations();
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                // Deselecting comes before hiding: a selected rocket gets its resting picture
                // back, and that has to be hidden as well.
                if (m_selected && c == m_selectedColumn && r == m_selectedRow)
                    Deselect(c, r, false);
                if (Cell(c, r) != CELL_EMPTY)
                    SetCellPictureVisible(c, r, false);
            }
        ShowPauseLabel();
    }
    else
    {
        ResumeAnimations();
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                // The picture is made visible before Select, which then replaces a resting rocket
                // or adds the ring to a planet.
                if (Cell(c, r) != CELL_EMPTY)
                    SetCellPictureVisible(c, r, true);
                if (m_selected && c == m_selectedColumn && r == m_selectedRow)
                    Select(c, r);
            }
        RemovePauseDisplay();
    }
}

// ---------------------------------------------------------------------------
// An interrupted game

bool CGameRules::ResumeGame(const CGameState& saved)
{
    if (const char* why = CheckGameState(saved, TodaysDay()))
    {
        std::fprintf(stderr, "orbisk: the interrupted game cannot go on (%s); it is dropped\n", why);
        return false;
    }
    m_paused = false;
    m_muted = false;
    StartGameMusic();
    PlayOnOwnGrid();
    ResetGame();
    // Copied after ResetGame, which would otherwise wipe it; for the same reason saved must not be
    // this object's own state. The recording stays incomplete until AdoptReplay supplies one.
    m_state = saved;
    m_cosmeticRandom = m_state.randomState;

    // The field, the bricks and the score as they were, at once. Between
    // two turns every seed's picture is younger than every planet's, so a
    // planet travelling through a seed is drawn over it: the seeds come last.
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = Cell(c, r);
            if (value == CELL_ROCKET)
                ShowRestingRocket(c, r);
            else if (IsPlanet(value))
                ShowCellPicture(c, r);
        }
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if (IsSeed(Cell(c, r)))
                ShowCellPicture(c, r);
    for (int i = 0; i < m_state.bricksHeld; ++i)
        ShowBrick(i, m_state.brickColours[i]);
    ShowScores(m_state.score, m_state.hiScore);

    // Then the panels come in as at a game's start, and the mission bar
    // shows the items still to be matched.
    SlideInPanels();
    RunFrames(400, false, false, true);
    RevealScoreValues();
    // NewMission would draw new colours and move the restored generator, so the saved items are
    // shown directly. At position 2 the loop begins with the third.
    for (int i = m_state.missionPosition; i < MISSION_LENGTH; ++i)
    {
        ShowMissionItem(i, m_state.missionColours[i]);
        m_missionItemShown[i] = true;
        RunFrames(40, false, false, false);
    }
    PlaySample(SAMPLE_MISSION_SHOWN, false);
    return true;
}
