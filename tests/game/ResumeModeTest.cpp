// Resumed games in their own mode, and saved data that cannot be resumed.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "game/DailyChallenge.h"
#include "game/SavedGame.h"
#include "game/SavedGameStore.h"
#include "platform/testcontrol.h"
#include "support/RegKey.h"
#include "tests/faults/Program.h"

namespace
{
SYSTEMTIME LocalDay(int year, int month, int day)
{
    SYSTEMTIME t = {};
    t.wYear = (WORD)year;
    t.wMonth = (WORD)month;
    t.wDay = (WORD)day;
    t.wHour = 20;
    return t;
}
}  // namespace

// A challenge game left on its day goes on as that day's challenge the day
// after: its caption, its seed's sequence, and its record for that day.
TEST(Resume, AChallengeGameGoesOnInItsOwnMode)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string file = std::string(scratch && *scratch ? scratch : ".") + "/resume-challenge.reg";
    const int kMenuTournament[2] = {122, 157};
    DWORD day = 0;
    CSavedGame left;
    {
        SYSTEMTIME today = LocalDay(2026, 12, 21);
        ASSERT_TRUE(TestSetLocalTime(&today));
        GameSession s(KeptRegistryFile(file, false, 5000));
        ASSERT_TRUE(s.Start());
        s.Tap(kMenuTournament);
        ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
        RestGame(s);
        day = s.Game()->ChallengeDay();
        ASSERT_NE(day, 0u);
        for (int i = 0; i < 6 && s.ScreenId() == SCREEN_GAME; ++i)
        {
            BotMove m;
            ASSERT_TRUE(BotMissionMove(s.Game()->MissionColour(s.Game()->MissionPosition()), &m));
            s.Move(m);
            RestGame(s);
        }
        s.Game()->CaptureGame(&left);
        EXPECT_EQ(left.mode, day);
    }
    SYSTEMTIME tomorrow = LocalDay(2026, 12, 22);
    ASSERT_TRUE(TestSetLocalTime(&tomorrow));
    GameSession s(KeptRegistryFile(file, true, 777));
    ASSERT_TRUE(s.Start(SCREEN_GAME));
    RestGame(s);
    EXPECT_EQ(s.Game()->ChallengeDay(), day) << "the game went on as another mode";
    CSavedGame resumed;
    s.Game()->CaptureGame(&resumed);
    EXPECT_TRUE(resumed == left);
    for (int i = 0; i < 600 && s.ScreenId() == SCREEN_GAME; ++i)
    {
        std::vector<BotMove> moves = BotLegalMoves();
        ASSERT_FALSE(moves.empty());
        s.Move(moves[0]);
    }
    s.h.RunUntil([&] { return s.ScreenId() != SCREEN_GAME; }, 5000);
    EXPECT_EQ(s.Entry().mode, day) << "the record goes to the day the game was the challenge of";
    EXPECT_TRUE(s.ScreenId() == SCREEN_NAME_ENTRY || s.ScreenId() == SCREEN_DAILY_SCORES) << s.ScreenId();
    TestSetLocalTime(nullptr);
}

namespace
{
std::string HexValue(const std::vector<BYTE>& bytes)
{
    std::string text = "\"GAME\"=hex:";
    char two[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += (i ? "," : "") + std::string(two);
    }
    return text + "\n";
}

// A game a player could have left: some planets, seeds and a rocket.
CSavedGame PlausibleGame()
{
    CSavedGame g;
    for (auto& column : g.cells)
        for (int& v : column)
            v = CELL_EMPTY;
    g.cells[0][0] = 2;
    g.cells[3][4] = CELL_ROCKET;
    g.cells[5][5] = CELL_SEED_BASE + 1;
    g.cells[7][7] = 4;
    g.randomState = 123456789;
    g.score = 340;
    g.hiScore = 1110;
    g.multiplier = 3;
    g.missionPosition = 2;
    g.missionColours[0] = 4;
    g.bricksHeld = 1;
    g.brickColours[0] = 3;
    g.movesPlayed = 41;
    return g;
}

// The bytes of a finished game's score waiting for its record.
std::vector<BYTE> Finished(DWORD score, DWORD mode)
{
    std::vector<BYTE> bytes = {'O', 'R', 'B', 'F', 1, 0, 8, 0};
    for (DWORD value : {score, mode})
        for (int i = 0; i < 4; ++i)
            bytes.push_back((BYTE)(value >> (8 * i)));
    DWORD crc = (DWORD)crc32(crc32(0L, Z_NULL, 0), bytes.data(), (uInt)bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back((BYTE)(crc >> (8 * i)));
    return bytes;
}

std::vector<BYTE> Encoded(const CSavedGame& g)
{
    std::vector<BYTE> bytes;
    EXPECT_TRUE(EncodeSavedGame(g, &bytes));
    return bytes;
}

}  // namespace

// Saved data that is not a game this program keeps: the menu as on any
// start, one line on standard error, the value gone, settings and records
// as they were. A good value beside them goes to the game, silently.
TEST(Resume, BadSavedDataIsDroppedWithOneLineAndTheMenu)
{
    std::vector<BYTE> good = Encoded(PlausibleGame());
    auto with = [](std::function<void(CSavedGame&)> spoil) {
        CSavedGame g = PlausibleGame();
        spoil(g);
        return HexValue(Encoded(g));
    };
    std::vector<BYTE> version = good, checksum = good, truncated(good.begin(), good.end() - 9);
    version[4] = 2;
    checksum[20] ^= 0x40;
    const struct
    {
        const char* what;
        std::string value;
        const char* reason;  // what the line says
    } cases[] = {
        {"a good game", HexValue(good), ""},
        {"another format version", HexValue(version), "version"},
        {"a bad checksum", HexValue(checksum), "checksum"},
        {"cut short", HexValue(truncated), "size"},
        {"no bytes", "\"GAME\"=hex:\n", "not a saved game"},
        {"a number instead of bytes", "\"GAME\"=dword:00000001\n", "not a saved game"},
        {"a colour out of range", with([](CSavedGame& g) { g.missionColours[3] = 5; }), "colour"},
        {"a cell out of range", with([](CSavedGame& g) { g.cells[2][2] = 9; }), "cell"},
        {"a full field", with([](CSavedGame& g) {
             for (auto& column : g.cells)
                 for (int& v : column)
                     v = 1;
         }), "full field"},
        {"a negative score", with([](CSavedGame& g) { g.score = -5; }), "score"},
        {"a challenge forty years ahead",
         with([](CSavedGame& g) { g.mode = TodaysChallengeDay() + 14610 * MINUTES_PER_DAY; }), "after tomorrow"},
        {"a field with nothing grown", with([](CSavedGame& g) {
             for (auto& column : g.cells)
                 for (int& v : column)
                     v = IsSeed(v) ? v : CELL_EMPTY;
         }), "nothing grown"},
        {"two bricks of a colour", with([](CSavedGame& g) {
             g.bricksHeld = 2;
             g.brickColours[1] = 3;
         }), "brick"},
        {"a random state of 0", with([](CSavedGame& g) { g.randomState = 0; }), "random"},
        {"a mode that is no day", with([](CSavedGame& g) { g.mode = 1441; }), "mode"},
        {"a finished game with a bad checksum", HexValue([] {
             std::vector<BYTE> f = Finished(5000, 0);
             f[9] ^= 1;
             return f;
         }()), "checksum"},
        {"a finished challenge of a day forty years ahead",
         HexValue(Finished(5000, TodaysChallengeDay() + 14610 * MINUTES_PER_DAY)), "challenge day"},
    };
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string dir = std::string(scratch && *scratch ? scratch : ".");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool isGood = std::string(c.what) == "a good game";
        std::string file = dir + "/resume-bad.reg";
        {
            FILE* f = std::fopen(file.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(faults::kPlayersRegistry, f);
            std::fputs("\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\SavedGame]\n", f);
            std::fputs(c.value.c_str(), f);
            std::fclose(f);
        }
        std::vector<std::string> lines;
        {
            faults::CStderrToFile capture(dir + "/resume-bad.stderr");
            GameSession s(KeptRegistryFile(file, true, 1000));
            ASSERT_TRUE(s.Start(isGood ? SCREEN_GAME : SCREEN_MENU));
            if (isGood)
            {
                EXPECT_EQ(s.Game()->Score(), 340);
                EXPECT_EQ(s.Game()->BricksHeld(), 1);
                EXPECT_EQ(CPlanetField::Cell(3, 4), CELL_ROCKET);
            }
            lines = capture.Lines();
        }
        if (isGood)
        {
            EXPECT_TRUE(lines.empty()) << lines[0];
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].rfind("orbisk: the interrupted game cannot go on (", 0) == 0 ||
                    lines[0].rfind("orbisk: the finished game's score cannot be recorded (", 0) == 0)
            << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        TestRegistryUseFile(file);
        CRegKey key;
        EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH)) << "the bad value is kept";
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk"));
        DWORD volume = 0, music = 0;
        EXPECT_TRUE(key.GetDword(u"SOUND_VOLUME", volume) && volume == 9);
        EXPECT_TRUE(key.GetDword(u"MUSIC_VOLUME", music) && music == 0x11);
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk\\Tournaments\\0\\0"));
        DWORD score = 0;
        CWideString name;
        EXPECT_TRUE(key.GetDword(u"RECORD_SCORE", score) && score == 0x456u);
        EXPECT_TRUE(key.GetString(u"PLAYER_NAME", name) && name == CWideString(u"Ann \"the first\""));
    }
}

namespace
{
// A game one move from its end: every cell grown but a seed in the corner,
// and the planet above it goes there; the seed comes back where the planet
// stood, and the field is full. No line anywhere.
CSavedGame LastMoveGame(int score)
{
    CSavedGame g;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            g.cells[c][r] = (c + 2 * r) % 5;
    g.cells[7][7] = CELL_SEED_BASE + 0;
    g.randomState = 77;
    g.score = g.hiScore = score;
    g.movesPlayed = 41;
    return g;
}

void WriteRegistry(const std::string& file, const std::string& savedValue)
{
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(faults::kPlayersRegistry, f);
    std::fputs("\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\SavedGame]\n", f);
    std::fputs(savedValue.c_str(), f);
    std::fclose(f);
}

// The names of the ordinary table's records with the score.
std::vector<std::string> RecordsOf(const std::string& file, DWORD score)
{
    TestRegistryUseFile(file);
    std::vector<std::string> names;
    for (int i = 0; i <= 10; ++i)
    {
        CRegKey key;
        std::u16string path = u"Software\\Velmora\\Orbisk\\Tournaments\\0\\";
        if (i == 10)
            path += u"10";
        else
            path += (char16_t)(u'0' + i);
        DWORD value = 0;
        CWideString name;
        if (key.Open(HKEY_CURRENT_USER, path.c_str()) && key.GetDword(u"RECORD_SCORE", value) && value == score &&
            key.GetString(u"PLAYER_NAME", name))
        {
            std::string text;
            for (const char16_t* p = name.CStr(); *p; ++p)
                text += (char)*p;
            names.push_back(text);
        }
    }
    return names;
}
}  // namespace

// A score for the table is not lost to a close on the "Game Over!" caption
// or on the name entry: the next start is the name entry with that score,
// and once its record is stored (or the player cancels), the start after is
// the menu. The record is stored once.
TEST(Resume, AFinishedGamesScoreWaitsForItsRecord)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string file = std::string(scratch && *scratch ? scratch : ".") + "/finished.reg";
    const struct
    {
        const char* what;
        bool onCaption;  // else on the name entry
        bool cancel;
    } cases[] = {
        {"closed on the caption, then named", true, false},
        {"closed on the name entry, then named", false, false},
        {"closed on the name entry, then cancelled", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteRegistry(file, HexValue(Encoded(LastMoveGame(5000))));
        {
            GameSession s(KeptRegistryFile(file, true, 1000));
            ASSERT_TRUE(s.Start(SCREEN_GAME));
            RestGame(s);
            bool closing = false;
            if (c.onCaption)
                s.h.OnFrameShown([&] {
                    if (!closing && s.ScreenId() == SCREEN_GAME && s.Game()->IsGameOver())
                    {
                        closing = true;
                        s.h.Close(s.h.Elapsed() + 1);
                    }
                });
            s.Move(BotMove{7, 6, 7, 7});
            if (c.onCaption)
            {
                s.h.RunFor(3000);
                s.h.OnFrameShown(nullptr);
                EXPECT_TRUE(closing);
                EXPECT_TRUE(s.h.HasEnded()) << "the close on the caption did not end the run";
            }
            else
            {
                ASSERT_TRUE(s.WaitFor(SCREEN_NAME_ENTRY));
                s.h.Close(s.h.Elapsed() + 1);
                s.h.RunFor(1000);
                EXPECT_TRUE(s.h.HasEnded());
            }
        }
        {
            GameSession s(KeptRegistryFile(file, true, 2000));
            ASSERT_TRUE(s.Start(SCREEN_NAME_ENTRY)) << "the score did not come back";
            EXPECT_EQ(s.h.CurrentScreen()->GetEntry().score, 5000u);
            EXPECT_EQ(s.h.CurrentScreen()->GetEntry().mode, 0u);
            if (c.cancel)
                s.Tap(kNameCancel);
            else
            {
                s.h.Type(s.h.Elapsed() + 1, "Bo");
                s.h.RunFor(500);
                s.Tap(kNameOk);
            }
            ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES));
        }
        {
            GameSession s(KeptRegistryFile(file, true, 3000));
            EXPECT_TRUE(s.Start(SCREEN_MENU)) << "the score waits again";
        }
        EXPECT_EQ(RecordsOf(file, 5000), c.cancel ? std::vector<std::string>{} : std::vector<std::string>{"Bo"});
    }
}

// Nothing of the game waits for a save under way: with the writer held in
// the middle of a write, moves are played, the game is left by its exit
// button and a new one starts. Once the writer goes on, it writes the newest
// only: what it had not begun was replaced.
TEST(Resume, NothingOfTheGameWaitsForTheDisk)
{
    static HANDLE entered, release;
    static std::atomic<int> writes;
    entered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writes = 0;
    SetSavedGameWriteHook([] {
        if (writes++ == 0)
        {
            SetEvent(entered);
            WaitForSingleObject(release, INFINITE);
        }
    });
    // Should anything wait after all, the writer is let go after a while
    // so that the test fails instead of hanging.
    std::atomic<bool> done{false}, rescued{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rescued = !done.load();
        SetEvent(release);
    });

    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string file = std::string(scratch && *scratch ? scratch : ".") + "/held-writer.reg";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(faults::kPlayersRegistry, f);
        std::fclose(f);
    }
    {
        GameSession s(KeptRegistryFile(file, true, 4242));
        ASSERT_TRUE(s.Start());
        ASSERT_TRUE(s.EnterGame());
        RestGame(s);
        // The writer is in the middle of the opening's save.
        ASSERT_EQ(WaitForSingleObject(entered, INFINITE), WAIT_OBJECT_0);
        int moves = 0;
        for (int i = 0; i < 4 && s.ScreenId() == SCREEN_GAME; ++i)
        {
            std::vector<BotMove> legal = BotLegalMoves();
            ASSERT_FALSE(legal.empty());
            s.Move(legal[0]);
            RestGame(s);
            moves = s.Game()->MovesPlayed();
        }
        EXPECT_GE(moves, 3);
        s.Tap(kExitButton);
        EXPECT_TRUE(s.WaitFor(SCREEN_MENU));
        ASSERT_TRUE(s.EnterGame());
        RestGame(s);
        EXPECT_EQ(s.Game()->MovesPlayed(), 0);
        CSavedGame newest;
        s.Game()->CaptureGame(&newest);
        done = true;
        SetEvent(release);
        WaitForSavedGame();
        EXPECT_EQ(writes.load(), 2) << "the writer wrote what newer work had replaced";
        CSavedGame kept;
        EXPECT_TRUE(ReadSavedGame(&kept));
        EXPECT_TRUE(kept == newest) << "the newest game is not the one kept";
    }
    watchdog.join();
    EXPECT_FALSE(rescued.load()) << "the game waited for the held writer";
    SetSavedGameWriteHook(nullptr);
    CloseHandle(entered);
    CloseHandle(release);
}
