// The X connection behind a window, kept apart: the X headers that SDL's
// window-manager information brings name types (Window, Status, ...) that
// the other window sources use for their own.

#include <SDL.h>
#include <SDL_syswm.h>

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

} // namespace platform_window
