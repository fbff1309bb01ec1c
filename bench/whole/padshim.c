/* Preloaded into the program by bench/whole/pad_idle.sh: a game controller
 * (SDL's virtual pad) is plugged in as soon as the program starts SDL's
 * game-controller layer, and it stays at rest. The program itself is
 * unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

#include <SDL.h>

int SDL_InitSubSystem(Uint32 flags)
{
    static int (*real)(Uint32);
    static int attached;
    if (!real)
        real = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
    int result = real(flags);
    if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) && !attached)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "resting pad";
        attached = SDL_JoystickAttachVirtualEx(&desc) >= 0;
        if (attached)
            fprintf(stderr, "padshim: a pad at rest is plugged in\n");
    }
    return result;
}
