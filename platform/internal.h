// Shared machinery of the platform sources: the one lock behind every handle,
// event, thread record and message queue, the clock, and the hooks through
// which the window code joins the waits of the window thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/windows.h"

namespace platform_detail
{

// Every thread that touches the platform has one: its id, its message queue
// and its suspend count.
struct ThreadRecord
{
    DWORD id = 0;
    std::deque<MSG> queue;
    int suspendCount = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    long osThreadId = 0;
    bool windowThread = false;
};

struct Object
{
    enum class Kind
    {
        Event,
        Thread
    };
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
};

struct EventObject : Object
{
    EventObject() : Object(Kind::Event) {}
    bool manualReset = false;
    bool signalled = false;
};

struct ThreadObject : Object
{
    ThreadObject() : Object(Kind::Thread) {}
    std::shared_ptr<ThreadRecord> record;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
};

// A thread blocked in a wait on objects. Each has its own condition
// variable: an event set wakes only the threads that wait for it, a message
// only the thread it is for, while any other change (a thread's end, the
// virtual clock) wakes them all.
struct Waiter
{
    std::condition_variable wake;
    const std::vector<std::shared_ptr<Object>>* objects = nullptr;
    const ThreadRecord* thread = nullptr; // whose message queue ends the wait too
    bool desktop = false; // the window thread, in the desktop's event wait
};

struct Core
{
    std::mutex mutex;
    std::condition_variable changed;
    std::unordered_map<HANDLE, std::shared_ptr<Object>> handles;
    std::unordered_map<DWORD, std::shared_ptr<ThreadRecord>> threads;
    DWORD nextThreadId = 0x100;

    // Set while the window thread blocks in the desktop's event wait, so that
    // whoever changes what it waits for wakes it through the desktop.
    std::atomic<bool> windowThreadInDesktopWait{false};

    // Threads asleep in a timed wait that follows the virtual clock (for tests
    // that must know a waiter has taken its deadline before moving the clock).
    std::atomic<int> virtualClockWaiters{0};

    std::vector<Waiter*> waiters;
};

Core& GetCore();

// The calling thread's record (created on first use).
std::shared_ptr<ThreadRecord> Self();
// The record of a live thread, or null.
std::shared_ptr<ThreadRecord> FindThread(DWORD id); // core lock held

// Call after any change a waiter may wait for (with the core lock released).
// wakeDesktop false: the change cannot end the window thread's wait.
void NotifyChange(bool wakeDesktop = true);
// Call after an object became signalled (with the core lock released): wakes
// the threads that wait for it, and no other.
void NotifyObject(const Object* object);
// Wakes every thread blocked in a wait (core lock held).
void WakeAllWaiters(Core& core);

// Appends a message to a thread's queue; false when the thread is unknown.
bool PostToThread(DWORD threadId, const MSG& message);

// Blocks while the calling thread's suspend count is above 0 (lock held).
void HonourSuspend(std::unique_lock<std::mutex>& lock, ThreadRecord& self);

// Hooks of the window code, set while a window exists. desktopWait blocks up to
// timeoutMs (INFINITE: no limit) for desktop events, turns them into messages
// and returns; desktopPump does the same without blocking; desktopWake makes
// a blocked desktopWait return. All are called without the core lock.
struct DesktopHooks
{
    void (*desktopWait)(DWORD timeoutMs) = nullptr;
    void (*desktopPump)() = nullptr;
    void (*desktopWake)() = nullptr;
};
extern std::atomic<const DesktopHooks*> g_desktopHooks;

// The thread and procedure of a window of this process (window.cpp).
bool LookupWindow(HWND window, DWORD* threadId, WNDPROC* procedure);

// The wait behind the wait functions (thread.cpp). withQueue: a message in the
// calling thread's queue, or desktop input on the window thread, ends it too.
DWORD WaitCore(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, bool withQueue);

// Single instance (instance.cpp). The first window of a class and title
// holds a per-user lock and serves a local socket; onRaise runs (on the
// server's thread) for each valid raise request.
bool InstanceServe(const std::u16string& className, const std::u16string& title, void (*onRaise)());
void InstanceStop();
// Whether a first instance with this class and title is running and answers.
bool InstanceFind(const std::u16string& className, const std::u16string& title);
// Asks it to raise its window.
bool InstanceRaise(const std::u16string& className, const std::u16string& title);

// --- Clock ---
// Microseconds on the steady clock, or on the virtual clock while it is on.
int64_t NowMicros();
bool VirtualClockOn();
// Whether a timed wait on the virtual clock moves it (see testcontrol.h).
bool VirtualWaitsAdvance();
void AdvanceVirtualMicros(int64_t micros);
// Advances the virtual clock so that it reads at least untilMicros.
void AdvanceVirtualTo(int64_t untilMicros);

// --- Closing ---
// Set when the user (or the session) asks the program's window to close, and
// cleared when a window is made: the registry's reader gives up a file it is
// still reading, and the file is then left as it is.
extern std::atomic<bool> g_closeRequested;

// --- Text ---
std::string ToUtf8(const char16_t* text);
std::string ToUtf8(const char16_t* text, size_t length);
std::u16string FromUtf8(const std::string& text);
// Case-insensitive comparison of wide names (ASCII and Latin-1 letters fold).
bool NamesEqual(const std::u16string& a, const std::u16string& b);
char16_t FoldCase(char16_t c);

} // namespace platform_detail
