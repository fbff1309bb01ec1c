// The test controls of the window: input injected as if from the desktop,
// and the frames and pixels shown.

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/internal.h"
#include "platform/testcontrol.h"
#include "platform/window_internal.h"

using namespace platform_detail;
using namespace platform_window;

// Feeds made-up input to the window and reads back what it drew. Input is checked against the live
// window, turned into an SDL event carrying that window's id, and queued with a wake of the window
// thread; pad input and resizing take their own routes. The readers and observer setters work on
// the shared WindowSystem under its mutex, except the raise counter, which is loaded without it,
// and the pixel reader, which needs the window's own thread.
BOOL TestInjectInput(const TEST_INPUT& input)
{
    WindowSystem& system = System();
    Uint32 id;
    {
        // The lock covers only the copying of the id, so it is not held while events are pushed or
        // work goes to the window thread.
        std::lock_guard<std::mutex> lock(system.mutex);
        if (!system.window)
            return FALSE;
        id = system.window->sdlId;
    }
    // A range test: the pad kinds must stay contiguous in the enumeration, from ADDED to AXIS.
    if (input.kind >= TEST_INPUT_PAD_ADDED && input.kind <= TEST_INPUT_PAD_AXIS)
        return TestInjectPadInput(input);
    if (input.kind == TEST_INPUT_RESIZED)
    {
        const int width = input.x, height = input.y;
        RunOnWindowThread([width, height] {
            // Looked up again, since the window may have gone after the check above; the caller
            // still gets TRUE then.
            if (Window* window = System().window)
            {
                SDL_SetWindowSize(window->sdl, width, height);
                Repaint(*window);
            }
        });
        return TRUE;
    }
    if (input.kind == TEST_INPUT_TEXT)
    {
        if (!SDL_IsTextInputActive())
            return FALSE;
        // An event holds a few bytes: longer text goes in pieces, cut
        // between characters.
        size_t at = 0;
        while (at < input.text.size())
        {
            SDL_Event event;
            SDL_zero(event);
            event.type = SDL_TEXTINPUT;
            event.text.timestamp = SDL_GetTicks();
            event.text.windowID = id;
            // One byte stays free for the terminating zero that SDL_zero left. SDL2's text field
            // has 32 bytes, so 40 ASCII bytes go as 31 and 9.
            size_t end = std::min(input.text.size(), at + sizeof(event.text.text) - 1);
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
            // first byte. With 20 two-byte characters, end starts at 31, inside a character, and
            // drops to 30: the pieces are 30 and 10 bytes.
            while (end < input.text.size() && end > at && (input.text[end] & 0xC0) == 0x80)
                --end;
            input.text.copy(event.text.text, end - at, at);
            at = end;
            // As typed text would, it wakes the window thread at once.
            if (platform_window::PushEventAndWake(&event) != 1)
                return FALSE;
        }
        return TRUE;
    }
    SDL_Event event;
    SDL_zero(event);
    event.common.timestamp = SDL_GetTicks();
    switch (input.kind)
    {
    case TEST_INPUT_WHEEL:
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = id;
        event.wheel.which = 0;
        // The cast drops the fraction: a turn of 0.5 gives y 0, and only preciseY carries it.
        event.wheel.y = (Sint32)input.wheel;
        event.wheel.preciseY = input.wheel;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = input.x;
        event.wheel.mouseY = input.y;
        break;
    case TEST_INPUT_MOUSE_DOWN:
    case TEST_INPUT_DOUBLE_CLICK:
    case TEST_INPUT_MOUSE_UP:
        event.type = input.kind == TEST_INPUT_MOUSE_UP ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
        event.button.windowID = id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = input.kind == TEST_INPUT_MOUSE_UP ? SDL_RELEASED : SDL_PRESSED;
        // A double click is just the second press, marked with 2 clicks; its release has to be
        // injected separately.
        event.button.clicks = input.kind == TEST_INPUT_DOUBLE_CLICK ? 2 : 1;
        event.button.x = input.x;
        event.button.y = input.y;
        break;
    case TEST_INPUT_MOUSE_MOVE:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = input.x;
        event.motion.y = input.y;
        // For a move, a nonzero key means that the left button is held, which makes it a drag.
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
        // A key without an SDL equivalent is refused before anything is queued.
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
    // TRUE means that the event was queued, not that the window has handled it.
    return PushEventAndWake(&event) == 1 ? TRUE : FALSE;
}

bool TestGetLastFrame(std::vector<DWORD>* pixels, LONG* width, LONG* height)
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.hasLastFrame)
        return false;
    // The newest frame is in one of two buffers: the window's own while the flag is set and the
    // window exists, otherwise lastFrame.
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
    // SDL can replace the surface after a resize, so pointer and size must match those recorded
    // for the window; with a repaint pending the pixels would be out of date.
    if (!surface || surface != window->surface || surface->w != window->surfaceWidth ||
        surface->h != window->surfaceHeight || window->needsRepaint)
        return false;
    std::vector<DWORD> read((size_t)surface->w * (size_t)surface->h);
    // Source rows may be padded to the surface's pitch; the rows written are packed, width times 4
    // bytes apart.
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB888, read.data(), surface->w * (int)sizeof(DWORD)) != 0)
        return false;
    // The top byte carries no colour, so it is cleared to let pixels compare equal as 0x00RRGGBB.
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

void TestSetFrameHandedObserver(void (*observer)(const DWORD* pixels, void* context), void* context)
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    // Observer and context change under one lock, so a reader holding it cannot pair a new
    // function with an old context.
    system.frameHandedObserver = observer;
    system.frameHandedContext = context;
}

void TestSetFramePresentedObserver(void (*observer)(const TEST_PRESENTED& presented, void* context), void* context,
                                   bool readBack)
{
    WindowSystem& system = System();
    std::lock_guard<std::mutex> lock(system.mutex);
    system.framePresentedObserver = observer;
    system.framePresentedContext = context;
    system.framePresentedReadBack = readBack;
}
