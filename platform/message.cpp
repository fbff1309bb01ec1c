// Message queues: posting, peeking, waiting for and dispatching messages.

#include "platform/internal.h"

using namespace platform_detail;

namespace
{

// WM_QUIT belongs to no window, so it passes any window filter, yet it must still lie within the
// message range. Other messages without a window are held back while a window is asked for. A
// range of 0 to 0 lets every message through.
bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && message.message != WM_QUIT && message.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

// Takes the first matching message of the calling thread's queue.
bool TakeMessage(ThreadRecord& self, LPMSG out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    // The caller holds the core lock. Messages passed over stay queued in their order, and erase
    // invalidates the iterator, so the loop must end right after it.
    for (auto it = self.queue.begin(); it != self.queue.end(); ++it)
    {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *out = *it;
        if (remove)
            self.queue.erase(it);
        return true;
    }
    return false;
}

} // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD threadId = 0;
    // Without a window the message goes to the caller's own queue, to be read there as a thread
    // message.
    if (!window)
        threadId = GetCurrentThreadId();
    else if (!LookupWindow(window, &threadId, nullptr))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window was found, but its thread may still be unknown to the queues; the caller sees the
    // same error for both.
    if (!PostToThread(threadId, MakeMessage(window, message, wParam, lParam)))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!PostToThread(threadId, MakeMessage(nullptr, message, wParam, lParam)))
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // The exit code travels in wParam. The message is appended like any other, so those already
    // queued come out before it when no filter is set.
    PostToThread(GetCurrentThreadId(), MakeMessage(nullptr, WM_QUIT, (WPARAM)(intptr_t)exitCode, 0));
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!message)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto self = Self();
    Core& core = GetCore();
    {
        // A suspended thread stops here before it takes a message. The block releases the lock
        // before the hook below, which must be called without it.
        std::unique_lock<std::mutex> lock(core.mutex);
        HonourSuspend(lock, *self);
    }
    const DesktopHooks* hooks = g_desktopHooks.load();
    // Pumping first puts waiting desktop events into the queue, so the search below can already
    // find them.
    if (self->windowThread && hooks && hooks->desktopPump)
        hooks->desktopPump();
    std::lock_guard<std::mutex> lock(core.mutex);
    return TakeMessage(*self, message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE
                                                                                                      : FALSE;
}

// Has three results: -1 for an error, 0 for WM_QUIT and 1 for any other message, so a loop that
// tests only for nonzero would run on after an error.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;)
    {
        if (PeekMessageW(message, window, filterMin, filterMax, PM_REMOVE))
            return message->message == WM_QUIT ? FALSE : TRUE;
        // The wait can end for a message that the filter rejects, so waking proves nothing and the
        // queue is searched again.
        if (WaitCore(0, nullptr, false, INFINITE, true) == WAIT_FAILED)
            return -1;
    }
}

BOOL TranslateMessage(const MSG* message)
{
    // The program reads key codes, never characters: nothing to translate.
    return FALSE;
}

// Calls the window procedure directly on the calling thread, past the queue, so the message has
// been handled on return. A result of 0 may also come from the procedure itself.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    if (!LookupWindow(window, nullptr, &procedure) || !procedure)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return procedure(window, message, wParam, lParam);
}

LRESULT DispatchMessageW(const MSG* message)
{
    // Thread messages and WM_QUIT carry no window and so have no procedure to go to; a message
    // loop must handle them before this call.
    if (!message || !message->hwnd)
        return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags)
{
    // Only a wakeMask of 0 differs from the rest: it leaves the queue out of the wait. Which bits
    // are set makes no difference.
    return WaitCore(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds, wakeMask != 0);
}
