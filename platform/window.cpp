// The program's one window over SDL2: window classes, creation, showing,
// focus, desktop events turned into window messages, and presenting frames.
//
// SDL's video, the window's surface and the event pump belong to the thread
// that created the window. Other threads reach it through SDL user events: a
// finished frame, a queued call (show, raise, ...), or a plain wake-up for the
// message wait.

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

constexpr size_t kPicturePixels = (size_t)kPictureWidth * (size_t)kPictureHeight;
constexpr RECT kWholePicture{0, 0, kPictureWidth, kPictureHeight};

bool IsEmpty(const RECT& area)
{
    return area.right <= area.left || area.bottom <= area.top;
}

LONG AreaOf(const RECT& area)
{
    return IsEmpty(area) ? 0 : (area.right - area.left) * (area.bottom - area.top);
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT ClipToPicture(const RECT& area)
{
    return RECT{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min(area.right, kPictureWidth),
                std::min(area.bottom, kPictureHeight)};
}

// The changed parts of the picture: a few rectangles. One that overlaps
// another so much that their union costs no more than both is merged into
// it; when one more would not fit, the two whose union adds least merge.
class Changes
{
public:
    static constexpr size_t kMost = 8;

    void Add(const RECT& added)
    {
        if (IsEmpty(added))
            return;
        RECT area = added;
        for (size_t i = 0; i < count_;)
        {
            const RECT merged = Union(rects_[i], area);
            if (AreaOf(merged) <= AreaOf(rects_[i]) + AreaOf(area))
            {
                area = merged;
                rects_[i] = rects_[--count_];
                i = 0; // the grown area may now reach one looked at before
                continue;
            }
            ++i;
        }
        rects_[count_++] = area;
        if (count_ <= kMost)
            return;
        size_t first = 0, second = 1;
        LONG leastGrowth = 0;
        for (size_t a = 0; a < count_; ++a)
            for (size_t b = a + 1; b < count_; ++b)
            {
                const LONG growth = AreaOf(Union(rects_[a], rects_[b])) - AreaOf(rects_[a]) - AreaOf(rects_[b]);
                if ((a == 0 && b == 1) || growth < leastGrowth)
                {
                    first = a;
                    second = b;
                    leastGrowth = growth;
                }
            }
        rects_[first] = Union(rects_[first], rects_[second]);
        rects_[second] = rects_[--count_];
    }
    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    const RECT* begin() const { return rects_; }
    const RECT* end() const { return rects_ + count_; }

private:
    RECT rects_[kMost + 1]{};
    size_t count_ = 0;
};

// Brings area of kept (a picture, rows packed) up to date with fresh (rows
// freshPitch pixels apart), comparing row by row and copying only what
// differs. The changed parts go to changes: the bounds of each run of changed
// rows, where runs only a few unchanged rows apart count as one. Returns
// whether anything differed.
bool TakeChanges(DWORD* kept, const DWORD* fresh, size_t freshPitch, const RECT& area, Changes& changes)
{
    constexpr LONG kJoinedGap = 8; // unchanged rows that still join two runs
    const LONG width = area.right - area.left;
    if (width <= 0)
        return false;
    bool any = false;
    bool open = false;
    RECT run{};
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        DWORD* old = kept + (size_t)y * kPictureWidth + area.left;
        const DWORD* now = fresh + (size_t)y * freshPitch + area.left;
        if (std::memcmp(old, now, (size_t)width * sizeof(DWORD)) == 0)
            continue;
        LONG left = 0;
        while (old[left] == now[left])
            ++left;
        LONG right = width;
        while (old[right - 1] == now[right - 1])
            --right;
        std::memcpy(old + left, now + left, (size_t)(right - left) * sizeof(DWORD));
        left += area.left;
        right += area.left;
        if (open && y - run.bottom > kJoinedGap)
        {
            changes.Add(run);
            open = false;
        }
        if (open)
            run = RECT{std::min(run.left, left), run.top, std::max(run.right, right), y + 1};
        else
            run = RECT{left, y, right, y + 1};
        open = true;
        any = true;
    }
    if (open)
        changes.Add(run);
    return any;
}

void CopyPicture(DWORD* target, const DWORD* source, size_t sourcePitch)
{
    for (LONG y = 0; y < kPictureHeight; ++y)
        std::memcpy(target + (size_t)y * kPictureWidth, source + (size_t)y * sourcePitch,
                    (size_t)kPictureWidth * sizeof(DWORD));
}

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
    // The window's own pixels (SDL's framebuffer for it); SDL makes a new one
    // when the size changes, so it is fetched again before each drawing.
    SDL_Surface* surface = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    SDL_Surface* shownSurface = nullptr; // shown, seen by SDL's blits (other pixel formats)
    bool fullscreen = false;
    bool focused = false;
    bool minimized = false;
    bool activeSent = false; // last activation state posted
    bool capture = false;
    bool needsRepaint = true;
    bool hasShown = false;
    std::vector<DWORD> shown; // the frame on screen; changes only under the lock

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

    // The mailbox: the last frame handed to the window, and the parts of it
    // the window thread has not taken yet. Only what changed is copied in; a
    // frame like the last needs neither a copy nor a wake-up, as the window
    // has it already or will show it.
    std::vector<DWORD> handed;
    bool hasLastHanded = false;
    Changes pending;
    bool frameEventPending = false;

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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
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

// Places the picture in an output of width x height pixels: the largest
// whole scale that fits (at least 1), in the middle.
void SetViewport(Window& window, int width, int height)
{
    LONG scale = std::max<LONG>(1, std::min<LONG>(width / kPictureWidth, height / kPictureHeight));
    window.scale.store(scale);
    window.offsetX.store((width - kPictureWidth * scale) / 2);
    window.offsetY.store((height - kPictureHeight * scale) / 2);
}

// The window's surface, fetched again (SDL replaces it when the window's size
// changes); a new one is drawn whole. The viewport follows its size, which is
// the window's size in pixels.
SDL_Surface* FetchSurface(Window& window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window.sdl);
    if (!surface)
    {
        int width = 0, height = 0;
        SDL_GetWindowSizeInPixels(window.sdl, &width, &height);
        SetViewport(window, width, height);
        window.surface = nullptr;
        return nullptr;
    }
    if (surface != window.surface || surface->w != window.surfaceWidth || surface->h != window.surfaceHeight)
    {
        window.surface = surface;
        window.surfaceWidth = surface->w;
        window.surfaceHeight = surface->h;
        window.needsRepaint = true;
    }
    SetViewport(window, surface->w, surface->h);
    return surface;
}

// Where area of the picture lands in the window, cut to the window.
SDL_Rect WindowArea(const Window& window, const SDL_Surface* surface, const RECT& area)
{
    const LONG scale = window.scale.load(), x = window.offsetX.load(), y = window.offsetY.load();
    const int left = (int)std::max<LONG>(x + area.left * scale, 0);
    const int top = (int)std::max<LONG>(y + area.top * scale, 0);
    const int right = (int)std::min<LONG>(x + area.right * scale, surface->w);
    const int bottom = (int)std::min<LONG>(y + area.bottom * scale, surface->h);
    return SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Writes each of count picture pixels scale times; alpha is or-ed in.
template <int kScale>
void ScaleRow(DWORD* out, const DWORD* in, LONG count, DWORD alpha)
{
    for (LONG i = 0; i < count; ++i, out += kScale)
    {
        const DWORD value = (in[i] & 0x00FFFFFFu) | alpha;
        for (int k = 0; k < kScale; ++k)
            out[k] = value;
    }
}

void ScaleRow(DWORD* out, const DWORD* in, LONG count, LONG scale, DWORD alpha)
{
    switch (scale)
    {
    case 1:
        ScaleRow<1>(out, in, count, alpha);
        return;
    case 2:
        ScaleRow<2>(out, in, count, alpha);
        return;
    case 3:
        ScaleRow<3>(out, in, count, alpha);
        return;
    case 4:
        ScaleRow<4>(out, in, count, alpha);
        return;
    }
    for (LONG i = 0; i < count; ++i, out += scale)
        std::fill(out, out + scale, (in[i] & 0x00FFFFFFu) | alpha);
}

// Draws target (a part of the window) from the shown picture at the whole
// scale, nearest neighbour, into a 32-bit surface whose colour bits are
// those of the picture's 0x00RRGGBB; alpha is or-ed in. Each picture row is
// scaled once and then copied to the rows below it.
void ScaleShown(const Window& window, SDL_Surface* surface, const SDL_Rect& target, DWORD alpha)
{
    const LONG scale = window.scale.load(), offsetX = window.offsetX.load(), offsetY = window.offsetY.load();
    BYTE* pixels = static_cast<BYTE*>(surface->pixels);
    const size_t pitch = (size_t)surface->pitch;
    const int left = target.x, right = target.x + target.w, bottom = target.y + target.h;
    const size_t rowBytes = (size_t)target.w * sizeof(DWORD);
    // Whole picture pixels only: the offsets are negative only at scale 1,
    // and a picture that fits ends inside the window.
    const LONG firstX = (left - offsetX) / scale;
    const LONG count = (right - left) / scale;
    for (int y = target.y; y < bottom;)
    {
        const LONG pictureY = (y - offsetY) / scale;
        const int rowsEnd = std::min<int>(bottom, (int)(offsetY + (pictureY + 1) * scale));
        const DWORD* from = window.shown.data() + (size_t)pictureY * kPictureWidth;
        DWORD* row = reinterpret_cast<DWORD*>(pixels + (size_t)y * pitch);
        ScaleRow(row + left, from + firstX, count, scale, alpha);
        for (int copy = y + 1; copy < rowsEnd; ++copy)
            std::memcpy(pixels + (size_t)copy * pitch + (size_t)left * sizeof(DWORD), row + left, rowBytes);
        y = rowsEnd;
    }
}

// Draws areas of the shown picture into the window surface. Returns the
// window's rectangles drawn, in updated (room for Changes::kMost).
int DrawAreas(Window& window, SDL_Surface* surface, const RECT* begin, const RECT* end, SDL_Rect* updated)
{
    int count = 0;
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
    {
        const DWORD alpha = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return 0;
        for (const RECT* area = begin; area != end; ++area)
        {
            const SDL_Rect target = WindowArea(window, surface, *area);
            if (target.w <= 0 || target.h <= 0)
                continue;
            ScaleShown(window, surface, target, alpha);
            updated[count++] = target;
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return count;
    }
    // Any other layout of the desktop's pixels: SDL converts while it scales.
    if (!window.shownSurface)
        window.shownSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<DWORD*>(window.shown.data()),
                                                                 (int)kPictureWidth, (int)kPictureHeight, 32,
                                                                 (int)(kPictureWidth * sizeof(DWORD)),
                                                                 SDL_PIXELFORMAT_RGB888);
    if (!window.shownSurface)
        return 0;
    const LONG scale = window.scale.load(), x = window.offsetX.load(), y = window.offsetY.load();
    for (const RECT* area = begin; area != end; ++area)
    {
        SDL_Rect source{(int)area->left, (int)area->top, (int)(area->right - area->left),
                        (int)(area->bottom - area->top)};
        SDL_Rect target{(int)(x + area->left * scale), (int)(y + area->top * scale), source.w * (int)scale,
                        source.h * (int)scale};
        if (SDL_BlitScaled(window.shownSurface, &source, surface, &target) == 0 && target.w > 0 && target.h > 0)
            updated[count++] = target;
    }
    return count;
}

// Puts the frame on screen: only the changed areas of the shown picture,
// or, when the window needs it, the whole picture and the black border.
void Draw(Window& window, const Changes& changed)
{
    SDL_Surface* surface = FetchSurface(window);
    if (!surface)
        return;
    if (window.needsRepaint)
    {
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        if (!window.hasShown)
        {
            SDL_FillRect(surface, nullptr, black);
        }
        else
        {
            // Only the border needs the black: the picture covers the rest.
            const SDL_Rect picture = WindowArea(window, surface, kWholePicture);
            const int right = picture.x + picture.w, bottom = picture.y + picture.h;
            const SDL_Rect border[] = {
                {0, 0, surface->w, picture.y},
                {0, bottom, surface->w, surface->h - bottom},
                {0, picture.y, picture.x, picture.h},
                {right, picture.y, surface->w - right, picture.h},
            };
            for (const SDL_Rect& part : border)
                if (part.w > 0 && part.h > 0)
                    SDL_FillRect(surface, &part, black);
            SDL_Rect drawn[Changes::kMost];
            DrawAreas(window, surface, &kWholePicture, &kWholePicture + 1, drawn);
        }
        SDL_UpdateWindowSurface(window.sdl);
        window.needsRepaint = false;
        return;
    }
    SDL_Rect updated[Changes::kMost];
    const int count = DrawAreas(window, surface, changed.begin(), changed.end(), updated);
    if (count > 0)
        SDL_UpdateWindowSurfaceRects(window.sdl, updated, count);
}

// Takes what changed in the mailbox since the last look and shows it, or
// the whole frame again when the window needs repainting.
void PresentPending(Window& window)
{
    WindowSystem& system = System();
    Changes changed;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        system.frameEventPending = false;
        if (!system.pending.Empty())
        {
            if (!window.hasShown)
            {
                CopyPicture(window.shown.data(), system.handed.data(), kPictureWidth);
                changed.Add(kWholePicture);
            }
            else
            {
                // Several frames may have come since: what they changed back
                // is not drawn again.
                for (const RECT& area : system.pending)
                    TakeChanges(window.shown.data(), system.handed.data(), kPictureWidth, area, changed);
            }
            system.pending.Clear();
            if (!changed.Empty())
            {
                window.hasShown = true;
                system.lastFrameInWindow = true;
                system.hasLastFrame = true;
                ++system.presentedCount;
            }
        }
    }
    if (!changed.Empty() || window.needsRepaint)
        Draw(window, changed);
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
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        System().videoUp = false;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    window->sdlId = SDL_GetWindowID(window->sdl);
    SDL_SetWindowMinimumSize(window->sdl, (int)kPictureWidth, (int)kPictureHeight);
    if (icon)
        SDL_SetWindowIcon(window->sdl, reinterpret_cast<Icon*>(icon)->surface);
    window->shown.assign(kPicturePixels, 0);
    // The picture goes straight into the window's surface, scaled here: no
    // renderer, no texture, and no GPU driver that would be most of the
    // process's memory; only what changed is drawn and sent to the desktop.
    FetchSurface(*window);

    Window* raw = window.release();
    HWND handle = reinterpret_cast<HWND>(raw);
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        system.window = raw;
        system.pending.Clear();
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

BOOL PlatformPresentFrameRects(HWND handle, const DWORD* pixels, LONG width, LONG height, LONG pitchBytes,
                               const RECT* changed, UINT count)
{
    if (!pixels || width != kPictureWidth || height != kPictureHeight ||
        pitchBytes < (LONG)(kPictureWidth * sizeof(DWORD)) || pitchBytes % (LONG)sizeof(DWORD) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const size_t pitch = (size_t)pitchBytes / sizeof(DWORD);
    WindowSystem& system = System();
    bool push = false;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        Window* window = Current(handle);
        if (!window)
        {
            system.lastFrame.resize(kPicturePixels);
            CopyPicture(system.lastFrame.data(), pixels, pitch);
            system.hasLastFrame = true;
            system.lastFrameInWindow = false;
            // What the caller hands next is news to whichever window.
            system.hasLastHanded = false;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        bool fresh = false;
        if (!system.hasLastHanded)
        {
            // Nothing to compare with: the window gets the whole frame.
            system.handed.resize(kPicturePixels);
            CopyPicture(system.handed.data(), pixels, pitch);
            system.pending.Add(kWholePicture);
            system.hasLastHanded = true;
            fresh = true;
        }
        else if (!changed)
        {
            fresh = TakeChanges(system.handed.data(), pixels, pitch, kWholePicture, system.pending);
        }
        else
        {
            for (UINT i = 0; i < count; ++i)
                fresh |= TakeChanges(system.handed.data(), pixels, pitch, ClipToPicture(changed[i]), system.pending);
        }
        if (!fresh)
            return TRUE;
        push = !system.frameEventPending;
        system.frameEventPending = true;
    }
    if (push)
        PushUser(kFrame);
    return TRUE;
}

BOOL PlatformPresentFrame(HWND handle, const DWORD* pixels, LONG width, LONG height, LONG pitchBytes)
{
    return PlatformPresentFrameRects(handle, pixels, width, height, pitchBytes, nullptr, 0);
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
                Repaint(*window);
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

bool TestGetWindowPixels(std::vector<DWORD>* pixels, int* width, int* height)
{
    Window* window = WindowOfThisThread();
    if (!window)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface || surface != window->surface || surface->w != window->surfaceWidth ||
        surface->h != window->surfaceHeight || window->needsRepaint)
        return false;
    std::vector<DWORD> read((size_t)surface->w * (size_t)surface->h);
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB888, read.data(), surface->w * (int)sizeof(DWORD)) != 0)
        return false;
    for (DWORD& pixel : read)
        pixel &= 0x00FFFFFFu;
    if (pixels)
        pixels->swap(read);
    if (width)
        *width = surface->w;
    if (height)
        *height = surface->h;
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
