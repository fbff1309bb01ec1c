// The tour: the whole program played headless on the virtual clock through a
// fixed script, with a PNG of every screen and of the game's key moments.
//
//   orbisk_tour [--language CODE] OUTPUT_FOLDER
//
// With --language the program speaks that language (a catalogue of the build
// tree, "de", "pt_BR"); English otherwise.
//
// The game screen of the tour can lay out its field beforehand (the moments a
// player meets only after long games: a line of rockets, a full field), and
// every frame shown, nested frames too, can be caught: a moment is caught on
// the first frame at or after its time, or the first frame on which the game
// reaches the state it waits for.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/FirstScreen.h"
#include "app/Screen.h"
#include "game/GameScreen.h"
#include "game/PlanetField.h"
#include "gd205/png.h"
#include "platform/testcontrol.h"
#include "screens/DailyScoreScreen.h"
#include "game/Replay.h"
#include "game/ShareResult.h"
#include "screens/HelpScreen.h"
#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/OptionsScreen.h"
#include "support/Translate.h"
#include "tests/harness/Harness.h"

namespace
{

// The game screen with a hand on its field.
class CTourGameScreen : public CGameScreen
{
public:
    // Lays out the whole field: values of PlanetField (-1 empty, 0..4
    // planets, 5 rockets, 10..14 seeds), column-major.
    void Stage(const int cells[FIELD_COLUMNS][FIELD_ROWS])
    {
        if (IsSelected())
            Deselect(SelectedColumn(), SelectedRow(), true);
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                RemoveCellPicture(c, r);
                RemoveRestingRocket(c, r);
                CPlanetField::SetCell(c, r, cells[c][r]);
                if (cells[c][r] == CELL_ROCKET)
                    ShowRestingRocket(c, r);
                else if (cells[c][r] != CELL_EMPTY)
                    ShowCellPicture(c, r);
            }
    }
    // Runs once at the end of the next frame, as a step of the game would.
    std::function<void()> next;
    // Sees the drawn frame of a paused game (it lasts one frame and is
    // followed by the minimise, so the window may never show it).
    std::function<void(CGapiSurface*)> whilePaused;
    void OnUpdate(DWORD time) override
    {
        if (IsPaused() && whilePaused)
        {
            whilePaused(GetBackBuffer());
            whilePaused = nullptr;
        }
        CGameScreen::OnUpdate(time);
        if (next)
        {
            auto step = std::move(next);
            next = nullptr;
            step();
            stepped = true;
        }
    }
    // A step changes the field after it was drawn: the next frame shows it.
    bool OnNextUpdate(DWORD tick, DWORD* due) override
    {
        const bool wasStepped = stepped;
        stepped = false;
        if (wasStepped || next || whilePaused)
        {
            *due = tick;
            return true;
        }
        return CGameScreen::OnNextUpdate(tick, due);
    }

private:
    bool stepped = false;
};

CTourGameScreen* g_game = nullptr;

// A daily result as a player shares it: a game of 2432 points on the
// challenge of 21 December 2026.
const char kSharedCode[] =
    "ORBISK1-0Q0MTMM360C01M1F9MMC4538M40SM1H89R90ME7NMX82T8GXBNJY6E6KMMXPEF420ZR00VHWG8KZ02GY85QY8YTFRY3J70MZHXKY"
    "EVFZPNZBE07G7PYC42ZW050DZE5DFXEVEXT5Q6CCW3NSAB574E6N685GSMKDSV9N85XAPWCZC0C5FJGG7C3QNQ5MHNFN16YVS39T2HE31CGZ3C"
    "KQDKVQ6XGHHBNPDGC8DSA6PE1SVEQ5RHA9D275V4DEKE1VSQ5TCTETAN9XFXDPDEKV6CGYDCY9MQ7HK0J8GRFAB2ACRWXZ59JH0MG4G2B193D4"
    "9VNRNKR5JZ1C174EHMG23P1K4CQRPK2F1A8P8H91H8P5B2CMS7VYZSZ37W";

void RegisterTourScreens()
{
    RegisterScreen(new CFirstScreen(InterruptedGameSource()));
    g_game = new CTourGameScreen();
    RegisterScreen(g_game);
    RegisterScreen(new CHighScoreScreen());
    RegisterScreen(new CMainMenuScreen());
    RegisterScreen(new COptionsScreen());
    RegisterScreen(new CHelpScreen());
    RegisterScreen(new CNameEntryScreen());
    RegisterScreen(new CDailyScoreScreen());
}

class CTour
{
public:
    explicit CTour(const std::string& folder) : m_folder(folder)
    {
        HarnessOptions options;
        options.registryFile = folder + "/tour-registry.reg";
        m_h = new CHarness(options);
        m_h->OnFrameShown([this] { FrameShown(); });
    }
    ~CTour() { delete m_h; }

    CHarness& H() { return *m_h; }
    int Id()
    {
        CScreen* s = m_h->CurrentScreen();
        return s ? s->GetId() : -1;
    }
    bool WaitFor(int id, DWORD limit = 20000)
    {
        return m_h->RunUntil([&] { return Id() == id; }, limit);
    }
    // A tap now, then the frames that follow for the given time.
    void Tap(int x, int y, DWORD settle = 200)
    {
        m_h->Tap(m_h->Elapsed() + 1, x, y);
        m_h->RunFor(settle);
    }
    void TapCell(int c, int r, DWORD settle = 200) { Tap(CellCentreX(c), CellCentreY(r), settle); }

    // The first frame shown at or after a time (from now, in ms).
    void CatchAfter(DWORD delay, const std::string& name)
    {
        DWORD at = m_h->Elapsed() + delay;
        m_wants.push_back({name, [this, at] { return static_cast<LONG>(m_h->Elapsed() - at) >= 0; }, 0});
    }
    // The frame shown a few frames after the state first holds.
    void CatchWhen(const std::function<bool()>& state, const std::string& name, int framesLater = 0)
    {
        m_wants.push_back({name, state, framesLater});
    }
    // The frame on the screen now.
    void Shot(const std::string& name)
    {
        std::vector<DWORD> pixels;
        if (m_h->LastFrame(&pixels))
            Write(name, pixels);
    }
    int Missed()
    {
        for (const Want& w : m_wants)
            std::fprintf(stderr, "orbisk_tour: moment not caught: %s\n", w.name.c_str());
        return (int)m_wants.size();
    }
    int Written() const { return m_written; }
    int Failed() const { return m_failed; }
    void Write(const std::string& name, const CGapiSurface& frame)
    {
        std::string path = m_folder + "/" + name + ".png";
        if (SUCCEEDED(GdWritePng(path.c_str(), frame)))
        {
            std::printf("%s\n", path.c_str());
            ++m_written;
        }
        else
        {
            std::fprintf(stderr, "orbisk_tour: could not write %s\n", path.c_str());
            ++m_failed;
        }
    }

private:
    struct Want
    {
        std::string name;
        std::function<bool()> state;
        int framesLater;
        bool held = false;
    };

    void FrameShown()
    {
        for (size_t i = 0; i < m_wants.size();)
        {
            Want& w = m_wants[i];
            if (!w.held && w.state())
                w.held = true;
            if (w.held && w.framesLater-- <= 0)
            {
                std::vector<DWORD> pixels;
                if (TestGetLastFrame(&pixels))
                    Write(w.name, pixels);
                m_wants.erase(m_wants.begin() + (std::ptrdiff_t)i);
                continue;
            }
            ++i;
        }
    }
    void Write(const std::string& name, const std::vector<DWORD>& pixels)
    {
        std::string path = m_folder + "/" + name + ".png";
        if (SUCCEEDED(GdWritePng(path.c_str(), pixels.data(), 240, 320, 240)))
        {
            std::printf("%s\n", path.c_str());
            ++m_written;
        }
        else
        {
            std::fprintf(stderr, "orbisk_tour: could not write %s\n", path.c_str());
            ++m_failed;
        }
    }

    std::string m_folder;
    CHarness* m_h = nullptr;
    std::vector<Want> m_wants;
    int m_written = 0;
    int m_failed = 0;
};

// A field without a line anywhere: colour (c + 2r) mod 5 never repeats along
// a row, a column or a diagonal.
void CalmField(int cells[FIELD_COLUMNS][FIELD_ROWS])
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            cells[c][r] = (c + 2 * r) % PLANET_COLOURS;
}

void EmptyField(int cells[FIELD_COLUMNS][FIELD_ROWS])
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            cells[c][r] = CELL_EMPTY;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage = "usage: orbisk_tour [--language CODE] OUTPUT_FOLDER\n"
                        "Plays the program headless through a fixed script and writes a PNG of\n"
                        "every screen and of the game's key moments into OUTPUT_FOLDER.\n";
    std::string language;
    if (argc == 4 && std::string(argv[1]) == "--language")
    {
        language = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("ORBISK_SCRATCH"))
        setenv("ORBISK_SCRATCH", folder.c_str(), 1);
    // A shared result is written beside the pictures, never into the home.
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);

    // One calendar day for every run, so that the challenge is the same.
    SYSTEMTIME day = {};
    day.wYear = 2026;
    day.wMonth = 12;
    day.wDay = 21;
    day.wHour = 18;
    TestSetLocalTime(&day);

    SetLanguageForTesting(language.empty() ? "C" : language.c_str(), ORBISK_BUILD_LOCALEDIR);

    CTour tour(folder);
    CHarness& h = tour.H();
    RegisterTourScreens();

    // The opening: the logo fading in on black, then the title with its ring.
    if (!h.Start())
    {
        std::fprintf(stderr, "orbisk_tour: the program did not start\n");
        return 1;
    }
    tour.CatchAfter(700, "01-opening-logo");
    tour.CatchAfter(2600, "02-opening-loading");
    if (!tour.WaitFor(SCREEN_MENU, 30000))
    {
        std::fprintf(stderr, "orbisk_tour: the program did not reach its menu\n");
        return 1;
    }
    h.RunFor(300);
    tour.Shot("03-menu");

    // Into a game: the menu's highlight, the panels sliding in, the mission bar.
    tour.CatchAfter(60, "04-menu-highlight");
    tour.CatchWhen([&] { return tour.Id() == SCREEN_GAME; }, "05-game-opening-panels", 5);
    tour.Tap(120, 81, 0);
    tour.WaitFor(SCREEN_GAME);
    h.RunFor(1500);
    tour.Shot("06-game-mission-bar");

    // A line of the mission's colour: selected, on its way with its trail,
    // exploding.
    int cells[FIELD_COLUMNS][FIELD_ROWS];
    int colour = g_game->MissionColour(g_game->MissionPosition());
    int other = (colour + 1) % PLANET_COLOURS;
    EmptyField(cells);
    for (int c = 1; c <= 3; ++c)
        cells[c][6] = colour;
    cells[7][1] = colour;
    cells[2][3] = other;
    cells[5][4] = 10 + other;
    cells[6][2] = 10 + (colour + 3) % PLANET_COLOURS;
    g_game->next = [&] { g_game->Stage(cells); };
    h.RunFor(100);
    tour.TapCell(7, 1, 600);
    tour.Shot("07-game-planet-selected");
    tour.CatchAfter(180, "08-game-journey-trail");
    tour.CatchWhen([&] { return g_game->LooseSpriteCount() > 0; }, "09-game-explosion", 4);
    tour.TapCell(4, 6, 3000);
    tour.Shot("10-game-line-scored");

    // Five in a row earn a brick.
    colour = g_game->MissionColour(g_game->MissionPosition());
    EmptyField(cells);
    for (int c = 0; c < 4; ++c)
        cells[c][2] = colour;
    cells[6][6] = colour;
    cells[5][0] = (colour + 2) % PLANET_COLOURS;
    g_game->next = [&] { g_game->Stage(cells); };
    h.RunFor(100);
    tour.TapCell(6, 6, 300);
    tour.TapCell(4, 2, 3000);
    tour.Shot("11-game-brick");

    // A reward rocket arrives; then a line of four rockets flies off with the
    // bonus caption.
    g_game->next = [&] {
        tour.CatchAfter(250, "12-game-rocket-arrives");
        g_game->AwardRocket();
    };
    h.RunFor(3000);
    EmptyField(cells);
    for (int c = 2; c < 5; ++c)
        cells[c][4] = CELL_ROCKET;
    cells[5][1] = CELL_ROCKET;
    cells[1][1] = 2;
    g_game->next = [&] { g_game->Stage(cells); };
    h.RunFor(100);
    tour.TapCell(5, 1, 400);
    tour.Shot("13-game-rocket-selected");
    tour.CatchWhen([&] { return g_game->LooseSpriteCount() >= 4; }, "14-game-rockets-fly-off", 1);
    tour.CatchWhen([&] { return g_game->LooseSpriteCount() >= 4; }, "15-game-bonus-caption", 14);
    tour.TapCell(5, 4, 4000);

    // Mute, then pause: "Pause..." for one frame, the window goes down and
    // comes back.
    tour.Tap(25, 306, 300);
    tour.Shot("16-game-muted");
    tour.Tap(25, 306, 300);
    g_game->whilePaused = [&](CGapiSurface* frame) { tour.Write("17-game-pause", *frame); };
    tour.Tap(25, 290, 500);
    h.Restore(h.Elapsed() + 1);
    h.RunFor(500);

    // A full field: the last move ends the game, and the record is "Ann".
    auto stageFullField = [&] {
        CalmField(cells);
        cells[0][0] = 10 + 1;
        cells[1][0] = 10 + 3;
        g_game->next = [&] { g_game->Stage(cells); };
        h.RunFor(100);
    };
    auto lastMoveToTheNameEntry = [&] {
        tour.TapCell(0, 1, 300);
        tour.TapCell(0, 0, 0);
        tour.WaitFor(SCREEN_NAME_ENTRY, 20000);
        h.RunFor(500);
    };
    auto typeAnn = [&] {
        // Shift, A, n, n on the on-screen keyboard.
        tour.Tap(13 + 20, 140 + 30 + 7);
        tour.Tap(13 + 41 + 7, 140 + 30 + 7);
        tour.Tap(13 + 51 + 75 + 7, 140 + 45 + 7);
        tour.Tap(13 + 51 + 75 + 7, 140 + 45 + 7);
    };
    stageFullField();
    // Game over stands still: the first frame of it is the one.
    tour.CatchWhen([&] { return g_game->IsGameOver(); }, "18-game-over");
    lastMoveToTheNameEntry();
    typeAnn();
    tour.Shot("19-name-entry-keyboard");
    tour.Tap(195, 248, 500);
    tour.WaitFor(SCREEN_HIGHSCORES);
    h.RunFor(300);
    tour.Shot("20-high-scores");

    // The other screens of the menu.
    tour.Tap(30, 89, 500);
    tour.WaitFor(SCREEN_MENU);
    tour.Tap(120, 138, 500);
    tour.WaitFor(SCREEN_OPTIONS);
    tour.Shot("21-options");
    tour.Tap(30, 89, 500);
    tour.WaitFor(SCREEN_MENU);
    tour.Tap(120, 119, 500);
    tour.WaitFor(SCREEN_HELP);
    tour.Shot("22-help");
    h.StylusDown(h.Elapsed() + 1, 224, 98);
    for (int i = 1; i <= 10; ++i)
        h.StylusMove(h.Elapsed() + 1 + 40 * i, 224, 98 + 17 * i);
    h.StylusUp(h.Elapsed() + 450, 224, 268);
    h.RunFor(800);
    tour.Shot("23-help-scrolled");
    tour.Tap(25, 74, 500);
    tour.WaitFor(SCREEN_MENU);

    // The daily challenge: its caption in place of the title, then a game
    // over that enters the day's table.
    tour.Tap(122, 157, 0);
    tour.WaitFor(SCREEN_GAME);
    h.RunFor(1500);
    tour.Shot("24-daily-challenge");
    colour = g_game->MissionColour(g_game->MissionPosition());
    EmptyField(cells);
    for (int c = 1; c <= 3; ++c)
        cells[c][6] = colour;
    cells[7][1] = colour;
    g_game->next = [&] { g_game->Stage(cells); };
    h.RunFor(100);
    tour.TapCell(7, 1, 300);
    tour.TapCell(4, 6, 3000);
    stageFullField();
    lastMoveToTheNameEntry();
    typeAnn();
    tour.Tap(195, 248, 500);
    tour.WaitFor(SCREEN_DAILY_SCORES);
    h.RunFor(300);
    tour.Shot("25-daily-table");

    // Sharing the day's result: S puts the text on the clipboard and in a
    // file; the line under the table says so.
    h.Key(h.Elapsed() + 1, 'S');
    h.RunFor(300);
    tour.Shot("29-daily-shared");
    // A code someone shared, pasted with Ctrl+V: checked against the day's
    // game, then watched with Enter, at 1x and at 8x, and paused.
    {
        CReplay shared;
        DecodeReplayCode(kSharedCode, &shared, nullptr);
        std::string text = ShareText(shared);
        if (FILE* f = std::fopen((folder + "/share-text.txt").c_str(), "w"))
        {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
        PlatformSetClipboardText(text);
        DWORD at = h.Elapsed() + 1;
        h.KeyDown(at, VK_CONTROL);
        h.KeyDown(at + 5, 'V');
        h.KeyUp(at + 15, 'V');
        h.KeyUp(at + 20, VK_CONTROL);
        h.RunFor(300);
        tour.Shot("30-daily-code-checked");
        h.Key(h.Elapsed() + 1, VK_RETURN);
        tour.WaitFor(SCREEN_GAME);
        h.RunUntil([&] { return g_game->WatchPosition() >= 40; }, 120000);
        h.RunFor(250);
        tour.Shot("31-replay-watching");
        h.Key(h.Elapsed() + 1, '8');
        h.RunUntil([&] { return g_game->WatchPosition() >= 200; }, 120000);
        h.Key(h.Elapsed() + 1, VK_SPACE);
        h.RunFor(1500);
        tour.Shot("32-replay-paused-8x");
        h.Key(h.Elapsed() + 1, VK_ESCAPE);
        tour.WaitFor(SCREEN_DAILY_SCORES);
        h.RunFor(300);
    }
    tour.Tap(30, 89, 500);
    tour.WaitFor(SCREEN_MENU);

    // A game by the keyboard: the cell cursor's corner brackets over a
    // planet, then over the same planet picked up, its ring whole.
    auto key = [&](UINT k, DWORD settle = 150) {
        h.Key(h.Elapsed() + 1, k);
        h.RunFor(settle);
    };
    key(VK_RETURN, 0);
    tour.WaitFor(SCREEN_GAME);
    h.RunFor(1500);
    EmptyField(cells);
    for (int c = 0; c < PLANET_COLOURS; ++c)
        cells[c + 1][2] = c;
    cells[6][2] = 12;
    cells[2][1] = 3;
    cells[2][3] = 4;
    g_game->next = [&] { g_game->Stage(cells); };
    h.RunFor(100);
    key(VK_RIGHT);   // the first arrow shows the cursor where it stands
    for (int step = 0; step < 2; ++step)
        key(VK_RIGHT);
    for (int step = 0; step < 2; ++step)
        key(VK_DOWN);
    tour.Shot("26-game-keyboard-cursor");
    key(VK_SPACE, 400);
    tour.Shot("27-game-keyboard-cursor-picked-up");
    // Walled in, it cannot go to the far corner: it shakes its head.
    tour.CatchAfter(70, "28-game-no-path-shake");
    tour.TapCell(7, 7, 400);
    // Escape asks before the game is given up; Escape again plays on.
    key(VK_ESCAPE, 200);
    tour.Shot("29-game-give-up-question");
    key(VK_ESCAPE, 200);
    tour.Tap(25, 276, 500);
    tour.WaitFor(SCREEN_MENU);
    tour.Tap(120, 195, 500);
    h.RunFor(1000);
    bool ended = h.HasEnded();
    h.Finish();

    int missed = tour.Missed();
    std::printf("orbisk_tour: %d pictures written, %d moments missed%s\n", tour.Written(), missed,
                ended ? "" : ", the program did not end at EXIT");
    return missed == 0 && tour.Failed() == 0 && ended ? 0 : 1;
}
