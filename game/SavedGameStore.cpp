#include "game/SavedGameStore.h"

#include <cstdio>
#include <utility>

#include "game/DailyChallenge.h"
#include "platform/windows.h"
#include "support/RegistryLayout.h"

namespace
{
// Far above the bytes of any game this program keeps.
const DWORD kLargestValue = 64 * 1024;

// The writer: a thread that puts the newest game handed over into the
// registry. The pending lock is held only to hand a game over or take it;
// the write lock is held for a whole write, so that a removal cannot be
// overtaken by a write that was already under way.
struct Writer
{
    Writer()
    {
        InitializeCriticalSection(&pendingLock);
        InitializeCriticalSection(&writeLock);
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    }

    CRITICAL_SECTION pendingLock;
    CRITICAL_SECTION writeLock;
    HANDLE wake = nullptr;    // auto-reset: a game handed over, or the end
    HANDLE idle = nullptr;    // manual-reset: nothing pending, nothing being written
    HANDLE thread = nullptr;  // game thread only
    std::vector<BYTE> pending;
    bool hasPending = false;
    bool stop = false;
};

Writer& TheWriter()
{
    // Lives as long as the process: the thread may still use it while
    // static objects go away.
    static Writer* writer = new Writer;
    return *writer;
}

void (*g_observer)(const std::vector<BYTE>*) = nullptr;

CSavedGame g_interrupted;
bool g_hasInterrupted = false;

void WriteValue(const std::vector<BYTE>& bytes)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, SAVED_GAME_VALUE_NAME, 0, REG_BINARY, bytes.data(), (DWORD)bytes.size());
    // Closing the changed key saves the file.
    RegCloseKey(key);
}

// The key goes with its value; closing the settings key saves the file.
void DeleteValue()
{
    HKEY settings = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY_PATH, 0, KEY_ALL_ACCESS, &settings) != ERROR_SUCCESS)
        return;
    RegDeleteKeyW(settings, SAVED_GAME_KEY_NAME);
    RegCloseKey(settings);
}

// Takes the pending game, if any, and writes it; false when none was pending.
bool WritePending(Writer& w)
{
    EnterCriticalSection(&w.writeLock);
    std::vector<BYTE> bytes;
    EnterCriticalSection(&w.pendingLock);
    bool took = w.hasPending;
    if (took)
        bytes.swap(w.pending);
    w.hasPending = false;
    LeaveCriticalSection(&w.pendingLock);
    if (took)
        WriteValue(bytes);
    EnterCriticalSection(&w.pendingLock);
    if (!w.hasPending)
        SetEvent(w.idle);
    LeaveCriticalSection(&w.pendingLock);
    LeaveCriticalSection(&w.writeLock);
    return took;
}

DWORD WINAPI WriterThread(LPVOID)
{
    SetThreadDescription(GetCurrentThread(), u"orbisk-save");
    Writer& w = TheWriter();
    for (;;)
    {
        // No time-out: the thread sleeps until there is work.
        WaitForSingleObject(w.wake, INFINITE);
        while (WritePending(w))
        {
        }
        EnterCriticalSection(&w.pendingLock);
        bool stop = w.stop;
        LeaveCriticalSection(&w.pendingLock);
        if (stop)
            return 0;
    }
}
}  // namespace

void SetSavedGameObserver(void (*observer)(const std::vector<BYTE>* bytes)) { g_observer = observer; }

void PostSavedGame(const CSavedGame& game)
{
    std::vector<BYTE> bytes;
    if (!EncodeSavedGame(game, &bytes))
        return;
    if (g_observer)
        g_observer(&bytes);
    Writer& w = TheWriter();
    if (!w.thread)
    {
        w.stop = false;
        w.thread = CreateThread(nullptr, 0, WriterThread, nullptr, 0, nullptr);
        if (!w.thread)
        {
            // No thread to be had: the game is written now.
            WriteValue(bytes);
            return;
        }
    }
    EnterCriticalSection(&w.pendingLock);
    w.pending.swap(bytes);
    w.hasPending = true;
    ResetEvent(w.idle);
    LeaveCriticalSection(&w.pendingLock);
    SetEvent(w.wake);
}

void WaitForSavedGame()
{
    Writer& w = TheWriter();
    if (w.thread)
        WaitForSingleObject(w.idle, INFINITE);
}

void RemoveSavedGame()
{
    if (g_observer)
        g_observer(nullptr);
    Writer& w = TheWriter();
    EnterCriticalSection(&w.writeLock);
    EnterCriticalSection(&w.pendingLock);
    w.hasPending = false;
    w.pending.clear();
    LeaveCriticalSection(&w.pendingLock);
    DeleteValue();
    SetEvent(w.idle);
    LeaveCriticalSection(&w.writeLock);
    g_hasInterrupted = false;
}

void StopSavedGameWriter()
{
    Writer& w = TheWriter();
    if (!w.thread)
        return;
    EnterCriticalSection(&w.pendingLock);
    w.stop = true;
    LeaveCriticalSection(&w.pendingLock);
    SetEvent(w.wake);
    WaitForSingleObject(w.thread, INFINITE);
    CloseHandle(w.thread);
    w.thread = nullptr;
    // A game handed over after the thread took its last look.
    while (WritePending(w))
    {
    }
}

bool ReadSavedGame(CSavedGame* game)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExW(key, SAVED_GAME_VALUE_NAME, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND)
    {
        RegCloseKey(key);
        return false;
    }
    const char* reason = "unreadable";
    bool good = false;
    if (status == ERROR_SUCCESS && type == REG_BINARY && size <= kLargestValue)
    {
        std::vector<BYTE> bytes(size);
        if (RegQueryValueExW(key, SAVED_GAME_VALUE_NAME, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS &&
            size == bytes.size())
            good = DecodeSavedGame(bytes.data(), bytes.size(), game, &reason, TodaysChallengeDay());
    }
    else if (status == ERROR_SUCCESS)
        reason = type != REG_BINARY ? "not a saved game" : "a wrong size";
    RegCloseKey(key);
    if (!good)
    {
        std::fprintf(stderr, "orbisk: the interrupted game cannot go on (%s); it is dropped\n", reason);
        RemoveSavedGame();
    }
    return good;
}

bool FindInterruptedGame()
{
    g_hasInterrupted = ReadSavedGame(&g_interrupted);
    return g_hasInterrupted;
}

bool TakeInterruptedGame(CSavedGame* game)
{
    if (!g_hasInterrupted)
        return false;
    g_hasInterrupted = false;
    *game = std::move(g_interrupted);
    g_interrupted = CSavedGame();
    return true;
}
