// Saved games of any bytes, as they come and with a checksum made to fit. The reader either refuses them with a reason or
// gives a game that re-encodes to the same game (in the very same bytes for the version written now) and can be played on
// without a fault. Handed over by the registry at start, refused bytes give
// the menu: no game to go on, one line on standard error, and the value is
// gone from the registry.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/DailyChallenge.h"
#include "game/SavedGame.h"
#include "game/SavedGameStore.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "tests/game/Bot.h"
#include "tests/game/TestGame.h"

namespace
{
std::string Folder()
{
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

const std::string& RegistryPath()
{
    static const std::string path = Folder() + "/fuzz_saved_game_" + std::to_string(getpid()) + ".reg";
    return path;
}

const std::string& StderrPath()
{
    static const std::string path = Folder() + "/fuzz_saved_game_" + std::to_string(getpid()) + ".stderr";
    return path;
}

void RemoveFiles()
{
    std::remove(RegistryPath().c_str());
    std::remove(StderrPath().c_str());
}

// Lines written to standard error while body runs.
template <typename Body>
int StderrLines(Body body)
{
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(StderrPath().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    int lines = 0;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t i = 0; i < got; ++i)
            lines += buffer[i] == '\n';
    close(fd);
    return lines;
}

// Plays a few moves and a brick on a resumed game.
void PlayOn(const CSavedGame& game)
{
    CTestGame t;
    t.ResumeGame(game);
    if (!t.CheckPictures().empty() || t.faults)
        std::abort();
    for (int turn = 0; turn < 6 && !t.IsGameOver(); ++turn)
    {
        if (turn == 3 && t.BricksHeld() > 0)
            t.UseBrick((t.BrickColour(0) + 1) * ID_BRICK_UNIT);
        std::vector<BotMove> moves = BotLegalMoves();
        if (moves.empty())
            break;
        const BotMove& m = moves[(size_t)turn * 7 % moves.size()];
        t.Tap(m.sc, m.sr);
        t.Tap(m.dc, m.dr);
        if (!t.IsGameOver() && (!t.CheckPictures().empty() || t.faults))
            std::abort();
    }
}

void Check(const uint8_t* data, size_t size)
{
    CSavedGame game;
    const char* reason = nullptr;
    bool good = DecodeSavedGame(data, size, &game, &reason, TodaysChallengeDay());
    if (good)
    {
        // Written again: the same game, in the very same bytes when they are
        // of the version written now.
        std::vector<BYTE> again;
        CSavedGame readAgain;
        const char* why = nullptr;
        if (!EncodeSavedGame(game, &again) ||
            !DecodeSavedGame(again.data(), again.size(), &readAgain, &why, TodaysChallengeDay()) ||
            !(readAgain == game))
            std::abort();
        if (again[4] == data[4] && again[5] == data[5] && again != std::vector<BYTE>(data, data + size))
            std::abort();
        PlayOn(game);
    }
    else if (!reason || !*reason)
        std::abort();

    // The same bytes as the registry keeps them, read at start.
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        std::abort();
    RegSetValueExW(key, SAVED_GAME_VALUE_NAME, 0, REG_BINARY, data, (DWORD)size);
    RegCloseKey(key);
    bool found = false;
    int lines = StderrLines([&] { found = FindInterruptedGame(); });
    CSavedGame taken;
    if (found != good || lines != (good ? 0 : 1) || TakeInterruptedGame(&taken) != good)
        std::abort();
    if (good && !(taken == game))
        std::abort();
    HKEY left = nullptr;
    bool kept = RegOpenKeyExW(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH, 0, KEY_ALL_ACCESS, &left) == ERROR_SUCCESS;
    if (kept)
        RegCloseKey(left);
    if (kept != good)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int registered = std::atexit(RemoveFiles);
    (void)registered;
    static const bool opened = (TestRegistryUseFile(RegistryPath()), true);
    (void)opened;

    Check(data, size);
    // The same bytes with a checksum that fits them, so that the values
    // behind it are tried as much as the layout.
    if (size >= 12)
    {
        std::vector<uint8_t> fixed(data, data + size);
        uLong crc = crc32(crc32(0L, Z_NULL, 0), fixed.data(), (uInt)(size - 4));
        for (int i = 0; i < 4; ++i)
            fixed[size - 4 + i] = (uint8_t)(crc >> (8 * i));
        Check(fixed.data(), fixed.size());
    }
    return 0;
}
