// Desktop events to window messages: SDL's events on the window thread turned
// into the messages the handheld's window would get, and the window thread's
// waits for them.

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/internal.h"
#include "platform/window_internal.h"

using namespace platform_detail;

namespace platform_window
{
namespace
{

// One row of kKeys, read both ways: VirtualKey searches by sdl and SdlKey by vk, and the first
// match wins.
struct KeyPair
{
    SDL_Keycode sdl;
    UINT vk;
};

// Row order matters where several SDL keys share a virtual key. SdlKey takes the earliest row, so
// VK_RETURN gives SDLK_RETURN rather than the keypad's Enter, and VK_UP gives SDLK_UP rather than
// SDLK_KP_8.
const KeyPair kKeys[] = {
    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT},   {SDLK_DOWN, VK_DOWN},
    {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},       {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_DELETE, VK_DELETE},
    {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},  {SDLK_HOME, VK_HOME},     {SDLK_END, VK_END},
    {SDLK_KP_8, VK_UP},       {SDLK_KP_2, VK_DOWN},      {SDLK_KP_4, VK_LEFT},     {SDLK_KP_6, VK_RIGHT},
    {SDLK_EQUALS, VK_OEM_PLUS}, {SDLK_PLUS, VK_OEM_PLUS}, {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_KP_PLUS, VK_ADD},   {SDLK_KP_MINUS, VK_SUBTRACT},
};

// Gives 0 for a key with no counterpart, and HandleEvent then drops the key.
UINT VirtualKey(SDL_Keycode key)
{
    // SDL's letter keycodes are lower-case ASCII while virtual keys use the capitals: SDLK_c is 2
    // past SDLK_a and becomes 'C'.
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

} // namespace

// Reverse of VirtualKey, though not an exact one: the right Shift becomes VK_SHIFT, which comes
// back as SDLK_LSHIFT.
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

namespace
{

LPARAM PackPoint(Sint32 x, Sint32 y)
{
    // Each half of the result holds a signed 16-bit value. Without the clamp an x of 40000 would
    // wrap to -25536; with it the receiver sees 32767. Negative points, as in a drag past the left
    // edge, keep their sign.
    x = std::clamp<Sint32>(x, -32768, 32767);
    y = std::clamp<Sint32>(y, -32768, 32767);
    return MAKELPARAM((WORD)(SHORT)x, (WORD)(SHORT)y);
}

// Only queues the message for the window's thread; the window procedure does not run from here.
// The time is that of the translation, not the SDL event's own.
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

// Typed text: one WM_CHAR per UTF-16 code unit, in order. A malformed byte
// sequence ends the text there.
void PostText(Window& window, const char* text)
{
    // Unsigned bytes, because with a signed char every byte from 0x80 up would be negative and
    // pass the first test below as ASCII.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        uint32_t code;
        int extra;
        // The lead byte tells how many bytes follow and holds the top bits. E2 82 AC starts as
        // code 2 with extra 2, then becomes 0x82 and finally 0x20AC.
        if (*p < 0x80)
            code = *p, extra = 0;
        else if ((*p & 0xE0) == 0xC0)
            code = *p & 0x1F, extra = 1;
        else if ((*p & 0xF0) == 0xE0)
            code = *p & 0x0F, extra = 2;
        else if ((*p & 0xF8) == 0xF0)
            code = *p & 0x07, extra = 3;
        else
            return;
        ++p;
        for (int i = 0; i < extra; ++i, ++p)
        {
            // The closing zero fails this test too, so a sequence cut short never reads past the
            // end of the text.
            if ((*p & 0xC0) != 0x80)
                return;
            code = (code << 6) | (*p & 0x3F);
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return;
        // Beyond 16 bits the character goes out as a surrogate pair, high half first. 0x1F600
        // leaves 0xF600, which gives 0xD83D and 0xDE00.
        if (code >= 0x10000)
        {
            code -= 0x10000;
            Post(window, WM_CHAR, (WPARAM)(0xD800 + (code >> 10)), 1);
            Post(window, WM_CHAR, (WPARAM)(0xDC00 + (code & 0x3FF)), 1);
        }
        else
            Post(window, WM_CHAR, (WPARAM)code, 1);
    }
}

} // namespace

// Call after any change to focused or minimized. A message goes out only when the combined state
// differs from the last one sent, so losing the focus and then being minimised posts one
// WM_ACTIVATE, not two.
void UpdateActivation(Window& window)
{
    bool active = window.focused && !window.minimized;
    if (active == window.activeSent)
        return;
    window.activeSent = active;
    Post(window, WM_ACTIVATE, MAKELONG(active ? WA_ACTIVE : WA_INACTIVE, window.minimized ? 1 : 0), 0);
}

namespace
{

void ToggleFullscreen(Window& window)
{
    window.fullscreen = !window.fullscreen;
    SDL_SetWindowFullscreen(window.sdl, window.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window.needsRepaint = true;
}

// Both DesktopWait and DesktopPump feed their events through here, on the window thread. The pads
// see each event first, and one that PadEvent takes goes no further.
void HandleEvent(Window& window, const SDL_Event& event)
{
    WindowSystem& system = System();
    if (PadEvent(window, event))
        return;
    if (event.type == system.userEvent)
    {
        switch (event.user.code)
        {
        case kWake:
            // Cleared so that the next DesktopWake pushes an event again.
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
    // A close is only a request: it travels as SC_CLOSE and the window procedure decides.
    // StartVideo turns off SDL's quit on last window close, so closing the window does not also
    // arrive here and post a second request.
    case SDL_QUIT:
        g_closeRequested = true;
        Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != window.sdlId)
            break;
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            g_closeRequested = true;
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
        // A minimised window may come back straight to maximised, so either event ends the
        // minimised state.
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
        // With the mouse captured, a drag that leaves the window still reports its motion and its
        // release here.
        SDL_CaptureMouse(SDL_TRUE);
        window.capture = true;
        // SDL keeps counting quick clicks, so even counts are the double ones: four fast clicks
        // give down, double, down, double. Classes without CS_DBLCLKS get plain presses.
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
        // SDL gives window ID 0 when no window has the keyboard focus; those keys are accepted as
        // well.
        if (event.key.windowID != window.sdlId && event.key.windowID != 0)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        if (event.key.keysym.sym == SDLK_F11)
        {
            // Repeats are ignored, or holding the key would flip the mode over and over. Neither
            // press nor release of F11 reaches the program.
            if (down && !event.key.repeat)
                ToggleFullscreen(window);
            break;
        }
        UINT vk = VirtualKey(event.key.keysym.sym);
        if (!vk)
            break;
        if (vk == VK_CONTROL)
            window.controlHeld = down;
        // Ctrl+V reads the clipboard here, on the thread that may, and the
        // screen takes the text when the paste key reaches it.
        if (vk == 'V' && down && !event.key.repeat && (window.controlHeld || (event.key.keysym.mod & KMOD_CTRL)))
        {
            // The text must be stored before the key is posted, so that it is there when the key
            // is handled. Only the first press is turned into a paste; repeats and the release
            // still go out as 'V'.
            KeepPastedText();
            vk = VK_PASTE_TEXT;
        }
        // Count 1 in the low word, scancode in bits 16 to 23, bit 30 for a key that was already
        // down, bit 31 for a release. Scancode 4 gives 0x00040001 when pressed, 0x40040001 on
        // repeat and 0xC0040001 when released.
        DWORD bits = 1 | ((DWORD)(event.key.keysym.scancode & 0xFF) << 16);
        if (down && event.key.repeat)
            bits |= 1u << 30;
        if (!down)
            bits |= (1u << 30) | (1u << 31);
        Post(window, down ? WM_KEYDOWN : WM_KEYUP, vk, (LPARAM)bits);
        break;
    }
    case SDL_TEXTINPUT:
        if (event.text.windowID != window.sdlId && event.text.windowID != 0)
            break;
        PostText(window, event.text.text);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.windowID != window.sdlId || event.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        // Fine-grained wheels and touch pads turn by fractions of a notch.
        float turned = event.wheel.preciseY;
        // Undoes the desktop's reversed scrolling, so the sign always follows the wheel's physical
        // turn.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            turned = -turned;
        // A quarter notch gives 30 of WHEEL_DELTA's 120. A turn so small that it rounds to 0 posts
        // nothing.
        long delta = std::lround(turned * WHEEL_DELTA);
        delta = std::clamp<long>(delta, -32768, 32767);
        if (delta == 0)
            break;
        Post(window, WM_MOUSEWHEEL, (WPARAM)MAKELONG(0, (WORD)(SHORT)delta),
             PackPoint(event.wheel.mouseX, event.wheel.mouseY));
        break;
    }
    }
}

// Takes whatever is queued without waiting. On a thread that does not own the window it does
// nothing.
void DesktopPump()
{
    Window* window = WindowOfThisThread();
    if (!window)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(*window, event);
    PadTick(*window);
}

// Milliseconds until a held pad direction or another pad matter needs the
// thread, within timeoutMs. On the virtual clock, which only a test moves,
// the thread looks again every millisecond while something is due.
DWORD PadTimeout(DWORD timeoutMs)
{
    // A negative time means that nothing is due.
    const int64_t due = PadNextDue();
    if (due < 0)
        return timeoutMs;
    if (VirtualClockOn())
        return std::min<DWORD>(timeoutMs, 1);
    // Rounded up: 1200 microseconds left give 2 ms. Rounding down would end the wait before the
    // pad is due. An overdue time gives 0.
    const int64_t left = std::max<int64_t>(0, (due - NowMicros() + 999) / 1000);
    return timeoutMs == INFINITE ? (DWORD)std::min<int64_t>(left, 0x7FFFFFFF) : std::min<DWORD>(timeoutMs, (DWORD)std::min<int64_t>(left, 0x7FFFFFFF));
}

// Waits on the X connection and on the program's own wake-ups at once. SDL's
// wait would have each event pushed by another thread wake it through the
// display server; here a push costs one write. What SDL has read already is
// taken first: the connection only shows what has not been read.
const int kComposedTextMs = 20;

// Waits at most once and may return early or with nothing posted, so the caller has to check its
// queue and call again.
void DesktopWait(DWORD timeoutMs)
{
    Window* window = WindowOfThisThread();
    if (!window)
        return;
    SDL_Event event;
    const int wakeFd = System().wakeFd;
    // Needs both descriptors; without the desktop's connection or the eventfd, SDL's own wait
    // below does the work.
    if (window->desktopFd >= 0 && wakeFd >= 0)
    {
        bool handled = false;
        while (SDL_PollEvent(&event))
        {
            HandleEvent(*window, event);
            handled = true;
        }
        PadTick(*window);
        // Events just handled may have posted messages, so the caller gets to look before the
        // thread sleeps.
        if (handled || timeoutMs == 0)
            return;
        // Slot 0 is the desktop connection, slot 1 the wake-up, and the pads follow. PadWatch
        // returns how many slots it filled, and poll is given only those.
        pollfd watched[2 + kPadWatchMost] = {{window->desktopFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int pads = PadWatch(watched + 2, kPadWatchMost);
        timeoutMs = PadTimeout(timeoutMs);
        // An input method (IBus) hands its composed characters over its own
        // connection, which SDL reads only as it pumps: while text input is
        // on, the wait is short enough for them to come promptly.
        int wait = timeoutMs == INFINITE ? -1 : (int)std::min<DWORD>(timeoutMs, 0x7FFFFFFF);
        // An endless wait is -1, which is less than the limit, hence the separate test for it.
        if (SDL_IsTextInputActive() && (wait < 0 || wait > kComposedTextMs))
            wait = kComposedTextMs;
        (void)poll(watched, (nfds_t)(2 + pads), wait);
        // One read resets the counter however many pushes it holds; left unread, it would end
        // every later poll at once. It comes before the queue is emptied: PushEventAndWake queues
        // first and writes after, so a push that arrives in between is taken below or wakes the
        // next wait.
        if (watched[1].revents & POLLIN)
        {
            uint64_t count;
            (void)!read(wakeFd, &count, sizeof count);
        }
        PadWatched(watched + 2, pads);
        // Runs even when poll timed out, since this is what lets SDL read an input method's own
        // connection.
        while (SDL_PollEvent(&event))
            HandleEvent(*window, event);
        PadTick(*window);
        return;
    }
    // SDL's own wait reads the pads as it waits.
    timeoutMs = PadTimeout(timeoutMs);
    int got;
    if (timeoutMs == INFINITE)
        got = SDL_WaitEvent(&event);
    else
        got = SDL_WaitEventTimeout(&event, (int)std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
    if (got)
        HandleEvent(*window, event);
    while (SDL_PollEvent(&event))
        HandleEvent(*window, event);
    PadTick(*window);
}

void DesktopWake()
{
    WindowSystem& system = System();
    // Many wakes in a row cost one event: only the call that turns the flag on pushes, until
    // HandleEvent clears it. DestroyWindow clears it too, as the event may vanish with SDL's
    // queue.
    if (!system.wakePending.exchange(true))
        PushUser(kWake);
}

} // namespace

// CreateWindowExW installs this table in g_desktopHooks and DestroyWindow takes it out.
const DesktopHooks kHooks{DesktopWait, DesktopPump, DesktopWake};

} // namespace platform_window

namespace
{
// Guards the three values below, which the window thread and others share.
std::mutex g_pasteMutex;
std::string g_pasted;
// Kept apart from the text so that pasting an empty clipboard still counts as a paste.
bool g_pastedWaits = false;
std::string g_clipboardSet;
}  // namespace

void platform_window::KeepPastedText()
{
    // Fetched before locking, so a slow clipboard does not hold up a thread that is taking text.
    char* text = SDL_GetClipboardText();
    std::lock_guard<std::mutex> lock(g_pasteMutex);
    g_pasted = text ? text : "";
    g_pastedWaits = true;
    SDL_free(text);
}

// Hands over each paste once. With none waiting it returns false and leaves *utf8 as it was; a
// newer paste replaces one not yet taken.
bool PlatformTakePastedText(std::string* utf8)
{
    std::lock_guard<std::mutex> lock(g_pasteMutex);
    if (!g_pastedWaits)
        return false;
    g_pastedWaits = false;
    utf8->swap(g_pasted);
    g_pasted.clear();
    return true;
}

void PlatformSetClipboardText(const std::string& utf8)
{
    {
        std::lock_guard<std::mutex> lock(g_pasteMutex);
        g_clipboardSet = utf8;
    }
    // The lambda holds its own copy because the call may run after this function has returned.
    // With no window the call is dropped, yet g_clipboardSet keeps the text.
    platform_window::RunOnWindowThread([utf8] { SDL_SetClipboardText(utf8.c_str()); });
}

std::string TestLastClipboardText()
{
    std::lock_guard<std::mutex> lock(g_pasteMutex);
    return g_clipboardSet;
}

// Calls from another thread are queued and run in order, so the last request decides the state.
void PlatformTextInput(BOOL on)
{
    platform_window::RunOnWindowThread([on] {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
}
