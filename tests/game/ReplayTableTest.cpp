// Replays from the tables: a challenge game played to its end keeps its
// replay beside its record; the day's table watches it, shares it (the
// clipboard and a file), and checks codes pasted into it, refusing those that
// do not add up without changing anything.
#include "GameSession.h"

#include "game/Replay.h"
#include "game/ReplayRun.h"
#include "gd205/png.h"
#include "platform/testcontrol.h"
#include "screens/DailyScoreScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
const int kMenuTournament[2] = {122, 157};
const DWORD kDay = 224038080u;  // 21 December 2026

struct LocalClock
{
    explicit LocalClock(int hour)
    {
        SYSTEMTIME t = {};
        t.wYear = 2026;
        t.wMonth = 12;
        t.wDay = 21;
        t.wHour = (WORD)hour;
        EXPECT_TRUE(TestSetLocalTime(&t));
    }
    ~LocalClock() { TestSetLocalTime(nullptr); }
};

std::string Scratch()
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    return scratch && *scratch ? scratch : ".";
}

void Shot(CHarness& h, const char* name)
{
    std::vector<DWORD> frame;
    if (h.LastFrame(&frame))
        GdWritePng((Scratch() + "/" + name).c_str(), frame.data(), 240, 320, 240);
}

// Ctrl+V with text on the clipboard.
void Paste(GameSession& s, const std::string& text)
{
    PlatformSetClipboardText(text);
    DWORD at = s.h.Elapsed() + 1;
    s.h.KeyDown(at, VK_CONTROL);
    s.h.KeyDown(at + 5, 'V');
    s.h.KeyUp(at + 15, 'V');
    s.h.KeyUp(at + 20, VK_CONTROL);
    s.h.RunFor(200);
}

CDailyScoreScreen* Table(GameSession& s) { return static_cast<CDailyScoreScreen*>(s.h.CurrentScreen()); }

std::u16string Status(GameSession& s)
{
    CWideString text = Table(s)->StatusText();
    return std::u16string(text.CStr(), (size_t)text.Length());
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
}  // namespace

TEST(ReplayTable, TheDaysTableWatchesSharesAndChecks)
{
    LocalClock clock(12);
    std::string data = Scratch() + "/replay-table-data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::remove((data + "/orbisk/replays/").c_str());

    GameSession s;
    ASSERT_TRUE(s.Start());
    s.Tap(kMenuTournament);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    s.h.RunFor(1000);
    CGameScreen* g = s.Game();
    for (int i = 0; i < 400 && s.ScreenId() == SCREEN_GAME && !g->IsGameOver(); ++i)
    {
        BotMove m;
        if (!BotMissionMove(g->MissionColour(g->MissionPosition() % MISSION_LENGTH), &m))
            break;
        s.Move(m);
    }
    ASSERT_TRUE(s.h.RunUntil([&] { return s.ScreenId() != SCREEN_GAME; }, 10000));
    ASSERT_EQ(s.ScreenId(), SCREEN_NAME_ENTRY);
    DWORD score = s.h.CurrentScreen()->GetEntry().score;
    s.h.Type(s.h.Elapsed() + 1, "Ada");
    s.h.RunFor(300);
    s.Tap(kNameOk);
    ASSERT_TRUE(s.WaitFor(SCREEN_DAILY_SCORES));
    s.h.RunFor(300);

    // The record keeps the replay of its game, with the name given.
    const HighScoreRecord* record = Table(s)->GetTable().At(0);
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->replay.empty());
    CReplay kept;
    ASSERT_TRUE(DecodeReplay(record->replay.data(), record->replay.size(), &kept, nullptr));
    EXPECT_EQ(kept.mode, kDay);
    EXPECT_EQ(kept.score, score);
    EXPECT_EQ(kept.name, u"Ada");
    EXPECT_TRUE(RunReplay(kept).ok);
    Shot(s.h, "replay-table.png");

    // S shares the game just played: the clipboard and a file say the same.
    s.Key('S', 200);
    std::string shared = TestLastClipboardText();
    EXPECT_EQ(shared.rfind("Orbisk Daily 12/21/2026: " + std::to_string(score) + " points by Ada\norbisk --replay ORBISK1-", 0),
              0u)
        << shared;
    std::ifstream file(data + "/orbisk/replays/daily-2026-12-21-" + std::to_string(score) + ".txt");
    std::string inFile((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(inFile, shared);
    EXPECT_EQ(Status(s).rfind(u"Shared", 0), 0u) << Narrow(Status(s));
    Shot(s.h, "replay-shared.png");

    // Down chooses the row, Enter watches it, Escape comes back to the day.
    s.Key(VK_DOWN, 100);
    EXPECT_EQ(Table(s)->Highlighted(), 0);
    Shot(s.h, "replay-row.png");
    s.Key(VK_RETURN, 100);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    EXPECT_TRUE(g->IsWatching());
    s.h.RunFor(3000);
    // The game before it ended; its replay has only begun.
    EXPECT_EQ(g->WatchStatus(), CWideString(u"Replay x1"));
    Shot(s.h, "replay-watching.png");
    s.Key(VK_ESCAPE, 100);
    ASSERT_TRUE(s.WaitFor(SCREEN_DAILY_SCORES));
    EXPECT_EQ(Table(s)->ShownDay(), kDay);

    // Codes that do not add up are refused, and nothing is written.
    std::string code = shared.substr(shared.find("ORBISK1-"));
    CReplay forged = kept;
    forged.score += 10;
    std::string before = s.h.RegistryText();
    const std::string damaged[] = {code.substr(0, code.size() / 2), EncodeReplayCode(forged), "no code here"};
    for (const std::string& bad : damaged)
    {
        Paste(s, bad);
        EXPECT_EQ(Status(s).rfind(u"Refused:", 0), 0u) << bad << ": " << Narrow(Status(s));
        EXPECT_EQ(s.ScreenId(), SCREEN_DAILY_SCORES);
    }
    Shot(s.h, "replay-refused.png");
    EXPECT_EQ(s.h.RegistryText(), before) << "a refused code changes nothing";

    // The good one, in the text it was shared in, is checked; Enter watches
    // it under the name it carries.
    Paste(s, shared);
    EXPECT_EQ(Narrow(Status(s)), "Checked: " + std::to_string(score) + " points Enter watches it");
    Shot(s.h, "replay-checked.png");
    s.Key(VK_RETURN, 100);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    EXPECT_TRUE(g->IsWatching());
    EXPECT_EQ(s.h.RegistryText(), before);
}
