// Threads, events, waits with and without time-outs, critical sections and
// thread message queues, on real threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

using Clock = std::chrono::steady_clock;

// Polls (on real time) until done() or five seconds pass.
template <typename F>
bool Eventually(F done)
{
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // The condition is tested before the deadline, so one that already holds returns at once.
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        // The standard sleep is used instead of Sleep because a caller may have the virtual clock
        // on, and Sleep goes by that clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

DWORD WINAPI SetFlag(LPVOID parameter)
{
    static_cast<std::atomic<int>*>(parameter)->store(1);
    // The return value becomes the thread's exit code, which the test reads back as 42.
    return 42;
}

TEST(PlatformThreads, ASuspendedThreadStartsOnlyWhenResumed)
{
    std::atomic<int> flag{0};
    DWORD id = 0;
    // Starting suspended makes the next checks certain: the flag cannot change during the 50 ms
    // wait, however the threads are scheduled.
    HANDLE thread = CreateThread(nullptr, 0, SetFlag, &flag, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(flag.load(), 0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // A thread that has not ended reports STILL_ACTIVE, even if it has not run yet.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST)); // best effort, never fails
    // The result is the suspend count before the call: 1 here, and 0 further down once the thread
    // has ended.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(flag.load(), 1);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_TRUE(CloseHandle(thread));
    // The second close must fail and set the last error, and later calls must refuse the closed
    // handle as well.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetThreadPriority(thread, THREAD_PRIORITY_NORMAL));
}

// One instance is shared by all the waiting threads, so it must stay alive until they have ended.
// The tests make sure of this by waiting on every thread handle before they return.
struct Waiter
{
    HANDLE event;
    std::atomic<int>* woken;
};

DWORD WINAPI WaitOnce(LPVOID parameter)
{
    auto* waiter = static_cast<Waiter*>(parameter);
    DWORD result = WaitForSingleObject(waiter->event, INFINITE);
    // The count goes up before the thread ends, so a test that has seen the thread's handle
    // signalled also sees its increment.
    waiter->woken->fetch_add(1);
    return result;
}

// Starts n threads that each wait once on event; returns their handles.
std::vector<HANDLE> StartWaiters(Waiter* waiter, int n)
{
    std::vector<HANDLE> threads;
    for (int i = 0; i < n; ++i)
        threads.push_back(CreateThread(nullptr, 0, WaitOnce, waiter, 0, nullptr));
    return threads;
}

TEST(PlatformThreads, AnAutoResetEventReleasesOneWaiterPerSet)
{
    std::atomic<int> woken{0};
    Waiter waiter{CreateEventW(nullptr, FALSE, FALSE, nullptr), &woken};
    auto threads = StartWaiters(&waiter, 2);
    // It does not matter whether a waiter is already waiting: the event stays set until one wait
    // takes the signal.
    SetEvent(waiter.event);
    // Either thread may end first, so only the range of the index is checked. The subtraction is
    // unsigned, so WAIT_TIMEOUT and WAIT_FAILED become large numbers and fail the comparison.
    ASSERT_EQ(WaitForMultipleObjects(2, threads.data(), FALSE, INFINITE) - WAIT_OBJECT_0 < 2, true);
    EXPECT_EQ(WaitForMultipleObjects(2, threads.data(), TRUE, 100), WAIT_TIMEOUT); // the other still waits
    EXPECT_EQ(woken.load(), 1);
    // This set must come after the first waiter is known to have woken. Two sets with no wait
    // between them leave a single signal, and the second waiter would then block for good.
    SetEvent(waiter.event);
    EXPECT_EQ(WaitForMultipleObjects(2, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(woken.load(), 2);
    // Each wake consumed the signal.
    EXPECT_EQ(WaitForSingleObject(waiter.event, 0), WAIT_TIMEOUT);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    CloseHandle(waiter.event);
}

TEST(PlatformThreads, AManualResetEventReleasesEveryWaiterUntilReset)
{
    std::atomic<int> woken{0};
    Waiter waiter{CreateEventW(nullptr, TRUE, FALSE, nullptr), &woken};
    auto threads = StartWaiters(&waiter, 3);
    // One set is enough for all three, including a thread that reaches its wait late, because the
    // event stays set until it is reset.
    SetEvent(waiter.event);
    EXPECT_EQ(WaitForMultipleObjects(3, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(woken.load(), 3);
    // A wait of 0 only probes the state. On a manual-reset event it consumes nothing, so
    // ResetEvent is still needed to clear it.
    EXPECT_EQ(WaitForSingleObject(waiter.event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(waiter.event));
    EXPECT_EQ(WaitForSingleObject(waiter.event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(EventModify(waiter.event, EVENT_SET));
    EXPECT_EQ(WaitForSingleObject(waiter.event, 0), WAIT_OBJECT_0);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    CloseHandle(waiter.event);
}

TEST(PlatformThreads, WaitsReportTheFirstSignalledObjectOrTheTimeOut)
{
    // The third event starts out set and the other two clear.
    HANDLE events[3] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr),
                        CreateEventW(nullptr, FALSE, TRUE, nullptr)};
    // This wait consumes the signal of the third event, which is why the same call then times out.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(events[1]);
    SetEvent(events[2]);
    // With the second and third events set, the lower index is reported and only that event is
    // reset. The third stays set for the checks that follow.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    // All of them: not while one is clear, and nothing is consumed meanwhile.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), WAIT_TIMEOUT);
    // Had the failed wait for all three taken this signal, the probe would time out.
    EXPECT_EQ(WaitForSingleObject(events[2], 0), WAIT_OBJECT_0);

    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(events[0], 30), WAIT_TIMEOUT);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30)); // not early

    // No create call returned this value, so it must be refused with an error and not followed as
    // a pointer.
    HANDLE bogus = reinterpret_cast<HANDLE>(0x1234);
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    for (HANDLE event : events)
        CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_FAILED); // closed
}

TEST(PlatformThreads, OnTheVirtualClockTimeOutsAndSleepsPassAtOnce)
{
    TestSetVirtualClock(true, 1000);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto start = Clock::now();
    // Nobody sets the event, so the wait runs to its time-out and moves the clock from 1000 to
    // 1250 ms.
    EXPECT_EQ(WaitForSingleObject(event, 250), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), 1250u);
    Sleep(100);
    EXPECT_EQ(GetTickCount(), 1350u);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 250, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), 1600u);
    PlatformSleepMicroseconds(33333);
    // 1600 ms are 1600000 microseconds, and 33333 more make 1633333. GetTickCount then shows the
    // whole milliseconds, 1633.
    EXPECT_EQ(PlatformSteadyMicroseconds(), 1633333);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)); // 600 ms "passed" without waiting them
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 250), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 1633u); // a signalled object does not move the clock
    CloseHandle(event);
    // The clock setting is shared by the process, so it is switched off again for later tests.
    TestSetVirtualClock(false);
}

struct Poller
{
    HANDLE stop;
    std::atomic<int> timeouts{0};
};

DWORD WINAPI PollUntilStopped(LPVOID parameter)
{
    auto* poller = static_cast<Poller*>(parameter);
    // Any result other than a time-out ends the loop, so a failed wait stops the thread as well as
    // the event does.
    while (WaitForSingleObject(poller->stop, 100) == WAIT_TIMEOUT)
        poller->timeouts.fetch_add(1);
    return 0;
}

TEST(PlatformThreads, WaitsCanFollowTheVirtualClockInsteadOfMovingIt)
{
    TestSetVirtualClock(true, 0);
    // From here on a timed wait no longer moves the clock itself but blocks until TestAdvanceClock
    // has carried it to the deadline.
    TestSetVirtualWaitsAdvanceClock(false);
    Poller poller;
    poller.stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, PollUntilStopped, &poller, 0, nullptr);
    // The clock may move only once the poller is registered as waiting. Its deadline counts from
    // the clock at the start of its wait, so an earlier move would push the deadline back and the
    // two steps of 50 would fall short. In step 1 the deadline is 100: at 50 the wait must hold,
    // at 100 it must end.
    for (int step = 1; step <= 4; ++step)
    {
        // Asleep with its deadline 100 ms past the clock, it waits for the clock
        // however long that takes for real...
        ASSERT_TRUE(Eventually([] { return TestVirtualClockWaiters() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(poller.timeouts.load(), step - 1);
        // ...and times out once the clock has moved by as much.
        TestAdvanceClock(50);
        // A short real pause gives a wait that ends too early the time to show up in the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(poller.timeouts.load(), step - 1);
        TestAdvanceClock(50);
        // The poller wakes on its own thread, so its count may follow the clock a little later.
        ASSERT_TRUE(Eventually([&] { return poller.timeouts.load() == step; }));
    }
    // Four steps of twice 50 ms make 400.
    EXPECT_EQ(GetTickCount(), 400u); // the poller never moved the clock
    // The event ends the current wait without any move of the clock. The thread is then waited
    // for, because it uses the poller on this stack.
    SetEvent(poller.stop);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(poller.stop);
    TestSetVirtualClock(false);
}

// The section must be initialized before the first thread starts and deleted only after the last
// one has ended.
struct Counter
{
    CRITICAL_SECTION section;
    long value = 0; // guarded by section
};

DWORD WINAPI CountUnderLock(LPVOID parameter)
{
    auto* counter = static_cast<Counter*>(parameter);
    for (int i = 0; i < 20000; ++i)
    {
        EnterCriticalSection(&counter->section);
        EnterCriticalSection(&counter->section); // recursive
        ++counter->value;
        // Each enter needs its own leave. After this one the thread still holds the section, and
        // only the second lets another thread in.
        LeaveCriticalSection(&counter->section);
        LeaveCriticalSection(&counter->section);
    }
    return 0;
}

TEST(PlatformThreads, ACriticalSectionIsRecursiveAndExcludesOthers)
{
    Counter counter;
    InitializeCriticalSection(&counter.section);
    HANDLE threads[4];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, CountUnderLock, &counter, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    // Four threads add 20000 each. An update lost to a race would leave the total below 80000.
    EXPECT_EQ(counter.value, 80000);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    DeleteCriticalSection(&counter.section);
}

struct Worker
{
    std::atomic<long> passes{0};
    std::atomic<bool> stop{false};
};

DWORD WINAPI Busy(LPVOID parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    while (!worker->stop.load())
    {
        // This sleep is where a suspended thread comes to a halt, so the loop must keep passing
        // through it.
        Sleep(1);
        worker->passes.fetch_add(1);
    }
    return 0;
}

TEST(PlatformThreads, ASuspendedThreadHoldsAtItsNextWaitUntilResumed)
{
    Worker worker;
    HANDLE thread = CreateThread(nullptr, 0, Busy, &worker, 0, nullptr);
    // Several passes show that the thread is really running before it is suspended.
    ASSERT_TRUE(Eventually([&] { return worker.passes.load() > 3; }));
    EXPECT_EQ(SuspendThread(thread), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let it reach its sleep
    long held = worker.passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // One more pass is allowed, since the thread may have been past its sleep but not yet at the
    // increment when held was read.
    EXPECT_LE(worker.passes.load(), held + 1);
    EXPECT_EQ(ResumeThread(thread), 1u);
    // Going beyond held + 3 needs more than the one pass allowed above, so it proves that the loop
    // runs again.
    ASSERT_TRUE(Eventually([&] { return worker.passes.load() > held + 3; }));
    worker.stop.store(true);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

struct Echo
{
    // The id of the thread that gets the sum; the test puts its own id here.
    DWORD replyTo = 0;
};

// Sums the numbers it is sent, in order, and reports the sum on WM_USER + 2.
DWORD WINAPI Summer(LPVOID parameter)
{
    auto* echo = static_cast<Echo*>(parameter);
    MSG message;
    long sum = 0;
    long expected = 0;
    bool ordered = true;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so the comparison with 0 ends the loop
    // in both cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        if (message.message == WM_USER + 1)
        {
            // Once a number is out of place, ordered stays false: the short circuit skips the
            // comparison, and expected no longer advances.
            ordered = ordered && (long)message.wParam == expected++;
            sum += (long)message.lParam;
        }
        else if (message.message == WM_USER + 2)
        {
            PostThreadMessageW(echo->replyTo, WM_USER + 3, ordered ? 1 : 0, sum);
        }
    }
    return (DWORD)message.wParam; // the code of PostQuitMessage
}

TEST(PlatformThreads, ThreadMessagesArriveInOrderAndWakeTheWait)
{
    Echo echo{GetCurrentThreadId()};
    DWORD id = 0;
    // The thread is suspended so that all the numbers are queued before it reads the first one.
    HANDLE thread = CreateThread(nullptr, 0, Summer, &echo, CREATE_SUSPENDED, &id);
    // A suspended thread's queue already takes messages.
    long total = 0;
    for (long i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(PostThreadMessageW(id, WM_USER + 1, (WPARAM)i, i * 3));
        // The sum is three times 0 + 1 + ... + 199, that is 3 * 19900 = 59700.
        total += i * 3;
    }
    // The request for the sum is posted last, so an ordered queue delivers it after all the
    // numbers.
    PostThreadMessageW(id, WM_USER + 2, 0, 0);
    ResumeThread(thread);

    // The reply wakes a wait on this thread's queue.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);
    MSG reply;
    // The wait result of one past the last handle stands for a queued message. The wait leaves it
    // in the queue, and this call takes it out.
    ASSERT_TRUE(PeekMessageW(&reply, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(reply.message, (UINT)(WM_USER + 3));
    EXPECT_EQ(reply.wParam, 1u);
    EXPECT_EQ(reply.lParam, total);
    EXPECT_FALSE(PeekMessageW(&reply, nullptr, 0, 0, PM_REMOVE));

    // WM_QUIT is posted like any other message. Its wParam ends up as the thread's exit code, 7.
    PostThreadMessageW(id, WM_QUIT, 7, 0);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    // An ended thread has no queue any more.
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_THREAD_ID);
    CloseHandle(thread);
}

TEST(PlatformThreads, PeekFiltersByRangeAndCanLeaveTheMessage)
{
    // The messages go to the test's own thread, whose queue other tests read too, so both have to
    // be taken out before the end.
    const DWORD self = GetCurrentThreadId();
    PostThreadMessageW(self, WM_USER + 5, 1, 0);
    PostThreadMessageW(self, WM_USER + 9, 2, 0);
    MSG message;
    // The range from 6 to 8 lies between the two queued messages and matches neither.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER + 6, WM_USER + 8, PM_REMOVE));
    // The filter reaches past the older message to the second one and leaves it in place, so the
    // unfiltered reads below still return 1 and then 2.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 9, WM_USER + 9, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    PostQuitMessage(3);
    // Reading the quit message gives FALSE, but the message is still filled in, with the exit code
    // in wParam.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, (UINT)WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

DWORD WINAPI SetAfterAWhile(LPVOID parameter)
{
    // The delay makes it likely that the test is already blocked when the event is set, so that
    // the wake itself is tried and not just a signal that was there before.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The parameter is the handle itself, not a pointer to it.
    SetEvent(static_cast<HANDLE>(parameter));
    return 0;
}

TEST(PlatformThreads, AnEventSetFromAnotherThreadEndsAMessageWait)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, SetAfterAWhile, event, 0, nullptr);
    // The limit of 5000 ms turns a missed wake into a failure instead of a hang.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 5000, QS_ALLINPUT, 0), WAIT_OBJECT_0);
    // The first wait consumed the auto-reset signal, so the same call now has to time out.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
    // The thread must be finished with the event before the event is closed.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(event);
}

DWORD WINAPI WriteSettings(LPVOID parameter)
{
    // The writer's number travels in the pointer value itself, so the threads share no variable of
    // the test.
    const int writer = (int)(intptr_t)parameter;
    // The number becomes a single digit, so it must lie between 0 and 9. Each writer gets a key of
    // its own.
    const std::u16string path = u"Software\\Velmora\\Writer" + std::u16string(1, (char16_t)(u'0' + writer));
    // The key is opened and closed again for every value, which makes the threads meet in the
    // registry code far more often than one long-lived handle would.
    for (DWORD n = 0; n < 25; ++n)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return 1;
        // The names run from VA for 0 to VY for 24, and each value holds its own number.
        const std::u16string name = u"V" + std::u16string(1, (char16_t)(u'A' + n));
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, (const BYTE*)&n, 4);
        RegCloseKey(key);
    }
    return 0;
}

TEST(PlatformThreads, TheRegistryTakesWritersFromSeveralThreads)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    TestRegistryUseFile(std::string(scratch ? scratch : "/tmp") + "/threads-registry.reg");
    HANDLE writers[4];
    for (int i = 0; i < 4; ++i)
        writers[i] = CreateThread(nullptr, 0, WriteSettings, (LPVOID)(intptr_t)i, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, writers, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE writer : writers)
    {
        // The start value of 9 makes the check fail if GetExitCodeThread leaves the variable
        // untouched. A writer that could not create its key returns 1.
        DWORD code = 9;
        GetExitCodeThread(writer, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(writer);
    }
    // All writers have ended by now, so no write can overlap the reload.
    TestRegistryReload();
    for (int i = 0; i < 4; ++i)
    {
        const std::u16string path = u"Software\\Velmora\\Writer" + std::u16string(1, (char16_t)(u'0' + i));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        DWORD values = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        EXPECT_EQ(values, 25u);
        // size goes in as the room available, so it must hold 4 before the query.
        DWORD last = 0, size = 4;
        EXPECT_EQ(RegQueryValueExW(key, u"VY", nullptr, nullptr, (BYTE*)&last, &size), ERROR_SUCCESS);
        // VY was the last name written, with n at 24.
        EXPECT_EQ(last, 24u);
        RegCloseKey(key);
    }
}

} // namespace
