// Whole sessions that end badly: the window closed in the middle of the
// opening, of a journey and of game over; the process killed at any moment of
// play or of a save. What was stored must survive whole.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "gd205/png.h"
#include "platform/testcontrol.h"
#include "support/RegKey.h"
#include "support/WideString.h"
#include "tests/faults/Program.h"
#include "tests/game/GameSession.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

HarnessOptions KeptRegistry(const std::string& file)
{
    HarnessOptions options;
    options.registryFile = file;
    options.keepRegistry = true;
    return options;
}

// The shortest move that makes no line: the field fills fastest.
bool QuietMove(BotMove* out)
{
    bool found = false;
    for (const BotMove& m : BotLegalMoves())
        if (m.line < 4 && (!found || m.distance < out->distance))
            *out = m, found = true;
    if (!found)
        for (const BotMove& m : BotLegalMoves())
            *out = m, found = true;
    return found;
}

uint64_t GridHash()
{
    uint64_t hash = 1469598103934665603ull;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            hash = (hash ^ (uint64_t)(CPlanetField::Cell(c, r) + 7)) * 1099511628211ull;
    return hash;
}

struct Played
{
    int moves = 0;
    DWORD lastTap = 0;       // the last move's second tap
    DWORD left = 0;          // when the game screen was left (or the run ended)
    uint64_t beforeLast = 0; // the field before the move numbered closeOnMove
};

// Plays quiet moves until the game is over. On the move numbered closeOnMove
// the window's close button is pressed closeDelay ms after its second tap.
Played PlayToGameOver(GameSession& s, int closeOnMove = 0, DWORD closeDelay = 0)
{
    Played p;
    BotMove m;
    while (s.ScreenId() == SCREEN_GAME && !s.h.HasEnded() && p.moves < 400 && QuietMove(&m))
    {
        ++p.moves;
        if (p.moves == closeOnMove)
            p.beforeLast = GridHash();
        s.TapCell(m.sc, m.sr);
        if (s.ScreenId() != SCREEN_GAME || s.h.HasEnded())
            break;
        DWORD at = s.h.Elapsed() + 1;
        p.lastTap = at;
        if (p.moves == closeOnMove)
            s.h.Close(at + closeDelay);
        s.h.Tap(at, CellCentreX(m.dc), CellCentreY(m.dr));
        while (s.ScreenId() == SCREEN_GAME && s.h.Elapsed() < at + 150)
            if (!s.h.RunFrames(1))
                break;
    }
    p.left = s.h.Elapsed();
    return p;
}

// After a close: the run ended by itself, without an error, settings saved.
void ExpectClosedWell(GameSession& s, const std::string& file)
{
    EXPECT_TRUE(s.h.RunFor(10000) == false) << "the run goes on after the close";
    EXPECT_TRUE(s.h.HasEnded());
    EXPECT_EQ(s.h.App().GetErrorText()[0], 0);
    EXPECT_FALSE(s.h.App().WasErrorShown());
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("\"SOUND_VOLUME\"=dword:00000009"), std::string::npos) << text;
    EXPECT_NE(text.find("\"MUSIC_VOLUME\"=dword:00000011"), std::string::npos) << text;
    EXPECT_NE(text.find("\"RECORD_SCORE\"=dword:00000456"), std::string::npos) << text;
}

void SaveLastFrame(CHarness& h, const std::string& path)
{
    std::vector<DWORD> pixels;
    if (h.LastFrame(&pixels))
        GdWritePng(path.c_str(), pixels.data(), 240, 320, 240);
}

}  // namespace

TEST(SessionFaults, WindowClosedDuringTheOpening)
{
    std::string file = Scratch("close-opening") + "/registry.reg";
    WriteFile(file, kPlayersRegistry);
    GameSession s(KeptRegistry(file));
    RegisterProgramScreens();
    ASSERT_TRUE(s.h.Start());
    s.h.Close(800);   // the logo is fading in
    ExpectClosedWell(s, file);
}

TEST(SessionFaults, WindowClosedDuringAJourney)
{
    std::string file = Scratch("close-journey") + "/registry.reg";
    WriteFile(file, kPlayersRegistry);
    GameSession s(KeptRegistry(file));
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    s.h.RunFor(600);
    // The longest way a planet can travel.
    BotMove longest{};
    for (const BotMove& m : BotLegalMoves())
        if (m.distance > longest.distance)
            longest = m;
    ASSERT_GE(longest.distance, 3);
    s.TapCell(longest.sc, longest.sr);
    ASSERT_TRUE(s.Game()->IsSelected());
    DWORD at = s.h.Elapsed() + 1;
    s.h.Tap(at, CellCentreX(longest.dc), CellCentreY(longest.dr));
    s.h.Close(at + 80);
    ExpectClosedWell(s, file);
}

// Game over lasts from the last move's landing to the switch; the session is
// played twice the same way (the virtual clock makes it so), the second time
// closed in the middle of "Game Over!".
TEST(SessionFaults, WindowClosedDuringGameOver)
{
    std::string dir = Scratch("close-gameover");
    std::string file = dir + "/registry.reg";
    Played first;
    {
        WriteFile(file, kPlayersRegistry);
        GameSession s(KeptRegistry(file));
        ASSERT_TRUE(s.Start());
        ASSERT_TRUE(s.EnterGame());
        first = PlayToGameOver(s);
        ASSERT_NE(s.ScreenId(), SCREEN_GAME) << first.moves << " moves";
        ASSERT_TRUE(s.Game()->IsGameOver());
    }
    ASSERT_GT(first.left - first.lastTap, 1200u) << "game over shows for 1.2 s";
    {
        WriteFile(file, kPlayersRegistry);
        GameSession s(KeptRegistry(file));
        ASSERT_TRUE(s.Start());
        ASSERT_TRUE(s.EnterGame());
        Played second = PlayToGameOver(s, first.moves, first.left - first.lastTap - 600);
        EXPECT_EQ(second.moves, first.moves);
        EXPECT_EQ(second.lastTap, first.lastTap) << "the second session went another way";
        SaveLastFrame(s.h, dir + "/closed.png");
        ExpectClosedWell(s, file);
    }
}

namespace
{
std::atomic<int> g_killSave{0}; // the registry save, from 1, at whose step the child dies
int g_killStep = 0;
std::atomic<int> g_saves{0};

void DieAtStep(int step)
{
    int save = step == TEST_REGISTRY_SAVE_CREATED ? ++g_saves : g_saves.load();
    if (save == g_killSave && step == g_killStep)
        raise(SIGKILL);
}
} // namespace

// A child plays and changes options without end (every change is saved);
// it is killed again and again, at a moment taken from its own progress: at
// one step (the temporary file made, written, forced to disk, renamed) of
// its n-th save. Each time the file reads back whole: the record and the
// other settings as they were, the volume old or new.
TEST(SessionFaults, KilledAtAnyMomentTheFileReadsBackWhole)
{
    std::string dir = Scratch("killed");
    std::string file = dir + "/registry.reg";
    WriteFile(file, kPlayersRegistry);
    std::mt19937 random(12345);
    bool saved = false;
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const int killSave = 1 + (int)(random() % 12);
        const int killStep = (int)(random() % 4);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            g_killSave = killSave;
            g_killStep = killStep;
            TestRegistrySetSaveHook(&DieAtStep);
            {
                GameSession s(KeptRegistry(file));
                bool started = s.StartToMenuOrGame();
                // A game the last round was killed in goes on: it is given up.
                if (started && s.ScreenId() == SCREEN_GAME)
                {
                    s.h.RunFor(1000);
                    s.Tap(kExitButton);
                }
                if (started)
                    for (int k = 0;; ++k)
                    {
                        s.Tap(120, 138);               // OPTIONS
                        s.Tap(100 + (k * 37) % 100, 147);   // the sound volume track
                        s.Tap(30, 89);                 // MENU: saved
                        if (k % 3 == 0 && s.EnterGame())
                        {
                            s.h.RunFor(500);
                            BotMove m;
                            if (QuietMove(&m))
                                s.Move(m);
                            s.Tap(kExitButton);
                        }
                    }
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

        // A torn registry file would be kept aside as unreadable.
        for (const auto& entry : fs::directory_iterator(dir))
        {
            std::string name = entry.path().filename().string();
            ASSERT_EQ(name.find(".bad-"), std::string::npos) << name;
        }
        std::string text = ReadFile(file);
        ASSERT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
        TestRegistryUseFile(file);
        for (const auto& entry : fs::directory_iterator(dir))
        {
            const std::string name = entry.path().filename().string();
            ASSERT_EQ(name.find(".bad-"), std::string::npos) << text;
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " was left after the start";
        }
        CRegKey settings;
        ASSERT_TRUE(settings.Open(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk")) << text;
        DWORD volume = 99, music = 0;
        ASSERT_TRUE(settings.GetDword(u"SOUND_VOLUME", volume));
        EXPECT_LE(volume, 64u);
        saved = saved || volume != 9;
        ASSERT_TRUE(settings.GetDword(u"MUSIC_VOLUME", music));
        EXPECT_EQ(music, 0x11u);
        settings.Close();
        CRegKey record;
        ASSERT_TRUE(record.Open(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk\\Tournaments\\0\\0")) << text;
        CWideString name;
        DWORD score = 0;
        ASSERT_TRUE(record.GetString(u"PLAYER_NAME", name));
        EXPECT_TRUE(name == CWideString(u"Ann \"the first\""));
        ASSERT_TRUE(record.GetDword(u"RECORD_SCORE", score));
        EXPECT_EQ(score, 0x456u);
        record.Close();
    }
    EXPECT_TRUE(saved) << "no round got as far as a save";
}
