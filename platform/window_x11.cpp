// The X connection behind a window, kept apart: the X headers that SDL's
// window-manager information brings name types (Window, Status, ...) that
// the other window sources use for their own.
//
// Besides SDL's own connection (events, the window itself), frames may go
// to the X server over a connection of the program's own: the drawing
// thread puts the changed pixels and flushes, and never waits for the
// server's answer. SDL's window-surface upload waits for one on every frame
// (XSync after the put), which costs a wake of the window thread each time.
// The connection draws only: it selects no events and makes no request that
// has an answer once it is set up.

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window_internal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform_window
{

int DesktopConnectionFd(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

// The desktop's key repeat: the delay before the first repeat and the time
// between repeats, in milliseconds. SDL loads the X library itself; it is
// only looked up here, never loaded.
bool DesktopKeyRepeat(SDL_Window* window, unsigned* delayMs, unsigned* intervalMs)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    typedef int (*RepeatRate)(Display*, unsigned int, unsigned int*, unsigned int*);
    auto rate = reinterpret_cast<RepeatRate>(dlsym(library, "XkbGetAutoRepeatRate"));
    const unsigned int coreKeyboard = 0x0100; // XkbUseCoreKbd
    unsigned int delay = 0, interval = 0;
    bool got = rate && rate(info.info.x11.display, coreKeyboard, &delay, &interval) && delay > 0 && interval > 0;
    dlclose(library);
    if (got)
    {
        *delayMs = delay;
        *intervalMs = interval;
    }
    return got;
#else
    (void)window;
    (void)delayMs;
    (void)intervalMs;
    return false;
#endif
}


#if defined(SDL_VIDEO_DRIVER_X11)

struct DesktopPresenter
{
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    int depth = 0;
    DWORD alpha = 0;
};

namespace
{

bool HostIsLittleEndian()
{
    const uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Whether pixels of depth on this server are 32 bits each.
bool ThirtyTwoBitsPerPixel(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            found = formats[i].bits_per_pixel == 32;
    if (formats)
        XFree(formats);
    return found;
}

bool WindowOfSdl(SDL_Window* window, Display** display, ::Window* id)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    *display = info.info.x11.display;
    *id = info.info.x11.window;
    return true;
}

} // namespace

DesktopPresenter* OpenDesktopPresenter(SDL_Window* window)
{
    // SDL's own upload, asked for: a way round a server where this one misbehaves.
    const char* asked = std::getenv("ORBISK_PRESENT");
    if (asked && std::strcmp(asked, "sdl") == 0)
        return nullptr;
    Display* sdlDisplay = nullptr;
    ::Window id = 0;
    if (!WindowOfSdl(window, &sdlDisplay, &id))
        return nullptr;
    Display* display = XOpenDisplay(DisplayString(sdlDisplay));
    if (!display)
        return nullptr;
    // Pixels go as they are: 0x00RRGGBB words, which is what a visual of
    // depth 24 (or 32, with alpha above) at 32 bits a pixel takes, true
    // colour or direct colour (SDL may choose the latter, and gives it a
    // colour map that maps each value to itself).
    XWindowAttributes attributes;
    const bool usable = XGetWindowAttributes(display, id, &attributes) && attributes.visual &&
                        (attributes.visual->c_class == TrueColor || attributes.visual->c_class == DirectColor) &&
                        attributes.visual->red_mask == 0xFF0000 &&
                        attributes.visual->green_mask == 0x00FF00 && attributes.visual->blue_mask == 0x0000FF &&
                        (attributes.depth == 24 || attributes.depth == 32) &&
                        ThirtyTwoBitsPerPixel(display, attributes.depth);
    if (!usable)
    {
        XCloseDisplay(display);
        return nullptr;
    }
    XGCValues values;
    values.graphics_exposures = False;
    GC gc = XCreateGC(display, id, GCGraphicsExposures, &values);
    if (!gc)
    {
        XCloseDisplay(display);
        return nullptr;
    }
    auto* presenter = new DesktopPresenter;
    presenter->display = display;
    presenter->window = id;
    presenter->gc = gc;
    presenter->depth = attributes.depth;
    presenter->alpha = attributes.depth == 32 ? 0xFF000000u : 0;
    XSetForeground(display, gc, presenter->alpha);
    return presenter;
}

void CloseDesktopPresenter(DesktopPresenter* presenter)
{
    if (!presenter)
        return;
    // Closing waits until the server has taken every request: nothing of
    // this connection reaches the window after SDL destroys it.
    XFreeGC(presenter->display, presenter->gc);
    XCloseDisplay(presenter->display);
    delete presenter;
}

DWORD PresenterAlpha(const DesktopPresenter* presenter)
{
    return presenter->alpha;
}

void PresenterPut(DesktopPresenter* presenter, const DWORD* pixels, int pitch, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    XImage image;
    std::memset(&image, 0, sizeof image);
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<DWORD*>(pixels));
    image.byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = presenter->depth;
    image.bytes_per_line = pitch * (int)sizeof(DWORD);
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    if (!XInitImage(&image))
        return;
    XPutImage(presenter->display, presenter->window, presenter->gc, &image, 0, 0, x, y, (unsigned)width,
              (unsigned)height);
}

void PresenterFillBlack(DesktopPresenter* presenter, const SDL_Rect* rects, int count)
{
    std::vector<XRectangle> parts;
    for (int i = 0; i < count; ++i)
        if (rects[i].w > 0 && rects[i].h > 0)
            parts.push_back(XRectangle{(short)rects[i].x, (short)rects[i].y, (unsigned short)rects[i].w,
                                       (unsigned short)rects[i].h});
    if (!parts.empty())
        XFillRectangles(presenter->display, presenter->window, presenter->gc, parts.data(), (int)parts.size());
}

void PresenterFlush(DesktopPresenter* presenter)
{
    XFlush(presenter->display);
}

namespace
{

// Reads width x height pixels of a window from the server, after every
// request sent before on display. Only a window that is mapped and lies
// wholly on the screen can be read (anything else is an X error).
bool ReadWindow(Display* display, ::Window id, int* readWidth, int* readHeight, std::vector<DWORD>* pixels)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes) || attributes.map_state != IsViewable)
        return false;
    int rootX = 0, rootY = 0;
    ::Window child;
    if (!XTranslateCoordinates(display, id, attributes.root, 0, 0, &rootX, &rootY, &child))
        return false;
    const int width = std::min(*readWidth, attributes.width);
    const int height = std::min(*readHeight, attributes.height);
    Screen* screen = attributes.screen;
    if (width <= 0 || height <= 0 || rootX < 0 || rootY < 0 || rootX + width > WidthOfScreen(screen) ||
        rootY + height > HeightOfScreen(screen))
        return false;
    XImage* image = XGetImage(display, id, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    pixels->assign((size_t)width * (size_t)height, 0);
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->blue_mask == 0xFF &&
                       image->byte_order == (HostIsLittleEndian() ? LSBFirst : MSBFirst);
    for (int y = 0; y < height; ++y)
    {
        DWORD* row = pixels->data() + (size_t)y * (size_t)width;
        if (plain)
            std::memcpy(row, image->data + (size_t)y * (size_t)image->bytes_per_line, (size_t)width * sizeof(DWORD));
        else
            for (int x = 0; x < width; ++x)
                row[x] = (DWORD)XGetPixel(image, x, y);
        for (int x = 0; x < width; ++x)
            row[x] &= 0x00FFFFFFu;
    }
    XDestroyImage(image);
    *readWidth = width;
    *readHeight = height;
    return true;
}

} // namespace

bool ReadBackWindow(SDL_Window* window, DesktopPresenter* presenter, int* width, int* height,
                    std::vector<DWORD>* pixels)
{
    if (presenter)
        return ReadWindow(presenter->display, presenter->window, width, height, pixels);
    // SDL's upload waited for the server: a connection of its own sees it.
    Display* sdlDisplay = nullptr;
    ::Window id = 0;
    if (!WindowOfSdl(window, &sdlDisplay, &id))
        return false;
    static Display* reader = XOpenDisplay(DisplayString(sdlDisplay));
    return reader && ReadWindow(reader, id, width, height, pixels);
}

#else

struct DesktopPresenter
{
};

DesktopPresenter* OpenDesktopPresenter(SDL_Window*)
{
    return nullptr;
}
void CloseDesktopPresenter(DesktopPresenter*) {}
DWORD PresenterAlpha(const DesktopPresenter*)
{
    return 0;
}
void PresenterPut(DesktopPresenter*, const DWORD*, int, int, int, int, int) {}
void PresenterFillBlack(DesktopPresenter*, const SDL_Rect*, int) {}
void PresenterFlush(DesktopPresenter*) {}
bool ReadBackWindow(SDL_Window*, DesktopPresenter*, int*, int*, std::vector<DWORD>*)
{
    return false;
}

#endif

} // namespace platform_window
