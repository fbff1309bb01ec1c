#include "game/GameScreen.h"

#include "app/FirstScreen.h"
#include "platform/windows.h"
#include "app/GameApp.h"
#include "game/AnimatedSprite.h"
#include "game/BonusPopupTween.h"
#include "game/DailyChallenge.h"
#include "game/FlyTween.h"
#include "game/ReplayRun.h"
#include "game/ReplayWatch.h"
#include "game/SavedGameStore.h"
#include "game/ShakeTween.h"
#include "game/SlideTween.h"
#include "records/DailyRecords.h"
#include "records/HighScoreRecords.h"
#include "support/RegistryLayout.h"
#include "sound/SoundCache.h"
#include "sound/SoundSystem.h"
#include "support/Helpers.h"
#include "support/RegKey.h"
#include "support/Settings.h"
#include "ui/BoxWidget.h"
#include "ui/CanvasWidget.h"
#include "gd205/CGapiInput.h"
#include "gd205/CGapiSurface.h"
#include "ui/FrameTween.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/NumberLabel.h"
#include "ui/ResourceCache.h"
#include "ui/RotatableImageWidget.h"
#include "support/Translate.h"

#include <string>

namespace
{
// Pictures (GIF unless said).
const int PIC_BACKGROUND = 104;  // JPEG
const int PIC_CAPTION_PLATE = 225;  // JPEG: the title's corner of 104 without the title
const int PIC_GRID = 164;
const int PIC_CORNERS = 165;
const int PIC_EXPLOSION = 167;
const int PIC_SCORE_PANEL = 170;
const int PIC_MISSION_PANEL = 171;
const int PIC_ROCKET = 144;
const int PIC_BRICK_BASE = 188;
const int PIC_PAUSE_INDICATOR = 223;
const int PIC_MUTE_INDICATOR = 224;
const int FONT_SMALL = 117;
const int FONT_LARGE = 123;
const int FONT_NARROW = 175;
const int MUSIC_GAME = 196;

const int kSeedPictures[PLANET_COLOURS] = {158, 155, 156, 157, 154};
const int kPlanetPictures[PLANET_COLOURS] = {149, 145, 146, 147, 148};
const int kRingPictures[PLANET_COLOURS] = {163, 160, 161, 162, 159};

// The images and fonts released when the screen is first left.
const int kRecordedImages[] = {164, 104, 149, 145, 146, 147, 148, 167, 216, 163, 160,
                               161, 162, 159, 158, 155, 156, 157, 154, 170, 171};
const int kRecordedFonts[] = {123, 117};

const int kSampleIds[10] = {SAMPLE_EXPLOSION,  SAMPLE_TRAVEL,        SAMPLE_PANEL_SLIDE,   SAMPLE_ROCKET_ARRIVES,
                            SAMPLE_ROCKET,     SAMPLE_SELECT_EVEN,   SAMPLE_SELECT_ODD,    SAMPLE_MISSION_MATCH,
                            SAMPLE_MISSION_SHOWN, SAMPLE_NO_PATH};


CGapiSurface* Gif(int id) { return GetImageSurface(id, u"GIF", false, 100); }

// A longer translation of a score's caption ends before the score's six digits
// (x 72), in the narrow font if it must.
void FitScoreCaption(CLabel* label)
{
    FitToWidth(label, 72 - 21, GetBitmapFont(175, u"GIF", COLORKEY_FROM_PIXEL, nullptr));
}

// Whether tick a comes after tick b, across the wrap of the count.
bool TickAfter(DWORD a, DWORD b) { return (LONG)(a - b) > 0; }

std::u16string AsciiText(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int SampleIndex(int id)
{
    for (int i = 0; i < (int)(sizeof kSampleIds / sizeof kSampleIds[0]); ++i)
        if (kSampleIds[i] == id)
            return i;
    return -1;
}
}  // namespace

namespace
{
enum
{
    GAME_KEY_MOVE,   // the cell cursor one cell that way
    GAME_KEY_PICK,   // a tap on the cursor's cell
    GAME_KEY_PAUSE,  // the buttons and the bricks, as a tap on them
    GAME_KEY_MUTE,
    GAME_KEY_EXIT,   // Escape asks whether to give up
    GAME_KEY_BRICK,  // '1' the first brick held, and so on
    GAME_KEY_HOLD_PAUSE,  // a pause that stays until the player comes back
};

// A held arrow walks on; a pick or a button never repeats.
const KeyBinding kGameKeys[] = {
    {VK_LEFT, GAME_KEY_MOVE, true, false},    {VK_RIGHT, GAME_KEY_MOVE, true, false},
    {VK_UP, GAME_KEY_MOVE, true, false},      {VK_DOWN, GAME_KEY_MOVE, true, false},
    {VK_SPACE, GAME_KEY_PICK, false, true},   {VK_RETURN, GAME_KEY_PICK, false, true},
    {'P', GAME_KEY_PAUSE, false, true},       {'M', GAME_KEY_MUTE, false, true},
    {VK_ESCAPE, GAME_KEY_EXIT, false, true},  {'1', GAME_KEY_BRICK, false, true},
    {'2', GAME_KEY_BRICK, false, true},       {'3', GAME_KEY_BRICK, false, true},
    {'4', GAME_KEY_BRICK, false, true},       {'5', GAME_KEY_BRICK, false, true},
    {VK_GAMEPAD_MENU, GAME_KEY_HOLD_PAUSE, false, true},
};
static_assert(MAX_BRICKS == 5, "a brick key for every brick held");

// A replay watched has keys of its own; none repeats.
enum
{
    WATCH_KEY_PAUSE,   // holds the replay or lets it go on
    WATCH_KEY_STEP,    // one action on, while held
    WATCH_KEY_SPEED,   // '1', '2', '4', '8': that many times the pace
    WATCH_KEY_FASTER,  // twice the pace, or half
    WATCH_KEY_SLOWER,
    WATCH_KEY_MUTE,
    WATCH_KEY_LEAVE,
};

const KeyBinding kWatchKeys[] = {
    {VK_SPACE, WATCH_KEY_PAUSE, false, false},       {'P', WATCH_KEY_PAUSE, false, false},
    {VK_RIGHT, WATCH_KEY_STEP, false, false},        {'1', WATCH_KEY_SPEED, false, false},
    {'2', WATCH_KEY_SPEED, false, false},            {'4', WATCH_KEY_SPEED, false, false},
    {'8', WATCH_KEY_SPEED, false, false},            {VK_OEM_PLUS, WATCH_KEY_FASTER, false, false},
    {VK_ADD, WATCH_KEY_FASTER, false, false},        {VK_OEM_MINUS, WATCH_KEY_SLOWER, false, false},
    {VK_SUBTRACT, WATCH_KEY_SLOWER, false, false},   {'M', WATCH_KEY_MUTE, false, false},
    {VK_ESCAPE, WATCH_KEY_LEAVE, false, false},      {VK_BACK, WATCH_KEY_LEAVE, false, false},
};
}  // namespace

CGameScreen::CGameScreen() : CScreen(SCREEN_GAME, 1, 30, true, false) { SetKeyTable(kGameKeys); }

namespace
{
// The game kept by the last run, as the first screen asks for it.
class CKeptGameSource : public CInterruptedGameSource
{
public:
    // A replay to watch at the start takes the program into the game as
    // well; what the last run kept then waits for later. A finished game's
    // score goes to the name entry.
    int WaitingScreen(ScreenEntry* entry) override
    {
        bool kept = FindInterruptedGame();
        if (HasReplayToWatch())
            return SCREEN_GAME;
        if (!kept)
            return 0;
        CFinishedGame finished;
        if (!TakeFinishedGame(&finished))
            return SCREEN_GAME;
        entry->mode = finished.mode;
        entry->score = (DWORD)finished.score;
        return SCREEN_NAME_ENTRY;
    }
};
}  // namespace

CInterruptedGameSource* InterruptedGameSource()
{
    static CKeptGameSource source;
    return &source;
}

CGameScreen::~CGameScreen()
{
    // The last turn's game reaches the file before the program ends.
    StopSavedGameWriter();
    // The screen's widgets and tweens belong to its lists; the sprites of
    // the tables are the screen's own.
    DeleteSprites();
}

int CGameScreen::OnCreateResources(CGapiDisplay*, CGapiSurface*)
{
    m_imageIds.Clear();
    m_fontIds.Clear();
    for (int id : kRecordedImages)
        m_imageIds.Add(id);
    for (int id : kRecordedFonts)
        m_fontIds.Add(id);
    return 0;
}

void CGameScreen::OnReleaseResources() {}

void CGameScreen::OnActivate()
{
    if (g_frontEndMusic)
        g_frontEndMusic->Stop();

    m_pauseLabel = nullptr;
    m_pauseHeld = false;
    m_musicVolume = (int)g_settings.GetNumber(MUSIC_VOLUME_VALUE, 64, 64);
    SetMuted(false);
    // A replay to watch leaves everything of the player's own as it is: a
    // kept game still waits, the mode of the next game is still to come.
    m_watching = TakeReplayToWatch(&m_watch, &m_watchReturn);
    if (m_watching)
        SetKeyTable(kWatchKeys);
    else
        SetKeyTable(kGameKeys);
    m_watchNext = 0;
    m_watchSpeed = 1;
    m_watchPaused = m_watchEnded = m_inWatchAction = false;
    m_watchPauseOwed = 0;
    m_watchStatus = nullptr;
    if (m_watching)
    {
        m_leaveForMenu = false;
        SetChallengeDay(m_watch.mode);
        // The hi-score follows the replay's own score.
        ResetScore(0);
        SetField(new CPlanetField(4));
        CreateLayout();
        LoadSounds();
        SetOpeningSeed(m_watch.seed);
        NewGame();
        // The caption was made before the game began: it says so now.
        UpdateWatchStatus();
        m_watchDue = GetTicks() + (DWORD)Paced(WATCH_GAP);
        return;
    }

    // A game interrupted at the last run goes on in its own mode; a new one
    // plays the mode the switch here gave.
    CSavedGame interrupted;
    bool resuming = TakeInterruptedGame(&interrupted);
    SetChallengeDay(resuming ? interrupted.mode : ChallengeDayOf(GetEntry().mode));

    // The hi-score display starts from the best record of the game's table.
    CHighScoreTable table;
    if (ChallengeDay())
        ReadDailyTable(ChallengeDay(), table);
    else
        table.Read();
    const HighScoreRecord* best = table.At(0);
    ResetScore(best && best->score <= 0x7FFFFFFFu ? (int)best->score : 0);

    // The tournament key itself carries an empty record of its own.
    CRegKey key;
    if (key.Create(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH))
    {
        key.SetDword(RECORD_SCORE_VALUE, 0);
        key.SetString(RECORD_NAME_VALUE, u"");
        key.Close();
    }

    SetField(new CPlanetField(4));
    CreateLayout();
    LoadSounds();
    m_leaveForMenu = false;
    if (!resuming)
        NewGame();
    else if (ResumeGame(interrupted))
    {
        // The replay kept with it, when it leads to this very game.
        std::vector<BYTE> bytes;
        CReplay sofar;
        if (TakeInterruptedReplay(&bytes) && DecodeReplay(bytes.data(), bytes.size(), &sofar, nullptr) &&
            ReplayLeadsTo(sofar, State()))
            AdoptReplay(sofar);
    }
    else
    {
        // A game that cannot go on is dropped, and the menu follows, as on a
        // start that finds one.
        PostSavedGameRemoval();
        m_leaveForMenu = true;
    }
    // A game started from the keyboard shows its cursor at once.
    if (EnteredByKey() && !m_leaveForMenu && !IsGameOver())
        ShowCursorAt(m_cursorColumn, m_cursorRow);
}

void CGameScreen::CreateLayout()
{
    m_background = new CImageWidget(RECT{0, 0, 240, 320}, 0, GetImageSurface(PIC_BACKGROUND, u"JPEG", false, 100),
                                    true, false);
    m_background->Attach(this, 0);

    const struct
    {
        RECT rect;
        int id;
    } buttons[] = {{{13, 271, 38, 282}, ID_EXIT_BUTTON},
                   {{13, 285, 38, 296}, ID_PAUSE_BUTTON},
                   {{13, 301, 38, 312}, ID_MUTE_BUTTON}};
    CWidget** keep[] = {&m_exitButton, &m_pauseButton, &m_muteButton};
    for (int i = 0; i < 3; ++i)
    {
        CBoxWidget* box = new CBoxWidget(buttons[i].rect, 501, 0xFFFFFF, true);
        box->SetOpacity(0);
        box->Attach(this, buttons[i].id);
        *keep[i] = box;
    }

    CImageWidget* corners = new CImageWidget(RECT{9, 37, 224, 252}, 2, Gif(PIC_CORNERS), true, true);
    corners->Attach(this, 0);
    CImageWidget* grid = new CImageWidget(RECT{9, 37, 224, 252}, 3, Gif(PIC_GRID), true, true);
    grid->Attach(this, 0);
    CBoxWidget* field = new CBoxWidget(RECT{12, 40, 220, 248}, 501, 0xFFFFFF, true);
    field->SetOpacity(0);
    field->Attach(this, ID_FIELD_AREA);

    // The cell cursor: four corner brackets just outside the cell, hidden
    // until a key is pressed; every game starts it at the top-left cell. The
    // brackets leave the cell's planet, its selection ring and an empty cell
    // to be seen whole; a round planet has room for them at its corners.
    m_cursorColumn = 0;
    m_cursorRow = 0;
    m_cursor = new CCanvasWidget(RECT{0, 0, CURSOR_SIZE, CURSOR_SIZE}, CURSOR_DEPTH, false);
    if (CGapiSurface* surface = m_cursor->GetSurface())
    {
        const DWORD key = 0xFF00FF;
        surface->FillRect(nullptr, key, 0, nullptr);
        // Each bracket: a light line two pixels wide between two dark ones,
        // so that it stands out on every planet colour and on the empty field.
        const DWORD lines[CURSOR_LINE] = {CURSOR_DARK, CURSOR_LIGHT, CURSOR_LIGHT, CURSOR_DARK};
        const int arm = CURSOR_ARM;
        for (int i = 0; i < CURSOR_LINE; ++i)
        {
            const int far = CURSOR_SIZE - 1 - i;
            const RECT parts[8] = {
                {i, i, arm, i + 1},                         {i, i, i + 1, arm},
                {CURSOR_SIZE - arm, i, far + 1, i + 1},     {far, i, far + 1, arm},
                {i, far, arm, far + 1},                     {i, CURSOR_SIZE - arm, i + 1, far + 1},
                {CURSOR_SIZE - arm, far, far + 1, far + 1}, {far, CURSOR_SIZE - arm, far + 1, far + 1},
            };
            for (const RECT& part : parts)
                surface->FillRect(&part, lines[i], 0, nullptr);
        }
        m_cursor->SetColorKey(key);
    }
    m_cursor->Attach(this, 0);
    ShowCursorAt(0, 0);
    m_cursor->SetVisible(false);
    SetKeyMarker(m_cursor);

    for (int i = 0; i < PLANET_COLOURS; ++i)
    {
        m_seedSurfaces[i] = Gif(kSeedPictures[i]);
        m_planetSurfaces[i] = Gif(kPlanetPictures[i]);
        m_ringSurfaces[i] = Gif(kRingPictures[i]);
    }
    m_rocketSurface = Gif(PIC_ROCKET);

    if (m_watching)
        ShowWatchCaption();
    else if (ChallengeDay())
        ShowChallengeCaption();
    // TRANSLATORS: game, score panel, before the score (right-aligned at x 110): at most
    // 40 pixels, light-blue font.
    m_labels.Add(MakeLabel(Tr(u"Score"), FONT_SMALL, 21, 10, ALIGN_NEAR, ALIGN_CENTER, 602, 1));
    FitScoreCaption(m_labels[m_labels.Count() - 1]);
    // TRANSLATORS: game, score panel, before the best score of the table: at most 40
    // pixels, light-blue font.
    m_labels.Add(MakeLabel(Tr(u"Hi Score"), FONT_SMALL, 21, 22, ALIGN_NEAR, ALIGN_CENTER, 602, 1));
    FitScoreCaption(m_labels[m_labels.Count() - 1]);
    CGapiBitmapFont* font = GetBitmapFont(FONT_SMALL, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    m_scoreLabel = new CNumberLabel(Score(), RECT{0, 0, 0, 0}, 100, false, 1);
    m_hiScoreLabel = new CNumberLabel(HiScore(), RECT{0, 0, 0, 0}, 100, false, 1);
    const int rows[2] = {10, 22};
    CNumberLabel* values[2] = {m_scoreLabel, m_hiScoreLabel};
    for (int i = 0; i < 2; ++i)
    {
        values[i]->SetFont(font);
        values[i]->SetPosition(110, rows[i], ALIGN_FAR, ALIGN_CENTER);
        values[i]->Attach(this, 0);
        m_labels.Add(values[i]);
    }

    m_gameMusic = nullptr;
    for (CSample*& sample : m_samples)
        sample = nullptr;
}

void CGameScreen::ShowChallengeCaption()
{
    // The challenge's date where the title stands, on the same sky.
    CImageWidget* plate = new CImageWidget(RECT{144, 0, 240, 32}, 1,
                                           GetImageSurface(PIC_CAPTION_PLATE, u"JPEG", false, 100), true, false);
    plate->Attach(this, 0);
    m_labels.Add(MakeLabel(ChallengeCaption(ChallengeDay()).CStr(), FONT_SMALL, 192, 17, ALIGN_CENTER, ALIGN_CENTER,
                           602, 0));
}

void CGameScreen::LoadSounds()
{
    SetMusicVolume(m_musicVolume);
    m_gameMusic = GetModule(MUSIC_GAME);
    for (int i = 0; i < (int)(sizeof kSampleIds / sizeof kSampleIds[0]); ++i)
        m_samples[i] = GetSample(kSampleIds[i]);
}

CLabel* CGameScreen::MakeLabel(const char16_t* text, int fontId, int x, int y, int hAlign, int vAlign, int depth,
                               int letterSpacing)
{
    CLabel* label = new CLabel(CWideString(text), RECT{0, 0, 0, 0}, depth, letterSpacing, true);
    label->SetFont(GetBitmapFont(fontId, u"GIF", COLORKEY_FROM_PIXEL, nullptr));
    label->SetPosition(x, y, hAlign, vAlign);
    label->Attach(this, 0);
    return label;
}

void CGameScreen::DetachWidget(CWidget*& widget)
{
    if (widget)
        widget->Detach();
    widget = nullptr;
}

// ---------------------------------------------------------------------------
// Input and frames

void CGameScreen::OnWidgetPressed(CWidget* widget, int x, int y)
{
    if (!widget)
        return;
    if (m_pauseHeld)
    {
        EndHeldPause();
        return;
    }
    int id = widget->GetId();
    // A replay is only watched: the field and the bricks take no taps, the
    // pause button holds the replay, the exit button goes back.
    if (m_watching)
    {
        if (id == ID_MUTE_BUTTON)
            ToggleMute();
        else if (id == ID_PAUSE_BUTTON)
            SetWatchPaused(!m_watchPaused);
        else if (id == ID_EXIT_BUTTON)
            LeaveWatch();
        return;
    }
    if (IsGameOver())
        return;
    // While the question is asked, only its answers, the exit and the mute
    // button are heard.
    if (IsAskingGiveUp() && id != ID_EXIT_BUTTON && id != ID_MUTE_BUTTON)
    {
        if (id == ID_GIVE_UP_YES)
            GiveUp();
        else if (id == ID_GIVE_UP_NO)
            CloseGiveUpQuestion();
        return;
    }
    // The widget may be gone once a handler returns: only id is used below.
    if (id >= ID_BRICK_UNIT && id <= 5 * ID_BRICK_UNIT && id % ID_BRICK_UNIT == 0)
    {
        if (!IsPaused())
            UseBrick(id);
        return;
    }
    switch (id)
    {
    case ID_MUTE_BUTTON:
        ToggleMute();
        break;
    case ID_PAUSE_BUTTON:
        TogglePause();
        if (g_app)
            g_app->RequestMinimise();
        break;
    case ID_EXIT_BUTTON:
        GiveUp();
        break;
    case ID_FIELD_AREA:
        if (!IsPaused())
            OnFieldTapped(x, y);
        break;
    }
}

void CGameScreen::GiveUp()
{
    CloseGiveUpQuestion();
    // The game is given up: it does not come back at the next start.
    PostSavedGameRemoval();
    StopGameMusic();
    RequestSwitch(SCREEN_MENU);
}

// The question over the middle of the field, in the colours of the name
// entry's panel and buttons.
void CGameScreen::AskGiveUp()
{
    if (IsAskingGiveUp() || IsGameOver())
        return;
    const int depth = 700;
    // The panel hides nothing of the field's frame; a transparent guard over
    // the whole field keeps its taps from the planets.
    CBoxWidget* guard = new CBoxWidget(RECT{12, 40, 220, 248}, depth, 0x000000, true);
    guard->SetOpacity(0);
    guard->Attach(this, ID_GIVE_UP_PANEL);
    m_giveUpWidgets.Add(guard);
    CBoxWidget* panel = new CBoxWidget(RECT{GIVE_UP_LEFT, GIVE_UP_TOP, GIVE_UP_RIGHT, GIVE_UP_BOTTOM}, depth + 1,
                                       GIVE_UP_FILL, true);
    panel->outlineColor = GIVE_UP_OUTLINE;
    panel->SetOpacity(GIVE_UP_OPACITY);
    panel->Attach(this, ID_GIVE_UP_PANEL);
    m_giveUpWidgets.Add(panel);
    m_giveUpPanel = panel;

    const int middle = (GIVE_UP_LEFT + GIVE_UP_RIGHT) / 2;
    // TRANSLATORS: the game's question when Escape is pressed, over the field: at most
    // 176 pixels, the small light-blue font.
    m_giveUpWidgets.Add(MakeLabel(Tr(u"Give up this game?"), FONT_SMALL, middle, GIVE_UP_TOP + 16, ALIGN_CENTER,
                                  ALIGN_CENTER, depth + 2, 1));
    struct Answer
    {
        int id;
        DWORD fill;
        int centre;
        const WCHAR* text;
    };
    // TRANSLATORS: the two answers to "Give up this game?", each on a button of 64 pixels,
    // the narrow font; "Yes" gives the game up, "No" plays on.
    const Answer answers[2] = {{ID_GIVE_UP_YES, 0x006400, middle - 42, Tr(u"Yes")},
                               {ID_GIVE_UP_NO, 0x000080, middle + 42, Tr(u"No")}};
    const int buttonTop = GIVE_UP_TOP + 32;
    for (const Answer& answer : answers)
    {
        CBoxWidget* button = new CBoxWidget(RECT{answer.centre - 32, buttonTop, answer.centre + 32, buttonTop + 18},
                                            depth + 2, answer.fill, true);
        button->outlineColor = GIVE_UP_OUTLINE;
        button->Attach(this, answer.id);
        m_giveUpWidgets.Add(button);
        m_giveUpWidgets.Add(MakeLabel(answer.text, FONT_NARROW, answer.centre, buttonTop + 9, ALIGN_CENTER,
                                      ALIGN_CENTER, depth + 3, 2));
    }
    // TRANSLATORS: under the two answers of "Give up this game?": the keys that answer it,
    // at most 176 pixels, the narrow font.
    m_giveUpWidgets.Add(MakeLabel(Tr(u"Enter: yes    Esc: no"), FONT_NARROW, middle, GIVE_UP_BOTTOM - 12,
                                  ALIGN_CENTER, ALIGN_CENTER, depth + 2, 2));
}

void CGameScreen::CloseGiveUpQuestion()
{
    for (int i = m_giveUpWidgets.Count() - 1; i >= 0; --i)
        m_giveUpWidgets[i]->Detach();
    m_giveUpWidgets.Clear();
    m_giveUpPanel = nullptr;
}

// ---------------------------------------------------------------------------
// Keys: each does what a tap on its button or cell does, through the same
// delivery, so the rules, sounds and timing are the taps'.

bool CGameScreen::CursorShown() const
{
    return m_cursor && m_cursor->IsVisible();
}

void CGameScreen::ShowCursorAt(int column, int row)
{
    if (!m_cursor)
        return;
    m_cursorColumn = column < 0 ? 0 : column >= FIELD_COLUMNS ? FIELD_COLUMNS - 1 : column;
    m_cursorRow = row < 0 ? 0 : row >= FIELD_ROWS ? FIELD_ROWS - 1 : row;
    m_cursor->SetPosition(CellCentreX(m_cursorColumn), CellCentreY(m_cursorRow), ALIGN_CENTER, ALIGN_CENTER);
    m_cursor->SetVisible(true);
}

bool CGameScreen::KeepsThroughNestedFrames(const InputEvent& event)
{
    if (m_watching || (event.type != INPUT_KEY_DOWN && event.type != INPUT_KEY_REPEAT))
        return false;
    const DWORD key = ScreenKey(event.keyCode);
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

DWORD CGameScreen::PadKey(DWORD padKey)
{
    switch (padKey)
    {
    // A answers "Give up this game?" as Enter does (yes), B as Escape (no).
    case VK_GAMEPAD_A: return IsAskingGiveUp() ? VK_RETURN : VK_SPACE;
    case VK_GAMEPAD_VIEW: return 'M';
    case VK_GAMEPAD_MENU: return VK_GAMEPAD_MENU;
    case VK_GAMEPAD_LEFT_SHOULDER: return '1';
    case VK_GAMEPAD_X: return '2';
    case VK_GAMEPAD_Y: return '3';
    case VK_GAMEPAD_RIGHT_SHOULDER: return '4';
    case VK_GAMEPAD_RIGHT_TRIGGER: return '5';
    default: return CScreen::PadKey(padKey);
    }
}

// A pause that stays on the screen: the planets hidden, the sound paused,
// until the player comes back with any key, pad button or tap.
void CGameScreen::HoldPause()
{
    if (m_pauseHeld || IsGameOver())
        return;
    if (!IsPaused())
        TogglePause();
    m_pauseHeld = true;
    PauseSound();
}

void CGameScreen::EndHeldPause()
{
    if (!m_pauseHeld)
        return;
    m_pauseHeld = false;
    ResumeSound();
    if (IsPaused())
        TogglePause();
}

void CGameScreen::OnPadRemoved()
{
    // The player may be reaching for another pad: nothing goes on meanwhile.
    // A replay being watched has a pause of its own, which the viewer keeps.
    if (!m_watching)
        HoldPause();
}

void CGameScreen::OnLineBurst()
{
    // A short, light rumble where a pad has one; none while effects are off.
    if (g_soundOn && !IsMuted())
        if (CGapiInput* keys = GetInput())
            keys->Rumble(0x2000, 0x4000, 120);
}

void CGameScreen::OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList)
{
    // Any key ends a pause held on the screen.
    if (!m_watching && m_cursor && m_pauseHeld)
    {
        EndHeldPause();
        return;
    }
    CScreen::OnKeyDown(virtualKey, keyList);
}

void CGameScreen::OnKeyAction(int action, DWORD virtualKey, bool repeat)
{
    if (m_watching)
    {
        OnWatchAction(action, virtualKey);
        return;
    }
    // A pause held ends with the next press (OnKeyDown), never a repeat.
    if (!m_cursor || m_pauseHeld)
        return;
    // The question whether to give up takes Enter (yes) and Escape (no) only.
    if (IsAskingGiveUp())
    {
        if (virtualKey == VK_RETURN)
            GiveUp();
        else if (virtualKey == VK_ESCAPE)
            CloseGiveUpQuestion();
        return;
    }
    bool shown = m_cursor->IsVisible();
    switch (action)
    {
    case GAME_KEY_MOVE:
    {
        // The first press shows the cursor where it stands.
        int dc = 0, dr = 0;
        if (shown)
        {
            dc = virtualKey == VK_LEFT ? -1 : virtualKey == VK_RIGHT ? 1 : 0;
            dr = virtualKey == VK_UP ? -1 : virtualKey == VK_DOWN ? 1 : 0;
        }
        ShowCursorAt(m_cursorColumn + dc, m_cursorRow + dr);
        break;
    }
    case GAME_KEY_PICK:
        // A pick needs the cursor seen: a hidden one only shows itself.
        if (!shown)
            ShowCursorAt(m_cursorColumn, m_cursorRow);
        else
            TapByKey(CellCentreX(m_cursorColumn), CellCentreY(m_cursorRow));
        break;
    case GAME_KEY_PAUSE:
        TapByKeyOn(m_pauseButton);
        break;
    case GAME_KEY_MUTE:
        TapByKeyOn(m_muteButton);
        break;
    case GAME_KEY_EXIT:
        AskGiveUp();
        break;
    case GAME_KEY_BRICK:
        TapByKeyOn(m_brickPictures[virtualKey - '1']);
        break;
    case GAME_KEY_HOLD_PAUSE:
        HoldPause();
        break;
    default:
        break;
    }
}

void CGameScreen::ToggleMute()
{
    SetMuted(!IsMuted());
    if (IsMuted())
    {
        CImageWidget* indicator = new CImageWidget(RECT{0, 0, 11, 11}, 2, Gif(PIC_MUTE_INDICATOR), true, false);
        indicator->SetPosition(14, 306, ALIGN_NEAR, ALIGN_CENTER);
        indicator->Attach(this, 0);
        DetachWidget(m_muteIndicator);
        m_muteIndicator = indicator;
        // The effects heard now end; while muted none start (the sound
        // output refuses them), so the unmute gives back the music alone.
        GetSoundSystem()->StopAllSamples();
        PauseSound();
    }
    else
    {
        ResumeSound();
        DetachWidget(m_muteIndicator);
    }
}

void CGameScreen::OnUpdate(DWORD time)
{
    if (m_leaveForMenu)
    {
        m_leaveForMenu = false;
        RequestSwitch(SCREEN_MENU);
        return;
    }
    if (!IsGameOver() && IsPaused() && !m_pauseHeld)
        TogglePause();
    if (m_watching && !m_inWatchAction && !m_watchPaused && !m_watchEnded && !IsGameOver() &&
        !TickAfter(m_watchDue, time))
        PlayWatchAction();
    // Explosions end by themselves; their sprites go with them.
    for (int i = m_looseSprites.Count() - 1; i >= 0; --i)
        if (!m_looseSprites[i]->IsShown())
        {
            delete m_looseSprites[i];
            m_looseSprites.RemoveAt(i);
        }
}

// OnUpdate acts only on a pause to end; explosions that ended are taken
// away on the next frame that runs, which shows nothing of them either way.
bool CGameScreen::OnNextUpdate(DWORD tick, DWORD* due)
{
    *due = tick;
    if (m_leaveForMenu || (!IsGameOver() && IsPaused() && !m_pauseHeld))
        return true;
    if (m_watching && !m_inWatchAction && !m_watchPaused && !m_watchEnded && !IsGameOver())
    {
        *due = TickAfter(m_watchDue, tick) ? m_watchDue : tick;
        return true;
    }
    return false;
}

void CGameScreen::OnDeactivate()
{
    StopShake();
    // Leave detaches the question's widgets with the others.
    m_giveUpWidgets.Clear();
    m_giveUpPanel = nullptr;
    m_watching = false;
    m_watch = CReplay();
    m_watchStatus = nullptr;
    if (IsSelected())
        Deselect(SelectedColumn(), SelectedRow(), true);
    ClearField();

    for (int i = m_labels.Count() - 1; i >= 0; --i)
        m_labels[i]->Detach();
    m_labels.Clear();

    for (int i = m_imageIds.Count() - 1; i >= 0; --i)
        ReleaseImageSurface(m_imageIds[i]);
    for (int i = m_fontIds.Count() - 1; i >= 0; --i)
        ReleaseBitmapFont(m_fontIds[i]);
    m_imageIds.Clear();
    m_fontIds.Clear();

    if (m_pauseHeld)
    {
        m_pauseHeld = false;
        ResumeSound();
    }
    // Leaving while muted gives the sound back: the output is never left
    // paused behind the menu, and pauses never pile up.
    if (IsMuted())
    {
        ResumeSound();
        SetMuted(false);
    }
    if (g_musicOn && g_frontEndMusic)
        g_frontEndMusic->Play(true);

    DeleteSprites();
    ForgetPictures();
}

void CGameScreen::DeleteSprites()
{
    for (int i = m_looseSprites.Count() - 1; i >= 0; --i)
        delete m_looseSprites[i];
    m_looseSprites.Clear();
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            delete m_rocketSprites[c][r];
            m_rocketSprites[c][r] = nullptr;
        }
    delete m_selectionEffect;
    m_selectionEffect = nullptr;
}

void CGameScreen::ForgetPictures()
{
    // Leave detaches every widget that is still attached; nothing of them
    // may be touched afterwards.
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            m_cellPictures[c][r] = nullptr;
    m_background = nullptr;
    m_exitButton = m_pauseButton = m_muteButton = nullptr;
    m_cursor = nullptr;
    for (CWidget*& brick : m_brickPictures)
        brick = nullptr;
    for (CWidget*& item : m_missionItems)
        item = nullptr;
    m_pauseIndicator = m_muteIndicator = nullptr;
    m_pauseLabel = m_gameOverLabel = nullptr;
    m_scoreLabel = m_hiScoreLabel = nullptr;
    m_scorePanel = m_missionPanel = nullptr;
}

bool CGameScreen::QualifiesForHighScores(int score)
{
    if (ChallengeDay())
        return QualifiesForDailyTable(ChallengeDay(), (DWORD)score);
    return ::QualifiesForHighScores((DWORD)score);
}

void CGameScreen::ShowPauseLabel()
{
    CWidget* old = m_pauseLabel;
    DetachWidget(old);
    // TRANSLATORS: game, shown over the field while the game is paused: at most 215
    // pixels, large font (about 9 letters).
    m_pauseLabel = MakeLabel(Tr(u"Pause..."), FONT_LARGE, 120, 130, ALIGN_CENTER, ALIGN_CENTER, 1011, 0);
    FitToWidth(m_pauseLabel, 215, GetBitmapFont(FONT_SMALL, u"GIF", COLORKEY_FROM_PIXEL, nullptr));
}

// ---------------------------------------------------------------------------
// Pictures of the field

void CGameScreen::ShowCellPicture(int c, int r)
{
    StopShake();
    int value = Cell(c, r);
    CImageWidget* picture = nullptr;
    if (IsSeed(value))
        picture = new CImageWidget(RECT{0, 0, 14, 14}, 10, m_seedSurfaces[value - CELL_SEED_BASE], true, true);
    else if (IsPlanet(value))
        picture = new CImageWidget(RECT{0, 0, 25, 25}, 10, m_planetSurfaces[value], true, true);
    else
        return;
    picture->SetPosition(CellCentreX(c), CellCentreY(r), ALIGN_CENTER, ALIGN_CENTER);
    picture->Attach(this, 0);
    if (m_cellPictures[c][r])
        m_cellPictures[c][r]->Detach();
    m_cellPictures[c][r] = picture;
}

void CGameScreen::RemoveCellPicture(int c, int r)
{
    StopShake();
    if (m_cellPictures[c][r])
        m_cellPictures[c][r]->Detach();
    m_cellPictures[c][r] = nullptr;
}

void CGameScreen::MoveCellPicture(int fromColumn, int fromRow, int toColumn, int toRow)
{
    StopShake();
    if (m_cellPictures[toColumn][toRow] && m_cellPictures[toColumn][toRow] != m_cellPictures[fromColumn][fromRow])
        m_cellPictures[toColumn][toRow]->Detach();
    m_cellPictures[toColumn][toRow] = m_cellPictures[fromColumn][fromRow];
    m_cellPictures[fromColumn][fromRow] = nullptr;
}

void CGameScreen::SetCellPictureVisible(int c, int r, bool visible)
{
    StopShake();
    if (m_cellPictures[c][r])
        m_cellPictures[c][r]->SetVisible(visible);
    if (m_rocketSprites[c][r] && m_rocketSprites[c][r]->Picture())
        m_rocketSprites[c][r]->Picture()->SetVisible(visible);
}

void CGameScreen::ShowRestingRocket(int c, int r)
{
    RemoveRestingRocket(c, r);
    int x = CellCentreX(c), y = RocketCentreY(r);
    m_rocketSprites[c][r] = new CAnimatedSprite(this, x, y, x + 19, y + 34, m_rocketSurface, 150, 1, false, false);
}

void CGameScreen::RemoveRestingRocket(int c, int r)
{
    CAnimatedSprite* sprite = m_rocketSprites[c][r];
    if (!sprite)
        return;
    sprite->ResetFrame();
    sprite->DetachPicture();
    m_rocketSprites[c][r] = nullptr;
    delete sprite;
}

void CGameScreen::ShowArrivingRocket(int c, int r)
{
    RemoveRestingRocket(c, r);
    int x = CellCentreX(c), y = RocketCentreY(r) + 300;
    CAnimatedSprite* sprite =
        new CAnimatedSprite(this, x, y, x + 19, y + 34, m_rocketSurface, Paced(350), 4, false, false);
    m_rocketSprites[c][r] = sprite;
    CFlyTween* fly = new CFlyTween(this, sprite, x, y, x, RocketCentreY(r), Paced(350), FLY_Y_FALLS);
    fly->Attach(this, 0);
    fly->Start(GetTicks());
}

void CGameScreen::ShowSelectionRing(int c, int r, int colour)
{
    RemoveSelectionEffect();
    int x = CellCentreX(c), y = CellCentreY(r);
    m_selectionEffect =
        new CAnimatedSprite(this, x, y, x + 41, y + 14, m_ringSurfaces[colour], Paced(550), 11, true, false);
}

void CGameScreen::ShowSelectedRocket(int c, int r)
{
    RemoveSelectionEffect();
    int x = CellCentreX(c), y = RocketCentreY(r);
    m_selectionEffect = new CAnimatedSprite(this, x, y, x + 19, y + 34, m_rocketSurface, Paced(150), 4, true, false);
}

void CGameScreen::RemoveSelectionEffect()
{
    StopShake();
    CAnimatedSprite* effect = m_selectionEffect;
    if (!effect)
        return;
    m_selectionEffect = nullptr;
    effect->ResetFrame();
    effect->DetachPicture();
    effect->StopAnimation();
    delete effect;
}

void CGameScreen::ShowNoPath(int c, int r)
{
    // The planet and its ring, or the rocket, shake their heads: a few
    // swings of two pixels from side to side, less and less, over a quarter
    // of a second. Input goes on meanwhile.
    StopShake();
    CWidget* effect = m_selectionEffect ? m_selectionEffect->Picture() : nullptr;
    CWidget* planet = Cell(c, r) == CELL_ROCKET ? nullptr : m_cellPictures[c][r];
    const int y = Cell(c, r) == CELL_ROCKET ? RocketCentreY(r) : CellCentreY(r);
    m_shake = new CShakeTween(planet, CellCentreX(c), CellCentreY(r), effect, CellCentreX(c), y, Paced(NO_PATH_SHAKE_MS),
                              NO_PATH_SHAKE_PIXELS, NO_PATH_SHAKE_SWINGS);
    m_shake->AddRef();
    m_shake->Attach(this, 0);
    m_shake->Start(GetTicks());
}

bool CGameScreen::IsShaking() const
{
    return m_shake && !m_shake->finished;
}

void CGameScreen::StopShake()
{
    CShakeTween* shake = m_shake;
    if (!shake)
        return;
    m_shake = nullptr;
    shake->Finish();
    shake->Detach();
    shake->Release();
}

void CGameScreen::PlaceTravellingObject(int c, int r, bool rocket, int direction)
{
    int x = CellCentreX(c), y = CellCentreY(r);
    if (rocket)
    {
        y = RocketCentreY(r);
        if (m_selectionEffect && m_selectionEffect->Picture())
            m_selectionEffect->Picture()->SetTransform(direction * 90, 100);
    }
    else if (IsInField(m_sourceColumn, m_sourceRow) && m_cellPictures[m_sourceColumn][m_sourceRow])
        m_cellPictures[m_sourceColumn][m_sourceRow]->SetPosition(x, y, ALIGN_CENTER, ALIGN_CENTER);
    if (m_selectionEffect)
        m_selectionEffect->SetCentre(x, y);
}

// ---------------------------------------------------------------------------
// Effects

void CGameScreen::ShowTrailGhost(int x, int y, const RECT& frame, int picture, int duration)
{
    CImageWidget* ghost = new CImageWidget(frame, 9, Gif(picture), true, true);
    ghost->SetPosition(x, y, ALIGN_CENTER, ALIGN_CENTER);
    ghost->Attach(this, 0);
    CFrameTween* fade = new CFrameTween(ghost, true, Paced(duration), 10, FramePasses::Times(1), false, false);
    fade->Attach(this, 0);
    fade->Start(GetTicks());
}

void CGameScreen::ShowExplosion(int x, int y, int duration)
{
    m_looseSprites.Add(
        new CAnimatedSprite(this, x, y, x + 50, y + 47, Gif(PIC_EXPLOSION), Paced(duration), 12, false, true));
}

void CGameScreen::LaunchRocketSprite(int x, int y, int direction)
{
    CAnimatedSprite* sprite =
        new CAnimatedSprite(this, x, y, x + 19, y + 34, m_rocketSurface, Paced(150), 4, true, true);
    m_looseSprites.Add(sprite);
    if (sprite->Picture())
        sprite->Picture()->SetTransform(direction * 90, 100);
    int tx = x, ty = y, mode = FLY_Y_FALLS;
    switch (direction)
    {
    case 0:
        ty = -40;
        mode = FLY_Y_FALLS;
        break;
    case 1:
        tx = x + 280;
        mode = FLY_X_RISES;
        break;
    case 2:
        ty = 360;
        mode = FLY_Y_RISES;
        break;
    default:
        tx = -40;
        mode = FLY_X_FALLS;
        break;
    }
    CFlyTween* fly = new CFlyTween(this, sprite, x, y, tx, ty, Paced(200), mode);
    fly->Attach(this, 0);
    fly->Start(GetTicks());
}

void CGameScreen::ShowBonusPicture() { ShowBonusPopup(this); }

void CGameScreen::ShowMissionItem(int index, int colour)
{
    RemoveMissionItem(index);
    CRotatableImageWidget* item = new CRotatableImageWidget(RECT{142 + 15 * index, 289, 156 + 15 * index, 303}, 60,
                                                            m_seedSurfaces[colour], true, true);
    item->Attach(this, 0);
    m_missionItems[index] = item;
}

void CGameScreen::RemoveMissionItem(int index) { DetachWidget(m_missionItems[index]); }

void CGameScreen::ShowBrick(int slot, int colour)
{
    DetachWidget(m_brickPictures[slot]);
    CImageWidget* brick =
        new CImageWidget(RECT{89 + 23 * slot, 306, 110 + 23 * slot, 311}, 100, Gif(PIC_BRICK_BASE + colour), true, true);
    brick->Attach(this, (colour + 1) * ID_BRICK_UNIT);
    m_brickPictures[slot] = brick;
}

void CGameScreen::RemoveBricks()
{
    for (CWidget*& brick : m_brickPictures)
        DetachWidget(brick);
}

void CGameScreen::ShowScores(int score, int hiScore)
{
    if (m_scoreLabel)
        m_scoreLabel->SetValue(score);
    if (m_hiScoreLabel)
        m_hiScoreLabel->SetValue(hiScore);
}

void CGameScreen::SlideInPanels()
{
    CImageWidget* mission = new CImageWidget(RECT{250, 298, 416, 343}, 10, Gif(PIC_MISSION_PANEL), true, false);
    mission->SetColorKeyFromPixel(0, 0);
    mission->Attach(this, 0);
    m_missionPanel = mission;
    CImageWidget* score = new CImageWidget(RECT{-159, 2, -10, 38}, 10, Gif(PIC_SCORE_PANEL), true, false);
    score->SetColorKeyFromPixel(0, 0);
    score->Attach(this, 0);
    m_scorePanel = score;

    PlaySample(SAMPLE_PANEL_SLIDE, false);
    CSlideTween* slideMission = new CSlideTween(this, mission, 250, 298, 155, 298, Paced(350), SLIDE_X_FALLS);
    slideMission->Attach(this, 0);
    slideMission->Start(GetTicks());
    PlaySample(SAMPLE_PANEL_SLIDE, false);
    CSlideTween* slideScore = new CSlideTween(this, score, -10, 20, 75, 20, Paced(350), SLIDE_X_RISES);
    slideScore->Attach(this, 0);
    slideScore->Start(GetTicks());
}

void CGameScreen::RevealScoreValues()
{
    if (m_scoreLabel)
        m_scoreLabel->SetVisible(true);
    if (m_hiScoreLabel)
        m_hiScoreLabel->SetVisible(true);
}

void CGameScreen::ShowPauseIndicator()
{
    DetachWidget(m_pauseIndicator);
    CImageWidget* indicator = new CImageWidget(RECT{0, 0, 11, 11}, 2, Gif(PIC_PAUSE_INDICATOR), true, false);
    indicator->Attach(this, 0);
    indicator->SetPosition(14, 291, ALIGN_NEAR, ALIGN_CENTER);
    m_pauseIndicator = indicator;
}

void CGameScreen::PauseAnimations() { PauseTweens(GetTicks()); }

void CGameScreen::ResumeAnimations() { ResumeTweens(GetTicks()); }

void CGameScreen::RemovePauseDisplay()
{
    CWidget* label = m_pauseLabel;
    DetachWidget(label);
    m_pauseLabel = nullptr;
    DetachWidget(m_pauseIndicator);
}

void CGameScreen::ShowGameOverLabel()
{
    // TRANSLATORS: game, shown over the full field at the end: at most 215 pixels, large
    // font (about 10 letters).
    m_gameOverLabel = MakeLabel(Tr(u"Game Over!"), FONT_LARGE, 120, 160, ALIGN_CENTER, ALIGN_CENTER, 602, -1);
    FitToWidth(m_gameOverLabel, 215, GetBitmapFont(FONT_SMALL, u"GIF", COLORKEY_FROM_PIXEL, nullptr));
    m_labels.Add(m_gameOverLabel);
}

void CGameScreen::ReleaseGameOverLabel() { m_labels.Remove(m_gameOverLabel); }

void CGameScreen::StartGameMusic()
{
    if (g_musicOn && m_gameMusic)
        m_gameMusic->Play(true);
}

void CGameScreen::StopGameMusic()
{
    if (m_gameMusic)
        m_gameMusic->Stop();
}

void CGameScreen::LeaveAfterGameOver(bool toNameEntry)
{
    // The name entry records the score in the table of the game's mode; the
    // table shows the day of a challenge game.
    ScreenEntry result;
    result.mode = ChallengeDay();
    result.score = (DWORD)Score();
    RequestSwitch(toNameEntry ? SCREEN_NAME_ENTRY : ChallengeDay() ? SCREEN_DAILY_SCORES : SCREEN_HIGHSCORES, result);
}

void CGameScreen::PlaySample(int id, bool loop)
{
    int i = SampleIndex(id);
    if (g_soundOn && i >= 0 && m_samples[i])
        m_samples[i]->Play(loop);
}

void CGameScreen::StopSample(int id)
{
    int i = SampleIndex(id);
    if (i >= 0 && m_samples[i])
        m_samples[i]->Stop();
}

bool CGameScreen::RunFrames(int ms, bool interruptible, bool callUpdate, bool advanceTweens)
{
    // A replay's keys wait for the end of what is running: nothing cuts it
    // short, and nothing pressed meanwhile is lost.
    if (m_watching && m_watchSpeed > 1)
    {
        // Faster than the frames come, the pauses are gathered up until
        // they fill one, so that a fast replay is as fast as it says.
        m_watchPauseOwed += ms > 0 ? ms : 0;
        int due = m_watchPauseOwed / m_watchSpeed;
        if (due * (int)GetFrameRate() < 1000)
            return true;
        m_watchPauseOwed = 0;
        return RunFor(due, false, callUpdate, advanceTweens, true);
    }
    if (m_watching)
        return RunFor(ms, false, callUpdate, advanceTweens, true);
    return RunFor(ms, interruptible, callUpdate, advanceTweens);
}

DWORD CGameScreen::CurrentTicks() { return GetTicks(); }

DWORD CGameScreen::TodaysDay() { return TodaysChallengeDay(); }

// ---------------------------------------------------------------------------
// The game kept for the next start


void CGameScreen::OnTurnCompleted()
{
    if (m_watching)
        return;
    CSavedGame game;
    CaptureGame(&game);
    // Its replay so far goes with it, so that a game that goes on later
    // still has its whole replay.
    std::vector<BYTE> replay;
    CReplay sofar;
    if (GetReplay(&sofar))
        EncodeReplay(sofar, &replay);
    PostSavedGame(game, replay);
}

void CGameScreen::OnGameFinished()
{
    if (m_watching)
        return;
    // A score for a table is kept until its record is stored.
    if (QualifiesForHighScores(Score()))
        PostFinishedGame(CFinishedGame{Score(), ChallengeDay()});
    else
        PostSavedGameRemoval();
}

// ---------------------------------------------------------------------------
// Watching a replay

int CGameScreen::Paced(int ms) const
{
    if (!m_watching || m_watchSpeed <= 1 || ms <= 0)
        return ms;
    int paced = ms / m_watchSpeed;
    return paced > 0 ? paced : 1;
}

void CGameScreen::PlayWatchAction()
{
    if (m_watchNext >= m_watch.actions.size())
    {
        m_watchEnded = true;
        UpdateWatchStatus();
        return;
    }
    BYTE action = m_watch.actions[m_watchNext++];
    size_t before = ReplayLength();
    m_inWatchAction = true;
    if (IsReplayTap(action))
        OnFieldTapped(CellCentreX(action / 8), CellCentreY(action % 8));
    else if (IsReplayBrick(action))
    {
        int colour = action - REPLAY_BRICK_BASE;
        for (int i = 0; i < BricksHeld(); ++i)
            if (BrickColour(i) == colour)
            {
                UseBrick((colour + 1) * ID_BRICK_UNIT);
                break;
            }
    }
    else if (action == REPLAY_PAUSE && IsSelected())
    {
        TogglePause();
        TogglePause();
    }
    m_inWatchAction = false;
    if (!m_watching || IsLeft())
        return;
    // An action that is not this game's ends the replay where it stands.
    if (ReplayLength() != before + 1)
        m_watchEnded = true;
    if (m_watchEnded || (m_watchNext >= m_watch.actions.size() && !IsGameOver()))
    {
        m_watchEnded = true;
        UpdateWatchStatus();
    }
    // A put follows its pick sooner than the next move follows the last.
    int gap = IsSelected() ? WATCH_GAP * 2 / 3 : WATCH_GAP;
    m_watchDue = GetTicks() + (DWORD)Paced(gap);
}

void CGameScreen::StepWatch()
{
    if (m_inWatchAction || m_watchEnded || IsGameOver())
        return;
    PlayWatchAction();
    // A pick goes on to its put, so that a step is a whole move.
    while (m_watching && !IsLeft() && IsSelected() && !m_watchEnded && !IsGameOver())
        PlayWatchAction();
}

void CGameScreen::SetWatchSpeed(int speed)
{
    m_watchSpeed = speed < 1 ? 1 : speed > 8 ? 8 : speed;
    UpdateWatchStatus();
}

void CGameScreen::SetWatchPaused(bool paused)
{
    if (m_watchEnded || IsGameOver())
        paused = false;
    if (paused == m_watchPaused)
        return;
    m_watchPaused = paused;
    if (paused)
        ShowPauseIndicator();
    else
    {
        DetachWidget(m_pauseIndicator);
        // Going on waits a moment before the next action.
        m_watchDue = GetTicks() + (DWORD)Paced(WATCH_GAP / 2);
    }
    UpdateWatchStatus();
}

void CGameScreen::OnWatchAction(int action, DWORD virtualKey)
{
    switch (action)
    {
    case WATCH_KEY_PAUSE:
        SetWatchPaused(!m_watchPaused);
        break;
    case WATCH_KEY_STEP:
        if (m_watchPaused)
            StepWatch();
        break;
    case WATCH_KEY_SPEED:
        SetWatchSpeed((int)(virtualKey - '0'));
        break;
    case WATCH_KEY_FASTER:
        SetWatchSpeed(m_watchSpeed * 2);
        break;
    case WATCH_KEY_SLOWER:
        SetWatchSpeed(m_watchSpeed / 2);
        break;
    case WATCH_KEY_MUTE:
        ToggleMute();
        break;
    case WATCH_KEY_LEAVE:
        LeaveWatch();
        break;
    default:
        break;
    }
}

void CGameScreen::LeaveWatch()
{
    StopGameMusic();
    // A challenge's table shows the day of the replay.
    ScreenEntry entry;
    entry.mode = m_watch.mode;
    RequestSwitch(m_watchReturn, entry);
}

void CGameScreen::ShowWatchCaption()
{
    // Whose game and its score where the title stands, on the same sky; the
    // line below says how it plays.
    CImageWidget* plate = new CImageWidget(RECT{144, 0, 240, 32}, 1,
                                           GetImageSurface(PIC_CAPTION_PLATE, u"JPEG", false, 100), true, false);
    plate->Attach(this, 0);
    // TRANSLATORS: game, top right while a replay is watched, before its score when the
    // player left no name: the whole caption at most 92 pixels, light-blue font.
    std::u16string who = m_watch.name.empty() ? Tr(u"Replay") : m_watch.name;
    who += u" " + AsciiText(std::to_string(m_watch.score));
    m_labels.Add(MakeLabel(who.c_str(), FONT_SMALL, 192, 11, ALIGN_CENTER, ALIGN_CENTER, 602, 0));
    m_watchStatus = MakeLabel(u"", FONT_SMALL, 192, 23, ALIGN_CENTER, ALIGN_CENTER, 602, 0);
    m_labels.Add(m_watchStatus);
    UpdateWatchStatus();
}

CWideString CGameScreen::WatchStatus() const
{
    return m_watchStatus ? const_cast<CLabel*>(m_watchStatus)->GetText() : CWideString();
}

void CGameScreen::UpdateWatchStatus()
{
    if (!m_watchStatus)
        return;
    std::u16string text;
    if (IsGameOver() || m_watchEnded)
        // TRANSLATORS: game, under the replay's caption once the watched game is over: at
        // most 92 pixels, light-blue font.
        text = Tr(u"The end");
    else if (m_watchPaused)
        // TRANSLATORS: game, under the replay's caption while it is held: at most 92 pixels,
        // light-blue font.
        text = Tr(u"Paused");
    else
        // TRANSLATORS: game, under the replay's caption while it plays, before its speed
        // (1, 2, 4 or 8): at most 80 pixels, light-blue font.
        text = Tr(u"Replay x") + AsciiText(std::to_string(m_watchSpeed));
    m_watchStatus->SetText(CWideString(text.c_str()));
    m_watchStatus->SetPosition(192, 23, ALIGN_CENTER, ALIGN_CENTER);
}

void CGameScreen::GameOver()
{
    if (!m_watching)
    {
        // The game's replay goes with its record, and can be shared.
        CReplay replay;
        if (GetReplay(&replay))
            KeepFinishedReplay(replay);
        CGameRules::GameOver();
        return;
    }
    // The end of a replay: the caption as in the game, then the field stays
    // to be looked at until the player goes back.
    m_gameOver = true;
    ShowGameOverLabel();
    RunFrames(200, false, true, true);
    ReleaseGameOverLabel();
    RunFrames(1000, false, false, false);
    StopGameMusic();
    m_watchEnded = true;
    UpdateWatchStatus();
}
