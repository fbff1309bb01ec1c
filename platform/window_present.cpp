// Presenting: the frames handed in by the game thread, compared with the
// last to find what changed, scaled into the window's surface and sent to
// the desktop, only the changed parts.

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/window_internal.h"

using namespace platform_detail;

namespace platform_window
{
namespace
{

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


} // namespace

void Changes::Add(const RECT& added)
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

namespace
{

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

} // namespace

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

namespace
{

// Where area of the picture lands in a window of width x height, cut to it.
SDL_Rect WindowArea(const Window& window, int width, int height, const RECT& area)
{
    const LONG scale = window.scale.load(), x = window.offsetX.load(), y = window.offsetY.load();
    const int left = (int)std::max<LONG>(x + area.left * scale, 0);
    const int top = (int)std::max<LONG>(y + area.top * scale, 0);
    const int right = (int)std::min<LONG>(x + area.right * scale, width);
    const int bottom = (int)std::min<LONG>(y + area.bottom * scale, height);
    return SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The black border of a window of width x height around the picture: up to
// four rectangles, some of them empty.
void Border(const Window& window, int width, int height, SDL_Rect (&border)[4])
{
    const SDL_Rect picture = WindowArea(window, width, height, kWholePicture);
    const int right = picture.x + picture.w, bottom = picture.y + picture.h;
    border[0] = {0, 0, width, picture.y};
    border[1] = {0, bottom, width, height - bottom};
    border[2] = {0, picture.y, picture.x, picture.h};
    border[3] = {right, picture.y, width - right, picture.h};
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
// scale, nearest neighbour, into 32-bit pixels whose colour bits are those of
// the picture's 0x00RRGGBB; alpha is or-ed in. The pixels hold the window
// from (originX, originY) on, rows pitch bytes apart. Each picture row is
// scaled once and then copied to the rows below it.
void ScaleShown(const Window& window, BYTE* pixels, size_t pitch, int originX, int originY, const SDL_Rect& target,
                DWORD alpha)
{
    const LONG scale = window.scale.load(), offsetX = window.offsetX.load(), offsetY = window.offsetY.load();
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
        BYTE* first = pixels + (size_t)(y - originY) * pitch + (size_t)(left - originX) * sizeof(DWORD);
        ScaleRow(reinterpret_cast<DWORD*>(first), from + firstX, count, scale, alpha);
        for (int copy = y + 1; copy < rowsEnd; ++copy)
            std::memcpy(first + (size_t)(copy - y) * pitch, first, rowBytes);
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
            const SDL_Rect target = WindowArea(window, surface->w, surface->h, *area);
            if (target.w <= 0 || target.h <= 0)
                continue;
            ScaleShown(window, static_cast<BYTE*>(surface->pixels), (size_t)surface->pitch, 0, 0, target, alpha);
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

// Tells the test controls' observer, if any, of a frame that has reached the
// desktop, read back from the X server when it asks for that.
void TellPresented(Window& window, DesktopPresenter* presenter, int width, int height, bool repaint)
{
    WindowSystem& system = System();
    void (*observer)(const TEST_PRESENTED&, void*);
    void* context;
    bool readBack;
    {
        std::lock_guard<std::mutex> lock(system.mutex);
        observer = system.framePresentedObserver;
        context = system.framePresentedContext;
        readBack = system.framePresentedReadBack;
    }
    if (!observer)
        return;
    TEST_PRESENTED presented;
    presented.picture = window.shown.data();
    presented.width = width;
    presented.height = height;
    presented.viewport = PLATFORM_VIEWPORT{window.scale.load(), window.offsetX.load(), window.offsetY.load()};
    presented.path = presenter ? "x11" : "sdl";
    presented.repaint = repaint;
    std::vector<DWORD> read;
    int readWidth = width, readHeight = height;
    if (readBack && ReadBackWindow(window.sdl, presenter, &readWidth, &readHeight, &read))
    {
        presented.window = read.data();
        presented.readWidth = readWidth;
        presented.readHeight = readHeight;
    }
    observer(presented, context);
}

// Puts the frame on screen: only the changed areas of the shown picture,
// or, when the window needs it, the whole picture and the black border.
void Draw(Window& window, const Changes& changed)
{
    SDL_Surface* surface = FetchSurface(window);
    if (!surface)
        return;
    const bool repaint = window.needsRepaint;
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
            SDL_Rect border[4];
            Border(window, surface->w, surface->h, border);
            for (const SDL_Rect& part : border)
                if (part.w > 0 && part.h > 0)
                    SDL_FillRect(surface, &part, black);
            SDL_Rect drawn[Changes::kMost];
            DrawAreas(window, surface, &kWholePicture, &kWholePicture + 1, drawn);
        }
        SDL_UpdateWindowSurface(window.sdl);
        window.needsRepaint = false;
    }
    else
    {
        SDL_Rect updated[Changes::kMost];
        const int count = DrawAreas(window, surface, changed.begin(), changed.end(), updated);
        if (count == 0)
            return;
        SDL_UpdateWindowSurfaceRects(window.sdl, updated, count);
    }
    if (window.hasShown)
        TellPresented(window, nullptr, surface->w, surface->h, repaint);
}

// Sends areas of the shown picture to the desktop through the presenter
// (presentMutex held), a band of rows at a time, so that even a whole
// window goes through a small buffer.
void PutAreas(Window& window, DesktopPresenter* presenter, int width, int height, const RECT* begin, const RECT* end)
{
    constexpr int kBandPixels = 64 * 1024;
    static std::vector<DWORD> band; // under presentMutex
    const DWORD alpha = PresenterAlpha(presenter);
    const LONG scale = window.scale.load();
    for (const RECT* area = begin; area != end; ++area)
    {
        const SDL_Rect target = WindowArea(window, width, height, *area);
        if (target.w <= 0 || target.h <= 0)
            continue;
        const int rows = std::max<int>((int)scale, kBandPixels / target.w / (int)scale * (int)scale);
        band.resize((size_t)target.w * (size_t)std::min(rows, target.h));
        for (int y = target.y; y < target.y + target.h; y += rows)
        {
            const SDL_Rect part{target.x, y, target.w, std::min(rows, target.y + target.h - y)};
            ScaleShown(window, reinterpret_cast<BYTE*>(band.data()), (size_t)target.w * sizeof(DWORD), part.x, part.y,
                       part, alpha);
            PresenterPut(presenter, band.data(), target.w, part.x, part.y, part.w, part.h);
        }
    }
}

// The whole window again through the presenter, at its size now (the
// window thread, presentMutex held).
void RepaintThroughPresenter(Window& window)
{
    WindowSystem& system = System();
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window.sdl, &width, &height);
    SetViewport(window, width, height);
    system.presentWidth = width;
    system.presentHeight = height;
    window.needsRepaint = false;
    if (!window.hasShown)
    {
        const SDL_Rect all{0, 0, width, height};
        PresenterFillBlack(system.presenter, &all, 1);
        PresenterFlush(system.presenter);
        return;
    }
    SDL_Rect border[4];
    Border(window, width, height, border);
    PresenterFillBlack(system.presenter, border, 4);
    PutAreas(window, system.presenter, width, height, &kWholePicture, &kWholePicture + 1);
    PresenterFlush(system.presenter);
    TellPresented(window, system.presenter, width, height, true);
}

} // namespace

// Takes what changed in the mailbox since the last look and shows it, or
// the whole frame again when the window needs repainting.
void PresentPending(Window& window)
{
    WindowSystem& system = System();
    {
        // Frames go through the presenter as they are handed in; the
        // window thread only draws the whole window again.
        std::lock_guard<std::mutex> drawing(system.presentMutex);
        if (system.presenter)
        {
            if (window.needsRepaint)
                RepaintThroughPresenter(window);
            return;
        }
    }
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

// Shows the frame on screen again (say, after the window was uncovered or
// resized), even when the program draws nothing new.
void Repaint(Window& window)
{
    window.needsRepaint = true;
    PresentPending(window);
}

} // namespace platform_window

using namespace platform_window;

namespace
{

// The frame handed in, shown at once through the presenter: the changes
// against the shown frame are taken and sent, on the handing thread. Both
// locks are held; the second is let go before the frame is sent.
BOOL PresentThroughPresenter(std::unique_lock<std::mutex>& lock, Window& window, const DWORD* pixels, size_t pitch,
                             const RECT* changed, UINT count)
{
    WindowSystem& system = System();
    Changes taken;
    const bool first = !window.hasShown;
    if (first)
    {
        CopyPicture(window.shown.data(), pixels, pitch);
        taken.Add(kWholePicture);
    }
    else if (!changed)
    {
        TakeChanges(window.shown.data(), pixels, pitch, kWholePicture, taken);
    }
    else
    {
        for (UINT i = 0; i < count; ++i)
            TakeChanges(window.shown.data(), pixels, pitch, ClipToPicture(changed[i]), taken);
    }
    if (taken.Empty())
        return TRUE;
    window.hasShown = true;
    system.lastFrameInWindow = true;
    system.hasLastFrame = true;
    ++system.presentedCount;
    if (system.frameHandedObserver)
        system.frameHandedObserver(window.shown.data(), system.frameHandedContext);
    lock.unlock();
    const int width = system.presentWidth, height = system.presentHeight;
    if (first)
    {
        SDL_Rect border[4];
        Border(window, width, height, border);
        PresenterFillBlack(system.presenter, border, 4);
    }
    PutAreas(window, system.presenter, width, height, taken.begin(), taken.end());
    PresenterFlush(system.presenter);
    TellPresented(window, system.presenter, width, height, false);
    return TRUE;
}

} // namespace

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
        std::lock_guard<std::mutex> drawing(system.presentMutex);
        std::unique_lock<std::mutex> lock(system.mutex);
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
        if (system.presenter)
            return PresentThroughPresenter(lock, *window, pixels, pitch, changed, count);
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
        if (system.frameHandedObserver)
            system.frameHandedObserver(system.handed.data(), system.frameHandedContext);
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
