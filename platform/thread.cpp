// Threads, events, waits, sleep, critical sections and the last error.
//
// All waitable state lives under one lock. Each blocked waiter has a condition
// variable of its own: an event set wakes only the threads waiting for it (a
// wake-up costs a thread tens of microseconds, and the sound's events are set
// many times a second); every other change wakes them all, which keeps waits
// on several objects (and on a message queue) simple and exact.

#include <SDL.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/internal.h"

namespace platform_detail
{

std::atomic<const DesktopHooks*> g_desktopHooks{nullptr};

Core& GetCore()
{
    // Never destroyed: detached threads may still use it while the process ends.
    static Core* core = new Core;
    return *core;
}

namespace
{

thread_local DWORD t_lastError = 0;

// Keeps the record of a thread the platform did not start, and drops it from
// the table when that thread ends.
struct SelfHolder
{
    std::shared_ptr<ThreadRecord> record;
    ~SelfHolder()
    {
        if (!record)
            return;
        Core& core = GetCore();
        std::lock_guard<std::mutex> lock(core.mutex);
        auto it = core.threads.find(record->id);
        if (it != core.threads.end() && it->second == record)
            core.threads.erase(it);
    }
};
thread_local SelfHolder t_self;

std::shared_ptr<ThreadRecord> NewRecord(Core& core)
{
    auto record = std::make_shared<ThreadRecord>();
    record->id = core.nextThreadId++;
    if (core.nextThreadId == 0)
        core.nextThreadId = 0x100;
    core.threads[record->id] = record;
    return record;
}

std::shared_ptr<Object> FindObject(Core& core, HANDLE handle)
{
    auto it = core.handles.find(handle);
    return it == core.handles.end() ? nullptr : it->second;
}

HANDLE AddHandle(Core& core, std::shared_ptr<Object> object)
{
    HANDLE handle = object.get();
    core.handles[handle] = std::move(object);
    return handle;
}

// The pseudo-handle of GetCurrentThread.
const HANDLE kCurrentThread = (HANDLE)(intptr_t)-2;

bool IsSignalled(const Object& object)
{
    if (object.kind == Object::Kind::Event)
        return static_cast<const EventObject&>(object).signalled;
    return static_cast<const ThreadObject&>(object).ended;
}

void Consume(Object& object)
{
    if (object.kind == Object::Kind::Event)
    {
        auto& event = static_cast<EventObject&>(object);
        if (!event.manualReset)
            event.signalled = false;
    }
}

void ApplyPriority(const ThreadRecord& record)
{
    // Best effort: raising usually needs privileges the user does not have.
    static const int kNice[8] = {-15, -10, -5, 0, 5, 10, 15, 19};
    if (record.osThreadId != 0)
        (void)setpriority(PRIO_PROCESS, (id_t)record.osThreadId, kNice[record.priority]);
}

} // namespace

std::shared_ptr<ThreadRecord> Self()
{
    if (!t_self.record)
    {
        Core& core = GetCore();
        std::lock_guard<std::mutex> lock(core.mutex);
        t_self.record = NewRecord(core);
        t_self.record->osThreadId = (long)syscall(SYS_gettid);
    }
    return t_self.record;
}

std::shared_ptr<ThreadRecord> FindThread(DWORD id)
{
    Core& core = GetCore();
    auto it = core.threads.find(id);
    return it == core.threads.end() ? nullptr : it->second;
}

// Ends the window thread's wait in the desktop's event wait.
void WakeDesktop()
{
    const DesktopHooks* hooks = g_desktopHooks.load();
    if (hooks && hooks->desktopWake)
        hooks->desktopWake();
}

void WakeAllWaiters(Core& core)
{
    for (Waiter* waiter : core.waiters)
        waiter->wake.notify_one();
}

void NotifyChange(bool wakeDesktop)
{
    Core& core = GetCore();
    core.changed.notify_all();
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        WakeAllWaiters(core);
    }
    if (wakeDesktop && core.windowThreadInDesktopWait.load())
        WakeDesktop();
}

void NotifyObject(const Object* object)
{
    Core& core = GetCore();
    bool desktop = false;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        for (Waiter* waiter : core.waiters)
        {
            bool waits = false;
            for (const auto& candidate : *waiter->objects)
                waits = waits || candidate.get() == object;
            if (!waits)
                continue;
            if (waiter->desktop)
                desktop = true;
            else
                waiter->wake.notify_one();
        }
    }
    if (desktop && core.windowThreadInDesktopWait.load())
        WakeDesktop();
}

bool PostToThread(DWORD threadId, const MSG& message)
{
    Core& core = GetCore();
    bool toWindowThread;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        auto record = FindThread(threadId);
        if (!record)
            return false;
        record->queue.push_back(message);
        toWindowThread = record->windowThread;
        // Only the thread the message is for has news.
        for (Waiter* waiter : core.waiters)
            if (waiter->thread == record.get() && !waiter->desktop)
                waiter->wake.notify_one();
    }
    // A message for another thread is none of the window thread's business:
    // waking it through the desktop costs a round trip to the display server.
    if (toWindowThread && core.windowThreadInDesktopWait.load())
        WakeDesktop();
    return true;
}

void HonourSuspend(std::unique_lock<std::mutex>& lock, ThreadRecord& self)
{
    GetCore().changed.wait(lock, [&] { return self.suspendCount <= 0; });
}

// The wait behind WaitForSingleObject, WaitForMultipleObjects and
// MsgWaitForMultipleObjectsEx. withQueue: a message in the calling thread's
// queue (or desktop input on the window thread) ends the wait too.
DWORD WaitCore(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, bool withQueue)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto self = Self();
    Core& core = GetCore();
    const DesktopHooks* hooks = g_desktopHooks.load();
    bool desktop = withQueue && self->windowThread && hooks && hooks->desktopWait;
    if (desktop && hooks->desktopPump)
        hooks->desktopPump();

    std::unique_lock<std::mutex> lock(core.mutex);
    std::vector<std::shared_ptr<Object>> objects(count);
    for (DWORD i = 0; i < count; ++i)
    {
        objects[i] = handles[i] == kCurrentThread ? nullptr : FindObject(core, handles[i]);
        if (!objects[i])
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    const bool timed = milliseconds != INFINITE;
    const int64_t deadline = NowMicros() + (int64_t)milliseconds * 1000;
    // Listed while in here (every return below holds the lock).
    Waiter waiter;
    waiter.objects = &objects;
    waiter.thread = self.get();
    waiter.desktop = desktop;
    core.waiters.push_back(&waiter);
    struct Unlist
    {
        Core& core;
        Waiter* waiter;
        ~Unlist() { core.waiters.erase(std::find(core.waiters.begin(), core.waiters.end(), waiter)); }
    } unlist{core, &waiter};
    for (;;)
    {
        HonourSuspend(lock, *self);
        if (waitAll && count > 0)
        {
            bool all = true;
            for (auto& object : objects)
                all = all && IsSignalled(*object);
            if (all)
            {
                for (auto& object : objects)
                    Consume(*object);
                return WAIT_OBJECT_0;
            }
        }
        else
        {
            for (DWORD i = 0; i < count; ++i)
            {
                if (IsSignalled(*objects[i]))
                {
                    Consume(*objects[i]);
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (withQueue && !self->queue.empty())
            return WAIT_OBJECT_0 + count;

        int64_t now = NowMicros();
        if (timed && now >= deadline)
            return WAIT_TIMEOUT;
        if (timed && VirtualClockOn())
        {
            if (VirtualWaitsAdvance())
            {
                // The virtual clock does not wait: the time-out passes at once.
                lock.unlock();
                AdvanceVirtualTo(deadline);
                lock.lock();
                continue;
            }
            // Until someone moves the clock (every move notifies) or a
            // signal comes; the window thread also watches the desktop.
            core.virtualClockWaiters.fetch_add(1);
            if (desktop)
            {
                core.windowThreadInDesktopWait.store(true);
                lock.unlock();
                hooks->desktopWait(1);
                lock.lock();
                core.windowThreadInDesktopWait.store(false);
            }
            else
            {
                waiter.wake.wait(lock);
            }
            core.virtualClockWaiters.fetch_sub(1);
            continue;
        }
        if (desktop)
        {
            core.windowThreadInDesktopWait.store(true);
            lock.unlock();
            DWORD left = timed ? (DWORD)((deadline - now + 999) / 1000) : INFINITE;
            hooks->desktopWait(left);
            lock.lock();
            core.windowThreadInDesktopWait.store(false);
            continue;
        }
        if (timed)
            waiter.wake.wait_for(lock, std::chrono::microseconds(deadline - now));
        else
            waiter.wake.wait(lock);
    }
}

} // namespace platform_detail

using namespace platform_detail;

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags,
                    LPDWORD threadId)
{
    if (!routine)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Core& core = GetCore();
    auto thread = std::make_shared<ThreadObject>();
    HANDLE handle;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        thread->record = NewRecord(core);
        thread->record->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
        handle = AddHandle(core, thread);
    }
    if (threadId)
        *threadId = thread->record->id;
    try
    {
        std::thread([thread, routine, parameter] {
            Core& core = GetCore();
            t_self.record = thread->record;
            {
                std::unique_lock<std::mutex> lock(core.mutex);
                thread->record->osThreadId = (long)syscall(SYS_gettid);
                ApplyPriority(*thread->record);
                HonourSuspend(lock, *thread->record);
            }
            DWORD code = routine(parameter);
            // SDL keeps per-thread data (its error text) for threads it did
            // not start; give it back as the thread ends.
            SDL_TLSCleanup();
            {
                std::lock_guard<std::mutex> lock(core.mutex);
                thread->ended = true;
                thread->exitCode = code;
                core.threads.erase(thread->record->id);
            }
            t_self.record.reset();
            NotifyChange();
        }).detach();
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        core.threads.erase(thread->record->id);
        core.handles.erase(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handle;
}

namespace
{

std::shared_ptr<ThreadRecord> ThreadOf(Core& core, HANDLE handle)
{
    if (handle == kCurrentThread)
        return t_self.record;
    auto object = FindObject(core, handle);
    if (!object || object->kind != Object::Kind::Thread)
        return nullptr;
    return static_cast<ThreadObject&>(*object).record;
}

} // namespace

DWORD ResumeThread(HANDLE thread)
{
    if (thread == kCurrentThread)
        Self();
    Core& core = GetCore();
    DWORD previous;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        auto record = ThreadOf(core, thread);
        if (!record)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return (DWORD)-1;
        }
        previous = (DWORD)record->suspendCount;
        if (record->suspendCount > 0)
            --record->suspendCount;
    }
    NotifyChange();
    return previous;
}

DWORD SuspendThread(HANDLE thread)
{
    if (thread == kCurrentThread)
        Self();
    Core& core = GetCore();
    std::lock_guard<std::mutex> lock(core.mutex);
    auto record = ThreadOf(core, thread);
    if (!record)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return (DWORD)-1;
    }
    return (DWORD)record->suspendCount++;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread == kCurrentThread)
        Self();
    Core& core = GetCore();
    std::lock_guard<std::mutex> lock(core.mutex);
    auto record = ThreadOf(core, thread);
    if (!record)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (priority < THREAD_PRIORITY_TIME_CRITICAL)
        priority = THREAD_PRIORITY_TIME_CRITICAL;
    if (priority > THREAD_PRIORITY_IDLE)
        priority = THREAD_PRIORITY_IDLE;
    record->priority = priority;
    ApplyPriority(*record);
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return Self()->id;
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

HRESULT SetThreadDescription(HANDLE thread, LPCWSTR name)
{
    if (thread != kCurrentThread || !name)
        return E_FAIL;
    char bytes[64] = {};
    int length = WideCharToMultiByte(CP_UTF8, 0, name, -1, bytes, sizeof bytes, nullptr, nullptr);
    if (length <= 0)
        return E_FAIL;
    bytes[15] = '\0';   // the kernel's limit; a cut inside a UTF-8 letter is harmless here
    return pthread_setname_np(pthread_self(), bytes) == 0 ? S_OK : E_FAIL;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    Core& core = GetCore();
    std::lock_guard<std::mutex> lock(core.mutex);
    auto object = FindObject(core, thread);
    if (!object || object->kind != Object::Kind::Thread || !exitCode)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = static_cast<ThreadObject&>(*object).exitCode;
    return TRUE;
}

BOOL CloseHandle(HANDLE object)
{
    Core& core = GetCore();
    std::lock_guard<std::mutex> lock(core.mutex);
    if (core.handles.erase(object) == 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // Named events are not shared between processes here; the program uses none.
    auto event = std::make_shared<EventObject>();
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    Core& core = GetCore();
    std::lock_guard<std::mutex> lock(core.mutex);
    return AddHandle(core, event);
}

BOOL EventModify(HANDLE handle, DWORD action)
{
    Core& core = GetCore();
    std::shared_ptr<Object> object;
    {
        std::unique_lock<std::mutex> lock(core.mutex);
        object = FindObject(core, handle);
        if (!object || object->kind != Object::Kind::Event)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        auto& event = static_cast<EventObject&>(*object);
        switch (action)
        {
        case EVENT_SET:
            event.signalled = true;
            break;
        case EVENT_RESET:
            event.signalled = false;
            return TRUE;
        case EVENT_PULSE:
            // Waiters already blocked see nothing of a pulse here: no waiter
            // of the program relies on one.
            event.signalled = false;
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    NotifyObject(object.get());
    return TRUE;
}

BOOL SetEvent(HANDLE event)
{
    return EventModify(event, EVENT_SET);
}

BOOL ResetEvent(HANDLE event)
{
    return EventModify(event, EVENT_RESET);
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    return WaitCore(1, &object, false, milliseconds, false);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitCore(count, objects, waitAll != FALSE, milliseconds, false);
}

void Sleep(DWORD milliseconds)
{
    auto self = Self();
    {
        Core& core = GetCore();
        std::unique_lock<std::mutex> lock(core.mutex);
        HonourSuspend(lock, *self);
    }
    if (VirtualClockOn())
    {
        AdvanceVirtualMicros((int64_t)milliseconds * 1000);
        std::this_thread::yield();
        return;
    }
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void InitializeCriticalSection(LPCRITICAL_SECTION)
{
    // The lock is constructed with its object; nothing more to do.
}

void DeleteCriticalSection(LPCRITICAL_SECTION)
{
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    section->mutex.lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    section->mutex.unlock();
}
