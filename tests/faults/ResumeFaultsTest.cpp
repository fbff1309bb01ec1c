// The game in play survives the process being killed at any moment. A child
// plays on the virtual clock without end (moves, now and then the exit
// button, game over and a new game) and tells the test every game it hands
// to the writer and every removal; it is killed with SIGKILL at a random
// moment, again and again, each child going on from what the last one left.
// Each time the file reads back whole, with the settings and the record as
// they were, and its game is that of the last or of the one-before-last
// completed turn; the next child comes back with exactly that game.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/SavedGame.h"
#include "game/SavedGameStore.h"
#include "platform/testcontrol.h"
#include "support/RegKey.h"
#include "tests/faults/Program.h"
#include "tests/game/GameSession.h"

using namespace faults;
namespace fs = std::filesystem;

namespace
{
// What the child tells: a game handed to the writer (T), a removal (R), the
// game it came back with (S).
int g_report = -1;

void Tell(char kind, const std::vector<BYTE>* bytes)
{
    std::vector<BYTE> message(5);
    message[0] = (BYTE)kind;
    uint32_t size = bytes ? (uint32_t)bytes->size() : 0;
    std::memcpy(&message[1], &size, 4);
    if (bytes)
        message.insert(message.end(), bytes->begin(), bytes->end());
    // One write, far below the size a pipe takes at once.
    ssize_t ignored = write(g_report, message.data(), message.size());
    (void)ignored;
}

void Observe(const std::vector<BYTE>* bytes) { Tell(bytes ? 'T' : 'R', bytes); }

[[noreturn]] void Child(const std::string& file, unsigned seed)
{
    {
        HarnessOptions options;
        options.registryFile = file;
        options.keepRegistry = true;
        options.startTick = 1000 + seed * 7919u;
        GameSession s(options);
        SetSavedGameObserver(Observe);
        if (!s.StartToMenuOrGame())
            _exit(3);
        if (s.ScreenId() == SCREEN_GAME)
        {
            CSavedGame resumed;
            s.Game()->CaptureGame(&resumed);
            std::vector<BYTE> bytes;
            EncodeSavedGame(resumed, &bytes);
            Tell('S', &bytes);
        }
        BotRandom random(seed);
        for (;;)
        {
            int id = s.ScreenId();
            if (id == SCREEN_MENU || id == SCREEN_HIGHSCORES)
                s.EnterGame();
            else if (id == SCREEN_NAME_ENTRY)
                s.Tap(kNameCancel);
            else if (id == SCREEN_GAME)
            {
                CGameScreen* g = s.Game();
                BotMove m;
                std::vector<BotMove> moves = BotLegalMoves();
                if (random.Below(40) == 0)
                    s.Tap(kExitButton);
                else if (random.Below(2) == 0 && BotMissionMove(g->MissionColour(g->MissionPosition()), &m))
                    s.Move(m);
                else if (!moves.empty())
                    s.Move(moves[random.Below((int)moves.size())]);
                else
                    s.h.RunFor(100);
            }
            else
                s.h.RunFor(100);
            // A player slower than the disk: the game never waits for the
            // writer, whose promise holds while its saves keep up.
            WaitForSavedGame();
        }
    }
}

struct Event
{
    char kind;
    std::vector<BYTE> bytes;
};

// Splits what the child told into events; a message cut by the kill is none.
std::vector<Event> Events(const std::vector<BYTE>& told)
{
    std::vector<Event> events;
    size_t at = 0;
    while (at + 5 <= told.size())
    {
        uint32_t size;
        std::memcpy(&size, &told[at + 1], 4);
        if (at + 5 + size > told.size())
            break;
        events.push_back({(char)told[at], std::vector<BYTE>(told.begin() + at + 5, told.begin() + at + 5 + size)});
        at += 5 + size;
    }
    return events;
}

// The saved game's bytes in the file; empty when it holds none (or the
// score of a finished game, which has no game to go on).
std::vector<BYTE> SavedBytes(const std::string& text)
{
    CRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH))
        return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.Handle(), SAVED_GAME_VALUE_NAME, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    EXPECT_EQ(type, (DWORD)REG_BINARY) << text;
    std::vector<BYTE> bytes(size);
    RegQueryValueExW(key.Handle(), SAVED_GAME_VALUE_NAME, nullptr, &type, bytes.data(), &size);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "ORBF", 4) == 0)
        return {};
    return bytes;
}
}  // namespace

TEST(ResumeFaults, KilledAtAnyMomentTheLastOrTheTurnBeforeComesBack)
{
    std::string dir = Scratch("resume-killed");
    std::string file = dir + "/registry.reg";
    WriteFile(file, kPlayersRegistry);
    std::mt19937 random(20261221);
    std::vector<BYTE> inFile;  // the game the file holds, empty for none
    int rounds = 0, cameBack = 0, withGame = 0, oneBehind = 0, turnsTold = 0;
    for (; rounds < 60; ++rounds)
    {
        SCOPED_TRACE("round " + std::to_string(rounds));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(fds[0]);
            g_report = fds[1];
            Child(file, (unsigned)rounds + 1);
        }
        close(fds[1]);
        // Read while the child plays, so that it never waits for the pipe.
        std::vector<BYTE> told;
        auto readSome = [&](int ms) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, ms) <= 0)
                return false;
            BYTE buffer[65536];
            ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got > 0)
                told.insert(told.end(), buffer, buffer + got);
            return got > 0;
        };
        // The moment comes from the child's own progress: once it has come
        // back with the game the file holds (when it holds one), after its
        // n-th turn handed to the writer, n from 0 to 3, while that turn's
        // save may still be under way.
        const int turns = (int)(random() % 4) + (inFile.empty() ? 1 : 0);
        auto reached = [&] {
            int seen = 0;
            bool resumed = inFile.empty();
            for (const Event& e : Events(told))
            {
                resumed = resumed || e.kind == 'S';
                seen += resumed && e.kind != 'S';
            }
            return resumed && seen >= turns;
        };
        // A child that makes no progress at all is a fault of its own.
        for (int quiet = 0; !reached() && quiet < 600;)
            quiet = readSome(100) ? 0 : quiet + 1;
        ASSERT_TRUE(reached()) << "the child made no progress for a minute";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        while (readSome(1000))
        {
        }
        close(fds[0]);

        // A torn file would be kept aside as unreadable.
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << entry.path();
        std::string text = ReadFile(file);
        ASSERT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
        TestRegistryUseFile(file);
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << text;

        // The settings and the record as they were.
        CRegKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk")) << text;
        DWORD volume = 0, music = 0;
        EXPECT_TRUE(key.GetDword(u"SOUND_VOLUME", volume) && volume == 9) << text;
        EXPECT_TRUE(key.GetDword(u"MUSIC_VOLUME", music) && music == 0x11) << text;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk\\Tournaments\\0\\0")) << text;
        DWORD score = 0;
        CWideString name;
        EXPECT_TRUE(key.GetDword(u"RECORD_SCORE", score) && score == 0x456u) << text;
        EXPECT_TRUE(key.GetString(u"PLAYER_NAME", name) && name == CWideString(u"Ann \"the first\"")) << text;
        key.Close();

        // The child came back with the game the file held.
        std::vector<Event> events = Events(told);
        std::vector<std::vector<BYTE>> states = {inFile};
        for (const Event& e : events)
        {
            if (e.kind == 'S')
            {
                ASSERT_EQ(e.bytes, inFile) << "the child came back with another game than the file held";
                ++cameBack;
            }
            else
            {
                states.push_back(e.kind == 'T' ? e.bytes : std::vector<BYTE>());
                turnsTold += e.kind == 'T';
            }
        }
        if (!inFile.empty() && !events.empty())
        {
            EXPECT_EQ(events[0].kind, 'S') << "a game in the file did not come back";
        }

        // The last state, or the one before, or before a removal not yet on
        // disk the two before it.
        std::vector<BYTE> now = SavedBytes(text);
        size_t n = states.size();
        bool allowed = now == states[n - 1] || (n >= 2 && now == states[n - 2]) ||
                       (n >= 3 && states[n - 1].empty() && now == states[n - 3]);
        ASSERT_TRUE(allowed) << "the file holds a game neither of the last nor of the one-before-last turn ("
                             << events.size() << " events told)";
        if (!now.empty())
        {
            CSavedGame game;
            const char* reason = "";
            ASSERT_TRUE(DecodeSavedGame(now.data(), now.size(), &game, &reason, 0)) << reason;
            ++withGame;
            oneBehind += now != states[n - 1];
        }
        inFile = now;
    }
    std::printf("%d kills: %d left a game, %d of them the turn before the last; %d came back; %d turns told\n",
                rounds, withGame, oneBehind, cameBack, turnsTold);
    EXPECT_GE(cameBack, rounds / 4) << "too few kills were followed by a game that went on";
}
