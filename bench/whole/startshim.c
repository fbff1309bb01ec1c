/* Preloaded into the program by the start measurement: notes when the first
 * window is shown and when the first frame is presented, in milliseconds
 * since the launcher's clock reading ORBISK_T0_NS (CLOCK_MONOTONIC), into the
 * file ORBISK_START_LOG. The program itself is unchanged. A frame counts as
 * presented when a renderer presents it, when the window's surface is sent
 * to the desktop, or when the program puts pixels to its X window itself,
 * whichever way it shows its pictures. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <SDL.h>

static int shown, presented;

static void note(const char* what)
{
    const char* t0 = getenv("ORBISK_T0_NS");
    const char* log = getenv("ORBISK_START_LOG");
    if (!t0 || !log)
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double ms = ((double)now.tv_sec * 1e9 + (double)now.tv_nsec - strtod(t0, NULL)) / 1e6;
    FILE* f = fopen(log, "a");
    if (f)
    {
        fprintf(f, "%s %.3f\n", what, ms);
        fclose(f);
    }
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    static SDL_Window* (*real)(const char*, int, int, int, int, Uint32);
    if (!real)
        real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32)) dlsym(RTLD_NEXT, "SDL_CreateWindow");
    SDL_Window* window = real(title, x, y, w, h, flags);
    if (window && (flags & SDL_WINDOW_HIDDEN) == 0 && !shown)
    {
        shown = 1;
        note("window");
    }
    return window;
}

void SDL_ShowWindow(SDL_Window* window)
{
    static void (*real)(SDL_Window*);
    if (!real)
        real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_ShowWindow");
    real(window);
    if (!shown)
    {
        shown = 1;
        note("window");
    }
}

static void presented_once(void)
{
    if (!presented)
    {
        presented = 1;
        note("frame");
    }
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static void (*real)(SDL_Renderer*);
    if (!real)
        real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    presented_once();
}

int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static int (*real)(SDL_Window*);
    if (!real)
        real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = real(window);
    presented_once();
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static int (*real)(SDL_Window*, const SDL_Rect*, int);
    if (!real)
        real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = real(window, rects, count);
    presented_once();
    return result;
}

/* Xlib's own, declared by hand: only the program's floor of the desktop
 * includes the X headers. The first black of a window counts as its first
 * frame, as it does through SDL's surface. */
int XFillRectangles(void* display, unsigned long drawable, void* gc, void* rectangles, int count)
{
    static int (*real)(void*, unsigned long, void*, void*, int);
    if (!real)
        real = (int (*)(void*, unsigned long, void*, void*, int))dlsym(RTLD_NEXT, "XFillRectangles");
    int result = real(display, drawable, gc, rectangles, count);
    presented_once();
    return result;
}

int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int sx, int sy, int dx, int dy,
              unsigned int width, unsigned int height)
{
    static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int);
    if (!real)
        real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int))dlsym(
            RTLD_NEXT, "XPutImage");
    int result = real(display, drawable, gc, image, sx, sy, dx, dy, width, height);
    presented_once();
    return result;
}
