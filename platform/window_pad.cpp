// Game controllers. SDL's game-controller layer puts every pad its mapping
// database knows into one layout; here its buttons become key messages of
// their own codes (VK_GAMEPAD_*), and the D-pad and the left stick become
// held directions that repeat as the desktop's keys repeat, never faster.
//
// Nothing here wakes the window thread while no pad changes: SDL reads the
// pads only when the window thread pumps its events, so the thread also
// watches each pad's device for input and the device folder for pads that
// come and go. Only a held direction (its next repeat), a rumble that must
// be stopped, or a pad that has just come or gone ask for a timed wake.

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/internal.h"
#include "platform/testcontrol.h"
#include "platform/window_internal.h"

using namespace platform_detail;

namespace platform_window
{
namespace
{

// The stick: a direction once it is pushed half-way out, none again once it
// is back within about a third (so that a stick resting near the threshold
// does not flicker). The held direction is kept until the other axis leads
// it clearly (by 7 to 5, some 55 degrees), so that a stick held near a
// diagonal walks one way.
constexpr long kStickPress = 16384;
constexpr long kStickRelease = 11000;
constexpr long kTriggerPress = 16384;
constexpr long kTriggerRelease = 8192;

// Where the desktop does not say (not X11): the X server's own defaults.
constexpr unsigned kDefaultDelayMs = 660;
constexpr unsigned kDefaultIntervalMs = 40;

// After a device comes or goes in the folder, SDL may learn of it a little
// later (its udev monitor, or its own scan every few seconds): the thread
// pumps again at these times after the change.
constexpr int64_t kSettleMicros[] = {100000, 600000, 3200000};

struct ButtonKey
{
    SDL_GameControllerButton button;
    UINT key;
};

const ButtonKey kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, VK_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, VK_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, VK_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, VK_GAMEPAD_Y},
    {SDL_CONTROLLER_BUTTON_BACK, VK_GAMEPAD_VIEW},
    {SDL_CONTROLLER_BUTTON_START, VK_GAMEPAD_MENU},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, VK_GAMEPAD_LEFT_THUMBSTICK_BUTTON},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, VK_GAMEPAD_RIGHT_THUMBSTICK_BUTTON},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, VK_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, VK_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_GAMEPAD_DPAD_RIGHT},
};

bool Repeats(UINT key)
{
    return (key >= VK_GAMEPAD_DPAD_UP && key <= VK_GAMEPAD_DPAD_RIGHT) ||
           (key >= VK_GAMEPAD_LEFT_THUMBSTICK_UP && key <= VK_GAMEPAD_LEFT_THUMBSTICK_LEFT);
}

struct Pad
{
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    int fd = -1;            // our own reading of its device: input wakes us
    std::vector<UINT> held; // keys posted down and not yet up
    UINT stick = 0;         // the stick's direction, or 0
    bool trigger[2] = {false, false};
};

// A virtual pad a test plugged in.
struct TestPad
{
    int number = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    int rumbles = 0;
    WORD low = 0;
    WORD high = 0;
};

struct Pads
{
    bool started = false;
    bool tried = false;
    std::vector<Pad> pads;
    int devicesFd = -1; // the device folder, for pads that come and go
    std::vector<int64_t> settle;
    // The one direction that repeats: the newest pressed on any pad, as a
    // keyboard repeats only its newest key.
    UINT repeatKey = 0;
    SDL_JoystickID repeatPad = -1;
    int64_t repeatDue = 0;
    int64_t rumbleEnd = -1;
    std::atomic<unsigned> delayMs{kDefaultDelayMs};
    std::atomic<unsigned> intervalMs{kDefaultIntervalMs};
    // Cleared when the window loses the focus: pads then press nothing (what
    // they hold is let go), as the keyboard is not the window's then either.
    bool attention = true;
    std::vector<TestPad> testPads;
};

Pads& State()
{
    static Pads* pads = new Pads;
    return *pads;
}

// Rumbles of the virtual pads are asked on the window thread and read by
// tests on theirs.
std::mutex g_testMutex;

void PostKey(Window& window, UINT key, bool down, bool repeat)
{
    DWORD bits = 1;
    if (!down)
        bits |= (1u << 30) | (1u << 31);
    else if (repeat)
        bits |= 1u << 30;
    MSG m{};
    m.hwnd = reinterpret_cast<HWND>(&window);
    m.message = down ? WM_KEYDOWN : WM_KEYUP;
    m.wParam = key;
    m.lParam = (LPARAM)bits;
    m.time = GetTickCount();
    PostToThread(window.threadId, m);
}

void PostDeviceChange(Window& window, bool arrived, SDL_JoystickID id)
{
    MSG m{};
    m.hwnd = reinterpret_cast<HWND>(&window);
    m.message = WM_INPUT_DEVICE_CHANGE;
    m.wParam = arrived ? GIDC_ARRIVAL : GIDC_REMOVAL;
    m.lParam = (LPARAM)id;
    m.time = GetTickCount();
    PostToThread(window.threadId, m);
}

Pad* Find(SDL_JoystickID id)
{
    for (Pad& pad : State().pads)
        if (pad.id == id)
            return &pad;
    return nullptr;
}

void Press(Window& window, Pad& pad, UINT key)
{
    Pads& state = State();
    if (!state.attention || std::find(pad.held.begin(), pad.held.end(), key) != pad.held.end())
        return;
    pad.held.push_back(key);
    PostKey(window, key, true, false);
    if (Repeats(key))
    {
        state.repeatKey = key;
        state.repeatPad = pad.id;
        state.repeatDue = NowMicros() + (int64_t)state.delayMs * 1000;
    }
}

void Release(Window& window, Pad& pad, UINT key)
{
    Pads& state = State();
    auto it = std::find(pad.held.begin(), pad.held.end(), key);
    if (it == pad.held.end())
        return;
    pad.held.erase(it);
    PostKey(window, key, false, false);
    if (state.repeatKey == key && state.repeatPad == pad.id)
        state.repeatKey = 0;
}

void ReleaseAll(Window& window, Pad& pad)
{
    while (!pad.held.empty())
        Release(window, pad, pad.held.back());
    pad.stick = 0;
    pad.trigger[0] = pad.trigger[1] = false;
}

UINT StickDirection(long x, long y, UINT held)
{
    const long limit = held ? kStickRelease : kStickPress;
    if (x * x + y * y < limit * limit)
        return 0;
    const long ax = std::labs(x), ay = std::labs(y);
    bool horizontal = ax >= ay;
    if (held == VK_GAMEPAD_LEFT_THUMBSTICK_LEFT || held == VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT)
        horizontal = ay * 5 <= ax * 7;
    else if (held)
        horizontal = ax * 5 > ay * 7;
    if (horizontal)
        return x < 0 ? VK_GAMEPAD_LEFT_THUMBSTICK_LEFT : VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT;
    return y < 0 ? VK_GAMEPAD_LEFT_THUMBSTICK_UP : VK_GAMEPAD_LEFT_THUMBSTICK_DOWN;
}

void MoveStick(Window& window, Pad& pad)
{
    const long x = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
    const long y = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY);
    const UINT now = StickDirection(x, y, pad.stick);
    if (now == pad.stick)
        return;
    if (pad.stick)
        Release(window, pad, pad.stick);
    pad.stick = 0;
    if (now && State().attention)
    {
        pad.stick = now;
        Press(window, pad, now);
    }
}

void MoveTrigger(Window& window, Pad& pad, int which, long value)
{
    const UINT key = which == 0 ? VK_GAMEPAD_LEFT_TRIGGER : VK_GAMEPAD_RIGHT_TRIGGER;
    if (!pad.trigger[which] && value >= kTriggerPress && State().attention)
    {
        pad.trigger[which] = true;
        Press(window, pad, key);
    }
    else if (pad.trigger[which] && value < kTriggerRelease)
    {
        pad.trigger[which] = false;
        Release(window, pad, key);
    }
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void ExpectDeviceChange()
{
    Pads& state = State();
    const int64_t now = NowMicros();
    state.settle.clear();
    for (int64_t after : kSettleMicros)
        state.settle.push_back(now + after);
}

void Open(Window& window, int deviceIndex)
{
    Pads& state = State();
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (Find(id))
    {
        SDL_GameControllerClose(controller); // opened already: SDL counts opens
        return;
    }
    Pad pad;
    pad.id = id;
    pad.controller = controller;
    // Virtual pads have no device; SDL reads the others itself, and a reading
    // of our own only tells the thread that there is something to read.
    const char* path = SDL_GameControllerPath(controller);
    if (path && std::strncmp(path, "/dev/", 5) == 0)
        pad.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    state.pads.push_back(pad);
    // The desktop's repeat may have been changed since the last pad came.
    unsigned delay = 0, interval = 0;
    if (DesktopKeyRepeat(window.sdl, &delay, &interval))
    {
        state.delayMs = std::clamp(delay, 100u, 2000u);
        state.intervalMs = std::clamp(interval, 20u, 1000u);
    }
    PostDeviceChange(window, true, id);
}

void Close(Window& window, SDL_JoystickID id)
{
    Pads& state = State();
    auto it = std::find_if(state.pads.begin(), state.pads.end(), [id](const Pad& pad) { return pad.id == id; });
    if (it == state.pads.end())
        return;
    ReleaseAll(window, *it);
    SDL_GameControllerClose(it->controller);
    CloseFd(it->fd);
    state.pads.erase(it);
    PostDeviceChange(window, false, id);
}

} // namespace

void PadStart(Window& window)
{
    Pads& state = State();
    if (state.started || state.tried)
        return;
    state.tried = true;
    // Pads behind a window in the background still reach SDL: whether they
    // count is decided here, by the window's focus. SDL's own drivers of a
    // few pads (HIDAPI) read them continuously whether or not they change;
    // the kernel's drivers of the same pads report only changes, so those
    // are used unless the environment asks otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return; // no pads, and the keyboard and the pointer as ever
    state.started = true;
    state.attention = true;
    state.devicesFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state.devicesFd >= 0 &&
        inotify_add_watch(state.devicesFd, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) < 0)
        CloseFd(state.devicesFd);
    // The pads there already come as device-added events.
    (void)window;
}

void PadStop()
{
    Pads& state = State();
    state.tried = false;
    if (!state.started)
        return;
    for (Pad& pad : state.pads)
    {
        SDL_GameControllerClose(pad.controller);
        CloseFd(pad.fd);
    }
    state.pads.clear();
    // Closing a pad stops its rumble, which a virtual pad reports under the
    // lock: the pads are taken out under it and closed after.
    std::vector<TestPad> tests;
    {
        std::lock_guard<std::mutex> lock(g_testMutex);
        tests.swap(state.testPads);
    }
    for (TestPad& test : tests)
        if (test.joystick)
            SDL_JoystickClose(test.joystick);
    CloseFd(state.devicesFd);
    state.settle.clear();
    state.repeatKey = 0;
    state.rumbleEnd = -1;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    state.started = false;
}



bool PadEvent(Window& window, const SDL_Event& event)
{
    Pads& state = State();
    // SDL's controller layer takes several milliseconds to start (its mapping
    // database, the devices): once the window is on the desktop, not before
    // (ShowWindow starts it; this is for a window shown by other means).
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SHOWN &&
        event.window.windowID == window.sdlId)
        PadStart(window);
    if (!state.started)
        return false;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != window.sdlId)
            return false;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            for (Pad& pad : state.pads)
                ReleaseAll(window, pad);
            state.attention = false;
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            state.attention = true;
        }
        return false; // the window's own handling follows
    case SDL_CONTROLLERDEVICEADDED:
        Open(window, event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(window, event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* pad = Find(event.cbutton.which);
        if (!pad)
            return true;
        for (const ButtonKey& pair : kButtons)
        {
            if (pair.button != event.cbutton.button)
                continue;
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                Press(window, *pad, pair.key);
            else
                Release(window, *pad, pair.key);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad* pad = Find(event.caxis.which);
        if (!pad)
            return true;
        switch (event.caxis.axis)
        {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY:
            MoveStick(window, *pad);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            MoveTrigger(window, *pad, 0, event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            MoveTrigger(window, *pad, 1, event.caxis.value);
            break;
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
        return true;
    }
    return false;
}

int PadWatch(pollfd* watched, int most)
{
    Pads& state = State();
    int count = 0;
    if (state.devicesFd >= 0 && count < most)
        watched[count++] = pollfd{state.devicesFd, POLLIN, 0};
    for (const Pad& pad : state.pads)
        if (pad.fd >= 0 && count < most)
            watched[count++] = pollfd{pad.fd, POLLIN, 0};
    return count;
}

void PadWatched(const pollfd* watched, int count)
{
    Pads& state = State();
    char buffer[4096];
    for (int i = 0; i < count; ++i)
    {
        if (!watched[i].revents)
            continue;
        int fd = watched[i].fd;
        bool gone = (watched[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        for (;;)
        {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0)
                continue;
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                gone = true;
            break;
        }
        if (fd == state.devicesFd)
        {
            ExpectDeviceChange();
            if (gone)
                CloseFd(state.devicesFd);
            continue;
        }
        // A pad pulled out: its device stays readable for ever. SDL learns
        // of it from the folder; this reading of it ends here.
        if (gone)
            for (Pad& pad : state.pads)
                if (pad.fd == fd)
                {
                    CloseFd(pad.fd);
                    ExpectDeviceChange();
                }
    }
}

void PadTick(Window& window)
{
    Pads& state = State();
    if (!state.started)
        return;
    const int64_t now = NowMicros();
    state.settle.erase(std::remove_if(state.settle.begin(), state.settle.end(), [now](int64_t at) { return at <= now; }),
                       state.settle.end());
    if (state.rumbleEnd >= 0 && state.rumbleEnd <= now)
        state.rumbleEnd = -1;
    if (!state.repeatKey || now < state.repeatDue)
        return;
    // One repeat per wake at most: a thread woken late never catches up with
    // a burst; woken in time, it keeps the desktop's beat.
    PostKey(window, state.repeatKey, true, true);
    state.repeatDue += (int64_t)state.intervalMs * 1000;
    if (state.repeatDue <= now)
        state.repeatDue = now + (int64_t)state.intervalMs * 1000;
}

int64_t PadNextDue()
{
    Pads& state = State();
    int64_t due = -1;
    auto take = [&due](int64_t at) {
        if (at >= 0 && (due < 0 || at < due))
            due = at;
    };
    if (state.repeatKey)
        take(state.repeatDue);
    take(state.rumbleEnd);
    for (int64_t at : state.settle)
        take(at);
    return due;
}

} // namespace platform_window

using namespace platform_window;

void PlatformPadRumble(WORD low, WORD high, DWORD ms)
{
    RunOnWindowThread([low, high, ms] {
        Pads& state = State();
        if (!state.started || state.pads.empty())
            return;
        for (Pad& pad : state.pads)
            SDL_GameControllerRumble(pad.controller, low, high, ms);
        // SDL stops a rumble the pad cannot time itself when it next reads
        // the pads: the thread wakes for that.
        state.rumbleEnd = NowMicros() + (int64_t)ms * 1000 + 10000;
    });
}

// ---- test controls ----------------------------------------------------------

namespace platform_window
{
namespace
{

int SDLCALL TestRumble(void* userdata, Uint16 low, Uint16 high)
{
    const int number = (int)(intptr_t)userdata;
    std::lock_guard<std::mutex> lock(g_testMutex);
    for (TestPad& test : State().testPads)
        if (test.number == number && (low || high))
        {
            ++test.rumbles;
            test.low = low;
            test.high = high;
        }
    return 0;
}

TestPad* FindTestPad(int number)
{
    for (TestPad& test : State().testPads)
        if (test.number == number)
            return &test;
    return nullptr;
}

void InjectOnWindowThread(TEST_INPUT_KIND kind, int number, UINT which, int value)
{
    Pads& state = State();
    // A test's pad may come before the window's first frame.
    if (!state.started)
        if (Window* window = System().window)
            PadStart(*window);
    if (!state.started)
        return;
    TestPad* test = FindTestPad(number);
    switch (kind)
    {
    case TEST_INPUT_PAD_ADDED: {
        if (test)
            return;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Orbisk test pad";
        desc.userdata = (void*)(intptr_t)number;
        desc.Rumble = TestRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return;
        TestPad added;
        added.number = number;
        added.joystick = SDL_JoystickOpen(index);
        added.id = added.joystick ? SDL_JoystickInstanceID(added.joystick) : -1;
        std::lock_guard<std::mutex> lock(g_testMutex);
        state.testPads.push_back(added);
        return;
    }
    case TEST_INPUT_PAD_REMOVED: {
        if (!test)
            return;
        const SDL_JoystickID id = test->id;
        if (test->joystick)
            SDL_JoystickClose(test->joystick);
        {
            std::lock_guard<std::mutex> lock(g_testMutex);
            state.testPads.erase(state.testPads.begin() + (test - state.testPads.data()));
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
            {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        return;
    }
    // Each change is read at once, as a real pad's would be between two
    // changes: a press and its release injected together are both seen.
    case TEST_INPUT_PAD_BUTTON:
        if (test && test->joystick)
            SDL_JoystickSetVirtualButton(test->joystick, (int)which, value ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
        return;
    case TEST_INPUT_PAD_AXIS:
        if (test && test->joystick)
            SDL_JoystickSetVirtualAxis(test->joystick, (int)which, (Sint16)std::clamp(value, -32768, 32767));
        SDL_JoystickUpdate();
        return;
    default:
        return;
    }
}

} // namespace

BOOL TestInjectPadInput(const TEST_INPUT& input)
{
    {
        std::lock_guard<std::mutex> lock(System().mutex);
        if (!System().window)
            return FALSE;
    }
    const TEST_INPUT_KIND kind = input.kind;
    const int number = input.x;
    const UINT which = input.key;
    const int value = input.y;
    RunOnWindowThread([kind, number, which, value] { InjectOnWindowThread(kind, number, which, value); });
    return TRUE;
}

} // namespace platform_window

int TestPadRumbles(int pad, WORD* low, WORD* high)
{
    std::lock_guard<std::mutex> lock(g_testMutex);
    TestPad* test = FindTestPad(pad);
    if (!test)
        return 0;
    if (low)
        *low = test->low;
    if (high)
        *high = test->high;
    return test->rumbles;
}

void TestPadRepeat(unsigned* delayMs, unsigned* intervalMs)
{
    if (delayMs)
        *delayMs = State().delayMs;
    if (intervalMs)
        *intervalMs = State().intervalMs;
}

long TestPadNextWake()
{
    const int64_t due = PadNextDue();
    return due < 0 ? -1 : (long)std::max<int64_t>(0, (due - NowMicros() + 999) / 1000);
}
