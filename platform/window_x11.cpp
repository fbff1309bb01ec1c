// The X connection behind a window, kept apart: the X headers that SDL's
// window-manager information brings name types (Window, Status, ...) that
// the other window sources use for their own.

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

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

} // namespace platform_window
