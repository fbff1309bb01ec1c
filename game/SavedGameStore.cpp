#include "game/SavedGameStore.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/DailyChallenge.h"
#include "platform/windows.h"
#include "support/RegistryLayout.h"

namespace
{
// Far above the bytes of any game this program keeps.
const DWORD kLargestValue = 64 * 1024;

// A finished game's bytes, little-endian: "ORBF", u16 version 1, u16 payload
// size 8, u32 score, u32 mode, u32 CRC-32 (zlib's) of every byte before it.
const BYTE kFinishedMagic[4] = {'O', 'R', 'B', 'F'};
const size_t kFinishedSize = 4 + 2 + 2 + 8 + 4;

void Put32(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (BYTE)(value >> (8 * i));
}

DWORD Get32(const BYTE* at)
{
    return (DWORD)at[0] | (DWORD)at[1] << 8 | (DWORD)at[2] << 16 | (DWORD)at[3] << 24;
}

std::vector<BYTE> EncodeFinished(const CFinishedGame& f)
{
    std::vector<BYTE> bytes(kFinishedSize);
    std::memcpy(bytes.data(), kFinishedMagic, 4);
    bytes[4] = 1;
    bytes[6] = 8;
    Put32(&bytes[8], (DWORD)f.score);
    Put32(&bytes[12], f.mode);
    Put32(&bytes[16], (DWORD)crc32(crc32(0L, Z_NULL, 0), bytes.data(), 16));
    return bytes;
}

// The finished game of the bytes, judged on the day today as a saved game
// of its mode would be.
const char* DecodeFinished(const std::vector<BYTE>& bytes, DWORD today, CFinishedGame* f)
{
    if (bytes.size() != kFinishedSize || std::memcmp(bytes.data(), kFinishedMagic, 4) != 0 || bytes[4] != 1 ||
        bytes[5] != 0 || bytes[6] != 8 || bytes[7] != 0)
        return "not a finished game";
    if (Get32(&bytes[16]) != (DWORD)crc32(crc32(0L, Z_NULL, 0), bytes.data(), 16))
        return "a bad checksum";
    DWORD score = Get32(&bytes[8]), mode = Get32(&bytes[12]);
    if (score > (DWORD)INT_MAX)
        return "a score out of range";
    if (mode % MINUTES_PER_DAY != 0)
        return "an unknown mode";
    if (mode != ORDINARY_GAME && today != 0 &&
        ((mode > today && mode - today > MINUTES_PER_DAY) ||
         (mode < today && today - mode > (DWORD)SAVED_GAME_CHALLENGE_DAYS_BACK * MINUTES_PER_DAY)))
        return "a challenge day out of range";
    f->score = (int)score;
    f->mode = mode;
    return nullptr;
}

// What the writer is to do next.
enum Work
{
    NOTHING,
    WRITE,   // bytes: a game, or a finished game in its place
    REMOVE   // the key and its value go
};

// The writer: a thread that carries out the newest work handed over. The
// pending lock is held only to hand work over or take it; the write lock is
// held for a whole write, so that a removal at the start cannot be overtaken
// by a write that was already under way. The game thread never takes the
// write lock while the thread runs.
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
    HANDLE wake = nullptr;    // auto-reset: work handed over, or the end
    HANDLE idle = nullptr;    // manual-reset: nothing pending, nothing being written
    HANDLE thread = nullptr;  // game thread only
    Work pending = NOTHING;
    std::vector<BYTE> bytes;
    std::vector<BYTE> replay;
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
void (*g_writeHook)() = nullptr;

CGameState g_interrupted;
bool g_hasInterrupted = false;
std::vector<BYTE> g_interruptedReplay;
CFinishedGame g_finished;
bool g_hasFinished = false;

// Carries out one piece of work in one save.
void Carry(Work work, const std::vector<BYTE>& bytes, const std::vector<BYTE>& replay = std::vector<BYTE>())
{
    if (work == WRITE)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
            return;
        RegSetValueExW(key, SAVED_GAME_VALUE_NAME, 0, REG_BINARY, bytes.data(), (DWORD)bytes.size());
        // The replay beside it; a game without one leaves it empty.
        static const BYTE none = 0;
        RegSetValueExW(key, SAVED_GAME_REPLAY_VALUE_NAME, 0, REG_BINARY, replay.empty() ? &none : replay.data(),
                       (DWORD)replay.size());
        // Closing the changed key saves the file.
        RegCloseKey(key);
    }
    else if (work == REMOVE)
    {
        // The key goes with its value; closing the settings key saves.
        HKEY settings = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY_PATH, 0, KEY_ALL_ACCESS, &settings) != ERROR_SUCCESS)
            return;
        RegDeleteKeyW(settings, SAVED_GAME_KEY_NAME);
        RegCloseKey(settings);
    }
}

// Takes the pending work, if any, and carries it out; false when none was
// pending.
bool WritePending(Writer& w)
{
    EnterCriticalSection(&w.writeLock);
    std::vector<BYTE> bytes, replay;
    EnterCriticalSection(&w.pendingLock);
    Work work = w.pending;
    bytes.swap(w.bytes);
    replay.swap(w.replay);
    w.pending = NOTHING;
    LeaveCriticalSection(&w.pendingLock);
    bool took = work != NOTHING;
    if (took)
    {
        if (g_writeHook)
            g_writeHook();
        Carry(work, bytes, replay);
    }
    EnterCriticalSection(&w.pendingLock);
    if (w.pending == NOTHING)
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

// Hands work over; it replaces what the writer has not begun.
void HandOver(Work work, std::vector<BYTE> bytes, std::vector<BYTE> replay = std::vector<BYTE>())
{
    Writer& w = TheWriter();
    if (!w.thread)
    {
        w.stop = false;
        w.thread = CreateThread(nullptr, 0, WriterThread, nullptr, 0, nullptr);
        if (!w.thread)
        {
            // No thread to be had: the work is done now.
            Carry(work, bytes, replay);
            return;
        }
    }
    EnterCriticalSection(&w.pendingLock);
    w.pending = work;
    w.bytes.swap(bytes);
    w.replay.swap(replay);
    ResetEvent(w.idle);
    LeaveCriticalSection(&w.pendingLock);
    SetEvent(w.wake);
}

// The value's bytes: 1 read, 0 none, -1 unreadable (with a reason).
int ReadValue(HKEY key, const WCHAR* name, std::vector<BYTE>* bytes, const char** reason)
{
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return 0;
    *reason = "unreadable";
    if (status != ERROR_SUCCESS)
        return -1;
    if (type != REG_BINARY)
    {
        *reason = "not a saved game";
        return -1;
    }
    if (size > kLargestValue)
    {
        *reason = "a wrong size";
        return -1;
    }
    bytes->resize(size);
    if (RegQueryValueExW(key, name, nullptr, &type, bytes->data(), &size) != ERROR_SUCCESS || size != bytes->size())
        return -1;
    return 1;
}
}  // namespace

void SetSavedGameObserver(void (*observer)(const std::vector<BYTE>* bytes)) { g_observer = observer; }

void SetSavedGameWriteHook(void (*hook)()) { g_writeHook = hook; }

void PostSavedGame(const CGameState& game, const std::vector<BYTE>& replay)
{
    std::vector<BYTE> bytes;
    if (!EncodeSavedGame(game, &bytes))
        return;
    if (g_observer)
        g_observer(&bytes);
    HandOver(WRITE, std::move(bytes), replay);
}

void PostSavedGameRemoval()
{
    if (g_observer)
        g_observer(nullptr);
    HandOver(REMOVE, {});
    g_hasInterrupted = false;
}

void PostFinishedGame(const CFinishedGame& finished)
{
    if (g_observer)
        g_observer(nullptr);
    HandOver(WRITE, EncodeFinished(finished));
    g_hasInterrupted = false;
}

void PostFinishedGameRecorded()
{
    // The name entry comes before any new game: nothing newer is pending.
    HandOver(REMOVE, {});
    g_hasFinished = false;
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
    w.pending = NOTHING;
    w.bytes.clear();
    w.replay.clear();
    LeaveCriticalSection(&w.pendingLock);
    Carry(REMOVE, {});
    EnterCriticalSection(&w.pendingLock);
    SetEvent(w.idle);
    LeaveCriticalSection(&w.pendingLock);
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
    // Work handed over after the thread took its last look.
    while (WritePending(w))
    {
    }
}

// The kept value: a game (1), a finished game (2), nothing (0); what is
// neither is removed, and one line says why.
int ReadKept(CGameState* game, CFinishedGame* finished)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SAVED_GAME_KEY_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0;
    std::vector<BYTE> bytes;
    const char* reason = "unreadable";
    int found = ReadValue(key, SAVED_GAME_VALUE_NAME, &bytes, &reason);
    // The game's replay so far; one that cannot be read is only left out.
    g_interruptedReplay.clear();
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, SAVED_GAME_REPLAY_VALUE_NAME, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size > 0 && size <= RECORD_REPLAY_MAX_BYTES)
    {
        g_interruptedReplay.resize(size);
        if (RegQueryValueExW(key, SAVED_GAME_REPLAY_VALUE_NAME, nullptr, &type, g_interruptedReplay.data(), &size) !=
                ERROR_SUCCESS ||
            size != g_interruptedReplay.size())
            g_interruptedReplay.clear();
    }
    RegCloseKey(key);
    if (found == 0)
        return 0;
    DWORD today = TodaysChallengeDay();
    if (found > 0 && bytes.size() >= 4 && std::memcmp(bytes.data(), kFinishedMagic, 4) == 0)
    {
        const char* why = DecodeFinished(bytes, today, finished);
        if (!why)
            return 2;
        std::fprintf(stderr, "orbisk: the finished game's score cannot be recorded (%s); it is dropped\n", why);
    }
    else if (found > 0 && DecodeSavedGame(bytes.data(), bytes.size(), game, &reason, today))
        return 1;
    else
        std::fprintf(stderr, "orbisk: the interrupted game cannot go on (%s); it is dropped\n", reason);
    RemoveSavedGame();
    return 0;
}

bool ReadSavedGame(CGameState* game)
{
    CFinishedGame finished;
    return ReadKept(game, &finished) == 1;
}

bool FindInterruptedGame()
{
    int kept = ReadKept(&g_interrupted, &g_finished);
    g_hasInterrupted = kept == 1;
    g_hasFinished = kept == 2;
    return kept != 0;
}

bool TakeInterruptedGame(CGameState* game)
{
    if (!g_hasInterrupted)
        return false;
    g_hasInterrupted = false;
    *game = std::move(g_interrupted);
    g_interrupted = CGameState();
    return true;
}

bool TakeInterruptedReplay(std::vector<BYTE>* replay)
{
    if (g_interruptedReplay.empty())
        return false;
    replay->swap(g_interruptedReplay);
    g_interruptedReplay.clear();
    return true;
}

bool TakeFinishedGame(CFinishedGame* finished)
{
    if (!g_hasFinished)
        return false;
    // Kept until the name entry is done with it (PostFinishedGameRecorded).
    *finished = g_finished;
    return true;
}
