// The program's one window over SDL2: window classes, creation, showing,
// focus, and the calls other threads queue for the window thread. Presenting
// frames is in window_present.cpp, desktop events turned into window messages
// in window_input.cpp, the test controls in window_test.cpp.
//
// SDL's video, the window's surface and the event pump belong to the thread
// that created the window. Other threads reach it through SDL user events: a
// finished frame, a queued call (show, raise, ...), or a plain wake-up for the
// message wait.

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/internal.h"
#include "platform/window_internal.h"

using namespace platform_detail;

namespace platform_window
{

WindowSystem& System()
{
    static WindowSystem* system = new WindowSystem;
    return *system;
}

// A handle that stands for the first instance's window in another process.
char g_remoteTag;
HWND RemoteHandle()
{
    return reinterpret_cast<HWND>(&g_remoteTag);
}

HWND Strip(HWND window)
{
    // The lowest bit asks for owned windows too; there are none here.
    return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) & ~(uintptr_t)1);
}

Window* Current(HWND window)
{
    WindowSystem& system = System();
    return window && reinterpret_cast<HWND>(system.window) == Strip(window) ? system.window : nullptr;
}

bool OnWindowThread(const Window& window)
{
    return GetCurrentThreadId() == window.threadId;
}

// Keeps why no window could be made, in the desktop's words. When the
// desktop itself could not be reached, the display the environment names
// comes first.
void NoteWindowFailure(const char* what, bool desktopUnreached)
{
    std::string reason;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = SDL_getenv(name);
        if (desktopUnreached && value && *value)
            reason += std::string(reason.empty() ? "" : " or ") + name + "=" + value;
    }
    if (!reason.empty())
        reason = "cannot open the display " + reason + ": ";
    reason += what && *what ? what : "no video driver";
    std::lock_guard<std::mutex> lock(System().mutex);
    System().failure = reason;
}

bool StartVideo()
{
    WindowSystem& system = System();
    if (system.videoUp)
        return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        NoteWindowFailure(SDL_GetError(), true);
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // The window's surface straight to the desktop: no GPU driver is loaded
    // behind it (on Mesa that alone is some 90 MB resident). Only drivers with
    // a surface of their own can do that; others (Wayland) draw the surface
    // through SDL's renderer, which is what SDL does unasked. SDL reads the
    // hint when the first window surface is made.
    const bool ownSurface = driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                                       SDL_strcmp(driver, "offscreen") == 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, ownSurface ? "0" : "1");
    // With no display SDL falls back to drawing into memory, where nobody
    // sees the game: that counts as no display unless it was asked for.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0))
    {
        NoteWindowFailure((std::string("only SDL's ") + driver + " driver, which shows nothing, is left").c_str(), true);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (system.userEvent == 0)
        system.userEvent = SDL_RegisterEvents(1);
    if (system.wakeFd < 0)
        system.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    system.videoUp = true;
    return true;
}

// Wakes the window thread with one of our events. Never after the window is
// gone: SDL's event queue ends with it, and other threads may still call.
void PushUser(int code)
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.window || system.userEvent == 0 || system.userEvent == (Uint32)-1)
        return;
    SDL_Event event;
    SDL_zero(event);
    event.type = system.userEvent;
    event.user.code = code;
    PushEventAndWake(&event);
}

int PushEventAndWake(SDL_Event* event)
{
    const int pushed = SDL_PushEvent(event);
    const int fd = System().wakeFd;
    if (fd >= 0)
    {
        const uint64_t one = 1;
        (void)!write(fd, &one, sizeof one);
    }
    return pushed;
}

// Runs call on the window thread: at once when already there, else queued.
void RunOnWindowThread(std::function<void()> call)
{
    WindowSystem& system = System();
    std::unique_lock<std::mutex> lock(system.mutex);
    Window* window = system.window;
    if (!window)
        return;
    if (OnWindowThread(*window))
    {
        lock.unlock();
        call();
        return;
    }
    system.calls.push_back(std::move(call));
    bool push = !system.callsEventPending;
    system.callsEventPending = true;
    lock.unlock();
    if (push)
        PushUser(kCalls);
}

void RunCalls()
{
    WindowSystem& system = System();
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        calls.swap(system.calls);
        system.callsEventPending = false;
    }
    for (auto& call : calls)
        call();
}

Window* WindowOfThisThread()
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    Window* window = system.window;
    return window && OnWindowThread(*window) ? window : nullptr;
}

std::atomic<uint64_t> g_raisesServed{0};

} // namespace platform_window

using namespace platform_window;

namespace
{

void RaiseFromOtherInstance()
{
    RunOnWindowThread([] {
        WindowSystem& system = System();
        Window* window = system.window;
        if (!window)
            return;
        if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED)
            SDL_RestoreWindow(window->sdl);
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
        // SDL reports no restore for a window it restored itself: without
        // this the window would stay "minimised" and never become active.
        window->minimized = false;
        UpdateActivation(*window);
        g_raisesServed.fetch_add(1);
    });
}

void DestroyLocked(Window* window)
{
    if (window->shownSurface)
        SDL_FreeSurface(window->shownSurface);
    if (window->sdl)
        SDL_DestroyWindow(window->sdl);
}

} // namespace

namespace platform_detail
{

bool LookupWindow(HWND handle, DWORD* threadId, WNDPROC* procedure)
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    Window* window = Current(handle);
    if (!window)
        return false;
    if (threadId)
        *threadId = window->threadId;
    if (procedure)
        *procedure = window->procedure;
    return true;
}

} // namespace platform_detail

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc ||
        IS_INTRESOURCE(windowClass->lpszClassName))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    std::u16string name = windowClass->lpszClassName;
    for (const auto& existing : system.classes)
    {
        if (NamesEqual(existing.name, name))
        {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    system.classes.push_back(
        WindowClass{name, windowClass->style, windowClass->lpfnWndProc, windowClass->hInstance, windowClass->hIcon});
    return (ATOM)(0xC000 + system.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className || IS_INTRESOURCE(className))
        return FALSE;
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    for (auto it = system.classes.begin(); it != system.classes.end(); ++it)
    {
        if (NamesEqual(it->name, className))
        {
            if (system.window && NamesEqual(system.window->className, className))
            {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            system.classes.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    WindowSystem& system = System();
    auto self = Self();
    auto window = std::make_unique<Window>();
    HICON icon = nullptr;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        if (system.window || !className || IS_INTRESOURCE(className))
        {
            SetLastError(system.window ? ERROR_ALREADY_EXISTS : ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const WindowClass* found = nullptr;
        for (const auto& candidate : system.classes)
            if (NamesEqual(candidate.name, className))
                found = &candidate;
        if (!found)
        {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        window->className = found->name;
        window->classStyle = found->style;
        window->procedure = found->procedure;
        icon = found->icon;
    }
    window->title = windowName ? windowName : u"";
    window->threadId = self->id;

    // A failure here is the caller's to report (the program shows one error).
    if (!StartVideo())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The first size: the largest whole scale that leaves a tenth of the
    // desktop free around the picture.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            usable = SDL_Rect{0, 0, mode.w, mode.h};
    }
    int scale = std::max(1, std::min(usable.w * 9 / 10 / (int)kPictureWidth, usable.h * 9 / 10 / (int)kPictureHeight));
    std::string title = ToUtf8(window->title.c_str());
    window->sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   (int)kPictureWidth * scale, (int)kPictureHeight * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window->sdl)
    {
        NoteWindowFailure(SDL_GetError(), false);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        System().videoUp = false;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    window->sdlId = SDL_GetWindowID(window->sdl);
    window->desktopFd = DesktopConnectionFd(window->sdl);
    SDL_SetWindowMinimumSize(window->sdl, (int)kPictureWidth, (int)kPictureHeight);
    if (icon)
        SDL_SetWindowIcon(window->sdl, reinterpret_cast<Icon*>(icon)->surface);
    window->shown.assign(kPicturePixels, 0);
    // The picture goes straight to the desktop, scaled here: no renderer, no
    // texture, and no GPU driver that would be most of the process's memory;
    // only what changed is drawn and sent. On X, over a connection of our
    // own that never waits for the server; elsewhere into SDL's surface of
    // the window, which SDL uploads.
    DesktopPresenter* presenter = OpenDesktopPresenter(window->sdl);
    int presentWidth = 0, presentHeight = 0;
    if (presenter)
    {
        SDL_GetWindowSizeInPixels(window->sdl, &presentWidth, &presentHeight);
        SetViewport(*window, presentWidth, presentHeight);
    }
    else
        FetchSurface(*window);

    Window* raw = window.release();
    HWND handle = reinterpret_cast<HWND>(raw);
    {
        std::lock_guard<std::mutex> drawing(system.presentMutex);
        system.presenter = presenter;
        system.presentWidth = presentWidth;
        system.presentHeight = presentHeight;
        std::lock_guard<std::mutex> lock(system.mutex);
        system.window = raw;
        system.failure.clear();
        system.pending.Clear();
        system.frameEventPending = false;
        system.hasLastHanded = false;
    }
    // A close asked of an earlier window is not this one's.
    g_closeRequested = false;
    {
        std::lock_guard<std::mutex> lock(GetCore().mutex);
        self->windowThread = true;
    }
    g_desktopHooks.store(&kHooks);
    // No text input until a screen asks for it (PlatformTextInput).
    SDL_StopTextInput();
    InstanceServe(raw->className, raw->title, RaiseFromOtherInstance);

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = (LONG)style;
    create.lpszName = raw->title.c_str();
    create.lpszClass = raw->className.c_str();
    create.dwExStyle = exStyle;
    if (raw->procedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

std::string GetWindowFailureReason()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return System().failure;
}

BOOL DestroyWindow(HWND handle)
{
    WindowSystem& system = System();
    Window* window;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        window = Current(handle);
    }
    if (!window)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!OnWindowThread(*window))
    {
        // As on the handheld, only the window's own thread may destroy it.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    window->procedure(Strip(handle), WM_DESTROY, 0, 0);
    {
        // No frame goes to the window once SDL has begun to take it down.
        std::lock_guard<std::mutex> drawing(system.presentMutex);
        CloseDesktopPresenter(system.presenter);
        system.presenter = nullptr;
    }
    PadStop();
    InstanceStop();
    g_desktopHooks.store(nullptr);
    {
        std::lock_guard<std::mutex> lock(GetCore().mutex);
        Self()->windowThread = false;
    }
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        if (system.lastFrameInWindow)
            system.lastFrame.swap(window->shown);
        system.lastFrameInWindow = false;
        system.window = nullptr;
        system.calls.clear();
        system.callsEventPending = false;
        system.frameEventPending = false;
        system.pending.Clear();
        system.hasLastHanded = false;
    }
    DestroyLocked(window);
    delete window;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit(); // the last user: let SDL free what it keeps
    system.videoUp = false;
    system.wakePending.store(false);
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    return Current(handle) != nullptr;
}

BOOL IsIconic(HWND handle)
{
    std::lock_guard<std::mutex> lock(System().mutex);
    Window* window = Current(handle);
    return window && window->minimized ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int command)
{
    if (!IsWindow(handle))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RunOnWindowThread([command] {
        Window* window = System().window;
        if (!window)
            return;
        switch (command)
        {
        case SW_HIDE:
            SDL_HideWindow(window->sdl);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_MinimizeWindow(window->sdl);
            break;
        case SW_RESTORE:
            SDL_RestoreWindow(window->sdl);
            SDL_ShowWindow(window->sdl);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_MaximizeWindow(window->sdl);
            SDL_ShowWindow(window->sdl);
            break;
        default:
            SDL_ShowWindow(window->sdl);
            // SDL's hints are not safe to change while another thread reads
            // them (a sound device's thread does as it starts), and starting
            // the controllers sets some: the program shows its window before
            // it starts the game thread, which opens the sound.
            PadStart(*window);
            break;
        }
        window->needsRepaint = true;
    });
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    if (!IsWindow(handle))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RunOnWindowThread([] {
        if (Window* window = System().window)
        {
            window->needsRepaint = true;
            PresentPending(*window);
        }
    });
    return TRUE;
}

HWND SetFocus(HWND handle)
{
    if (handle && !IsWindow(handle))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    Window* window = system.window;
    if (!window || !OnWindowThread(*window))
        return nullptr;
    return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) ? reinterpret_cast<HWND>(window) : nullptr;
}

BOOL SetForegroundWindow(HWND handle)
{
    WindowSystem& system = System();
    if (Strip(handle) == RemoteHandle())
    {
        std::u16string className, title;
        {
            std::lock_guard<std::mutex> lock(system.mutex);
            className = system.remoteClass;
            title = system.remoteTitle;
        }
        return InstanceRaise(className, title) ? TRUE : FALSE;
    }
    if (!IsWindow(handle))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Like the desktop's own foreground lock: a program that does not have the
    // focus may not take it from the one the user chose.
    auto result = std::make_shared<std::atomic<bool>>(false);
    RunOnWindowThread([result] {
        Window* window = System().window;
        if (window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS))
        {
            SDL_RaiseWindow(window->sdl);
            result->store(true);
        }
    });
    return result->load() ? TRUE : FALSE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    WindowSystem& system = System();
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        Window* window = system.window;
        if (window && (!className || NamesEqual(window->className, className)) &&
            (!windowName || NamesEqual(window->title, windowName)))
            return reinterpret_cast<HWND>(window);
        if (window || !className || !windowName || IS_INTRESOURCE(className))
            return nullptr;
    }
    if (!InstanceFind(className, windowName))
        return nullptr;
    std::lock_guard<std::mutex> lock(system.mutex);
    system.remoteClass = className;
    system.remoteTitle = windowName;
    return RemoteHandle();
}

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return SendMessageW(handle, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

int MessageBoxW(HWND handle, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const std::string body = ToUtf8(text);
    const std::string title = ToUtf8(caption);
    SDL_Window* parent = nullptr;
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        Window* window = Current(handle);
        if (window && OnWindowThread(*window))
            parent = window->sdl;
    }
    // A headless run (SDL's dummy video) has nobody to click the box away.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (parent && driver && std::strcmp(driver, "dummy") != 0)
    {
        Uint32 flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                       : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                          : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, title.c_str(), body.c_str(), parent) == 0)
            return IDOK;
    }
    std::string line = body;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "orbisk: %s: %s\n", title.c_str(), line.c_str());
    return IDOK;
}

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    WindowSystem& system = System();
    int display = 0;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        if (!system.videoUp && !StartVideo())
            return 0;
        if (system.window && system.window->sdl && OnWindowThread(*system.window))
            display = std::max(0, SDL_GetWindowDisplayIndex(system.window->sdl));
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const WORD id = (WORD)(uintptr_t)name;
    WindowSystem& system = System();
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        for (Icon* icon : system.icons)
            if (icon->id == id)
                return reinterpret_cast<HICON>(icon);
    }
    HRSRC resource = FindResourceW(instance, name, u"ICON");
    HGLOBAL data = resource ? LoadResource(instance, resource) : nullptr;
    DWORD size = resource ? SizeofResource(instance, resource) : 0;
    if (!data || size == 0)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(LockResource(data), (int)size);
    SDL_Surface* surface = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (!surface)
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto* icon = new Icon{id, surface};
    std::lock_guard<std::mutex> lock(system.mutex);
    system.icons.push_back(icon);
    return reinterpret_cast<HICON>(icon);
}

BOOL SHFullScreen(HWND handle, DWORD)
{
    // There is no task bar, input panel or start icon to hide on the desktop.
    if (!IsWindow(handle))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}
