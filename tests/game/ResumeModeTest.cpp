// Resumed games in their own mode, and saved data that cannot be resumed.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
        EXPECT_EQ(lines[0].rfind("orbisk: the interrupted game cannot go on (", 0), 0u) << lines[0];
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
