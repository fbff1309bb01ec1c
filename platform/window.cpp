// The program's one window over SDL2: window classes, creation, showing,
// focus, desktop events turned into window messages, and presenting frames.
//
// SDL's video, renderer and event pump belong to the thread that created the
// window. Other threads reach it through SDL user events: a finished frame, a
// queued call (show, raise, ...), or a plain wake-up for the message wait.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/internal.h"
#include "platform/testcontrol.h"

using namespace platform_detail;

namespace
{

constexpr LONG kPictureWidth = 240;
constexpr LONG kPictureHeight = 320;

enum UserCode
{
    kWake = 1,
    kFrame = 2,
    kCalls = 3,
};

struct WindowClass
{
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
};

struct Icon
{
    WORD id = 0;
    SDL_Surface* surface = nullptr;
};

struct Window
{
    std::u16string className;
    std::u16string title;
    UINT classStyle = 0;
    WNDPROC procedure = nullptr;
    DWORD threadId = 0;

    // Window thread only.
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool fullscreen = false;
    bool focused = false;
    bool minimized = false;
    bool activeSent = false; // last activation state posted
    bool capture = false;
    bool needsRepaint = true;
    bool hasShown = false;
    std::vector<DWORD> shown;    // the frame on screen
    std::vector<DWORD> incoming; // taken from the mailbox

    std::atomic<LONG> scale{1};
    std::atomic<LONG> offsetX{0};
    std::atomic<LONG> offsetY{0};
};

struct WindowSystem
{
    std::mutex mutex;
    std::vector<WindowClass> classes;
    std::vector<Icon*> icons;
    Window* window = nullptr;
    bool videoUp = false;
    Uint32 userEvent = 0;

    // Mailbox of the next frame to show.
    std::vector<DWORD> mailbox;
    bool mailboxFull = false;
    bool frameEventPending = false;
    // The last frame handed to the window: a frame like it needs neither the
    // copy nor the wake-up, as the window has it already or will show it.
    std::vector<DWORD> lastHanded;
    bool hasLastHanded = false;

    // The last frame shown, or handed in while there was no window. While
    // lastFrameInWindow is set it is the window's own shown frame, which
    // changes only under the lock; lastFrame takes it when the window goes.
    std::vector<DWORD> lastFrame;
    bool hasLastFrame = false;
    bool lastFrameInWindow = false;
    uint64_t presentedCount = 0;

    std::deque<std::function<void()>> calls;
    bool callsEventPending = false;
    std::atomic<bool> wakePending{false};

    // A window of the first instance in another process.
    std::u16string remoteClass;
    std::u16string remoteTitle;
};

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

bool StartVideo()
{
    WindowSystem& system = System();
    if (system.videoUp)
        return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window's surface straight to the desktop: no GPU driver is loaded
    // behind it (on Mesa that alone is some 90 MB resident).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // With no display SDL falls back to drawing into memory, where nobody
    // sees the game: that counts as no display unless it was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0))
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (system.userEvent == 0)
        system.userEvent = SDL_RegisterEvents(1);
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
    SDL_PushEvent(&event);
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

// --- Presenting ---

// Returns whether the picture covers the whole output.
bool UpdateViewport(Window& window)
{
    int width = 0, height = 0;
    if (window.renderer)
        SDL_GetRendererOutputSize(window.renderer, &width, &height);
    else
        SDL_GetWindowSize(window.sdl, &width, &height);
    LONG scale = std::max<LONG>(1, std::min<LONG>(width / kPictureWidth, height / kPictureHeight));
    window.scale.store(scale);
    window.offsetX.store((width - kPictureWidth * scale) / 2);
    window.offsetY.store((height - kPictureHeight * scale) / 2);
    return width == kPictureWidth * scale && height == kPictureHeight * scale;
}

void Render(Window& window)
{
    const bool covered = UpdateViewport(window) && window.hasShown;
    if (!window.renderer || !window.texture)
        return;
    // Only a border around the picture needs the black: clearing what the
    // picture then covers whole is a second pass over every pixel.
    if (!covered)
    {
        SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
        SDL_RenderClear(window.renderer);
    }
    if (window.hasShown)
    {
        const LONG scale = window.scale.load();
        SDL_Rect target{(int)window.offsetX.load(), (int)window.offsetY.load(), (int)(kPictureWidth * scale),
                        (int)(kPictureHeight * scale)};
        SDL_RenderCopy(window.renderer, window.texture, nullptr, &target);
    }
    SDL_RenderPresent(window.renderer);
    window.needsRepaint = false;
}

// Shows the mailbox's frame when it differs from the one on screen, or the
// screen's frame again when the window needs repainting.
void PresentPending(Window& window)
{
    WindowSystem& system = System();
    bool fresh = false;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        system.frameEventPending = false;
        if (system.mailboxFull)
        {
            window.incoming.swap(system.mailbox);
            system.mailboxFull = false;
            fresh = true;
        }
    }
    bool changed = fresh && (!window.hasShown || window.incoming != window.shown);
    if (changed)
    {
        {
            std::lock_guard<std::mutex> lock(system.mutex);
            window.shown.swap(window.incoming);
            window.hasShown = true;
            system.lastFrameInWindow = true;
            system.hasLastFrame = true;
            ++system.presentedCount;
        }
        if (window.texture)
            SDL_UpdateTexture(window.texture, nullptr, window.shown.data(), (int)(kPictureWidth * sizeof(DWORD)));
    }
    if (changed || window.needsRepaint)
        Render(window);
}

// --- Desktop events to window messages ---

struct KeyPair
{
    SDL_Keycode sdl;
    UINT vk;
};

const KeyPair kKeys[] = {
    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT},   {SDLK_DOWN, VK_DOWN},
    {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},       {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_DELETE, VK_DELETE},
};

UINT VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return (UINT)('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return (UINT)('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return (UINT)(VK_F1 + (key - SDLK_F1));
    for (const KeyPair& pair : kKeys)
        if (pair.sdl == key)
            return pair.vk;
    return 0;
}

SDL_Keycode SdlKey(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return SDLK_a + (SDL_Keycode)(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return SDLK_0 + (SDL_Keycode)(vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 10)
        return SDLK_F1 + (SDL_Keycode)(vk - VK_F1);
    for (const KeyPair& pair : kKeys)
        if (pair.vk == vk)
            return pair.sdl;
    return SDLK_UNKNOWN;
}

LPARAM PackPoint(Sint32 x, Sint32 y)
{
    x = std::clamp<Sint32>(x, -32768, 32767);
    y = std::clamp<Sint32>(y, -32768, 32767);
    return MAKELPARAM((WORD)(SHORT)x, (WORD)(SHORT)y);
}

void Post(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = reinterpret_cast<HWND>(&window);
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    PostToThread(window.threadId, m);
}

void UpdateActivation(Window& window)
{
    bool active = window.focused && !window.minimized;
    if (active == window.activeSent)
        return;
    window.activeSent = active;
    Post(window, WM_ACTIVATE, MAKELONG(active ? WA_ACTIVE : WA_INACTIVE, window.minimized ? 1 : 0), 0);
}

// Shows the frame on screen again (say, after the window was uncovered or
// resized), even when the program draws nothing new.
void Repaint(Window& window)
{
    window.needsRepaint = true;
    PresentPending(window);
}

void ToggleFullscreen(Window& window)
{
    window.fullscreen = !window.fullscreen;
    SDL_SetWindowFullscreen(window.sdl, window.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window.needsRepaint = true;
}

void HandleEvent(Window& window, const SDL_Event& event)
{
    WindowSystem& system = System();
    if (event.type == system.userEvent)
    {
        switch (event.user.code)
        {
        case kWake:
            system.wakePending.store(false);
            break;
        case kFrame:
            PresentPending(window);
            break;
        case kCalls:
            RunCalls();
            break;
        }
        return;
    }
    switch (event.type)
    {
    case SDL_QUIT:
        Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != window.sdlId)
            break;
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            window.focused = true;
            UpdateActivation(window);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window.focused = false;
            UpdateActivation(window);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            window.minimized = true;
            UpdateActivation(window);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            window.minimized = false;
            UpdateActivation(window);
            Repaint(window);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            Repaint(window);
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.windowID != window.sdlId || event.button.button != SDL_BUTTON_LEFT)
            break;
        SDL_CaptureMouse(SDL_TRUE);
        window.capture = true;
        Post(window,
             (window.classStyle & CS_DBLCLKS) && event.button.clicks >= 2 && event.button.clicks % 2 == 0
                 ? WM_LBUTTONDBLCLK
                 : WM_LBUTTONDOWN,
             MK_LBUTTON, PackPoint(event.button.x, event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != window.sdlId || event.button.button != SDL_BUTTON_LEFT)
            break;
        if (window.capture)
            SDL_CaptureMouse(SDL_FALSE);
        window.capture = false;
        Post(window, WM_LBUTTONUP, 0, PackPoint(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID != window.sdlId)
            break;
        Post(window, WM_MOUSEMOVE, (event.motion.state & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0,
             PackPoint(event.motion.x, event.motion.y));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.windowID != window.sdlId && event.key.windowID != 0)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        if (event.key.keysym.sym == SDLK_F11)
        {
            if (down && !event.key.repeat)
                ToggleFullscreen(window);
            break;
        }
        UINT vk = VirtualKey(event.key.keysym.sym);
        if (!vk)
            break;
        DWORD bits = 1 | ((DWORD)(event.key.keysym.scancode & 0xFF) << 16);
        if (down && event.key.repeat)
            bits |= 1u << 30;
        if (!down)
            bits |= (1u << 30) | (1u << 31);
        Post(window, down ? WM_KEYDOWN : WM_KEYUP, vk, (LPARAM)bits);
        break;
    }
    }
}

Window* WindowOfThisThread()
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    Window* window = system.window;
    return window && OnWindowThread(*window) ? window : nullptr;
}

void DesktopPump()
{
    Window* window = WindowOfThisThread();
    if (!window)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(*window, event);
}

void DesktopWait(DWORD timeoutMs)
{
    Window* window = WindowOfThisThread();
    if (!window)
        return;
    SDL_Event event;
    int got;
    if (timeoutMs == INFINITE)
        got = SDL_WaitEvent(&event);
    else
        got = SDL_WaitEventTimeout(&event, (int)std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
    if (got)
        HandleEvent(*window, event);
    while (SDL_PollEvent(&event))
        HandleEvent(*window, event);
}

void DesktopWake()
{
    WindowSystem& system = System();
    if (!system.wakePending.exchange(true))
        PushUser(kWake);
}

const DesktopHooks kHooks{DesktopWait, DesktopPump, DesktopWake};

std::atomic<uint64_t> g_raisesServed{0};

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
    if (window->texture)
        SDL_DestroyTexture(window->texture);
    if (window->renderer)
        SDL_DestroyRenderer(window->renderer);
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
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        System().videoUp = false;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    window->sdlId = SDL_GetWindowID(window->sdl);
    SDL_SetWindowMinimumSize(window->sdl, (int)kPictureWidth, (int)kPictureHeight);
    // The software renderer first: it brings in no GPU driver, which is most
    // of a process's memory with an accelerated one; the picture is small.
    window->renderer = SDL_CreateRenderer(window->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer)
        window->renderer = SDL_CreateRenderer(window->sdl, -1, 0);
    if (window->renderer)
    {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                            (int)kPictureWidth, (int)kPictureHeight);
        if (window->texture)
            SDL_SetTextureScaleMode(window->texture, SDL_ScaleModeNearest);
    }
    if (icon)
        SDL_SetWindowIcon(window->sdl, reinterpret_cast<Icon*>(icon)->surface);
    window->shown.assign((size_t)(kPictureWidth * kPictureHeight), 0);
    window->incoming.assign((size_t)(kPictureWidth * kPictureHeight), 0);
    UpdateViewport(*window);

    Window* raw = window.release();
    HWND handle = reinterpret_cast<HWND>(raw);
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        system.window = raw;
        system.mailbox.assign((size_t)(kPictureWidth * kPictureHeight), 0);
        system.mailboxFull = false;
        system.frameEventPending = false;
        system.hasLastHanded = false;
    }
    {
        std::lock_guard<std::mutex> lock(GetCore().mutex);
        self->windowThread = true;
    }
    g_desktopHooks.store(&kHooks);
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

BOOL PlatformPresentFrame(HWND handle, const DWORD* pixels, LONG width, LONG height, LONG pitchBytes)
{
    if (!pixels || width != kPictureWidth || height != kPictureHeight ||
        pitchBytes < (LONG)(kPictureWidth * sizeof(DWORD)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSystem& system = System();
    bool push = false;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        Window* window = Current(handle);
        const size_t rowBytes = (size_t)kPictureWidth * sizeof(DWORD);
        auto row = [&](LONG y) { return reinterpret_cast<const BYTE*>(pixels) + (size_t)y * (size_t)pitchBytes; };
        if (window && system.hasLastHanded)
        {
            LONG y = 0;
            while (y < kPictureHeight && std::memcmp(system.lastHanded.data() + y * kPictureWidth, row(y), rowBytes) == 0)
                ++y;
            if (y == kPictureHeight)
                return TRUE;
        }
        std::vector<DWORD>& target = window ? system.mailbox : system.lastFrame;
        target.resize((size_t)(kPictureWidth * kPictureHeight));
        for (LONG y = 0; y < kPictureHeight; ++y)
            std::memcpy(target.data() + y * kPictureWidth, row(y), rowBytes);
        if (!window)
        {
            system.hasLastFrame = true;
            system.lastFrameInWindow = false;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        system.lastHanded = target;
        system.hasLastHanded = true;
        system.mailboxFull = true;
        push = !system.frameEventPending;
        system.frameEventPending = true;
    }
    if (push)
        PushUser(kFrame);
    return TRUE;
}

BOOL PlatformGetViewport(HWND handle, PLATFORM_VIEWPORT* viewport)
{
    if (!viewport)
        return FALSE;
    std::lock_guard<std::mutex> lock(System().mutex);
    Window* window = Current(handle);
    if (!window)
    {
        *viewport = PLATFORM_VIEWPORT{1, 0, 0};
        return FALSE;
    }
    *viewport = PLATFORM_VIEWPORT{window->scale.load(), window->offsetX.load(), window->offsetY.load()};
    return TRUE;
}

// --- Test controls ---

BOOL TestInjectInput(const TEST_INPUT& input)
{
    WindowSystem& system = System();
    Uint32 id;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        if (!system.window)
            return FALSE;
        id = system.window->sdlId;
    }
    if (input.kind == TEST_INPUT_RESIZED)
    {
        const int width = input.x, height = input.y;
        RunOnWindowThread([width, height] {
            if (Window* window = System().window)
            {
                SDL_SetWindowSize(window->sdl, width, height);
                window->needsRepaint = true;
                UpdateViewport(*window);
            }
        });
        return TRUE;
    }
    SDL_Event event;
    SDL_zero(event);
    event.common.timestamp = SDL_GetTicks();
    switch (input.kind)
    {
    case TEST_INPUT_MOUSE_DOWN:
    case TEST_INPUT_DOUBLE_CLICK:
    case TEST_INPUT_MOUSE_UP:
        event.type = input.kind == TEST_INPUT_MOUSE_UP ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
        event.button.windowID = id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = input.kind == TEST_INPUT_MOUSE_UP ? SDL_RELEASED : SDL_PRESSED;
        event.button.clicks = input.kind == TEST_INPUT_DOUBLE_CLICK ? 2 : 1;
        event.button.x = input.x;
        event.button.y = input.y;
        break;
    case TEST_INPUT_MOUSE_MOVE:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = input.x;
        event.motion.y = input.y;
        event.motion.state = input.key ? SDL_BUTTON_LMASK : 0;
        break;
    case TEST_INPUT_KEY_DOWN:
    case TEST_INPUT_KEY_UP:
        event.type = input.kind == TEST_INPUT_KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = id;
        event.key.state = input.kind == TEST_INPUT_KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = input.repeat ? 1 : 0;
        event.key.keysym.sym = input.key == VK_F11 ? SDLK_F11 : SdlKey(input.key);
        event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
        if (event.key.keysym.sym == SDLK_UNKNOWN)
            return FALSE;
        break;
    default:
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        switch (input.kind)
        {
        case TEST_INPUT_CLOSE:
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            break;
        case TEST_INPUT_FOCUS_GAINED:
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case TEST_INPUT_FOCUS_LOST:
            event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case TEST_INPUT_MINIMIZED:
            event.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case TEST_INPUT_RESTORED:
            event.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        default:
            return FALSE;
        }
        break;
    }
    return SDL_PushEvent(&event) == 1 ? TRUE : FALSE;
}

bool TestGetLastFrame(std::vector<DWORD>* pixels, LONG* width, LONG* height)
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.hasLastFrame)
        return false;
    if (pixels)
        *pixels = system.lastFrameInWindow && system.window ? system.window->shown : system.lastFrame;
    if (width)
        *width = kPictureWidth;
    if (height)
        *height = kPictureHeight;
    return true;
}

uint64_t TestPresentedFrameCount()
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    return system.presentedCount;
}

uint64_t TestRaiseRequestsServed()
{
    return g_raisesServed.load();
}
