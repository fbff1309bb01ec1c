// Controls for tests and tools: a virtual clock, input injected as if it came
// from the desktop, the last presented frame, a wave-out device the test pulls
// buffers from, and the registry file moved to a folder of the test's choice.
// The program itself never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

// --- Virtual clock ---------------------------------------------------------
// While on, GetTickCount, Sleep, the time-outs of every wait and the frame
// timer's clock run on a counter that only moves when a sleep or a timed-out
// wait advances it (at once, without sleeping) or the test does. Waits without
// a time-out still wait for real. startTick is the first tick count.
void TestSetVirtualClock(bool on, DWORD startTick = 0);
bool TestVirtualClockOn();
void TestAdvanceClock(DWORD milliseconds);
// Whether a wait with a time-out moves the virtual clock to its end at once
// (the default). Off, such a wait blocks until its object is signalled or
// something else (a sleep, the frame timer, the test) has moved the clock past
// its end: a thread that polls with short time-outs, as the mixing thread
// does, then follows the program's time instead of racing it. Turning the
// virtual clock off restores the default.
void TestSetVirtualWaitsAdvanceClock(bool on);
// How many threads are asleep in such a wait, their deadlines taken.
int TestVirtualClockWaiters();

// --- Local calendar time ---------------------------------------------------
// While set, GetLocalTime reads a calendar clock that showed *time at the
// moment of the call and runs on with the tick count (the virtual one while
// that is on). Null gives the machine's own local time back. FALSE, changing
// nothing, when *time is not a valid date and time.
BOOL TestSetLocalTime(const SYSTEMTIME* time);

// --- Injected input --------------------------------------------------------
enum TEST_INPUT_KIND
{
    TEST_INPUT_MOUSE_DOWN,  // left button, at (x, y) window pixels
    TEST_INPUT_MOUSE_UP,
    TEST_INPUT_MOUSE_MOVE,
    TEST_INPUT_DOUBLE_CLICK, // a second left-button press within the double-click time
    TEST_INPUT_KEY_DOWN,     // key: a virtual key code (VK_*, 'A'..'Z', '0'..'9')
    TEST_INPUT_KEY_UP,
    TEST_INPUT_CLOSE,        // the window's close button
    TEST_INPUT_FOCUS_GAINED,
    TEST_INPUT_FOCUS_LOST,
    TEST_INPUT_MINIMIZED,
    TEST_INPUT_RESTORED,
    TEST_INPUT_RESIZED,      // the window's new size is (x, y)
    TEST_INPUT_TEXT,         // text typed (UTF-8), as the desktop's text input gives it
    TEST_INPUT_WHEEL,        // the wheel turned by wheel notches (positive away from the user), pointer at (x, y)
    // Game controllers: virtual pads in the standard layout, numbered by the
    // test (pad 0, 1, ...).
    TEST_INPUT_PAD_ADDED,    // pad x plugged in
    TEST_INPUT_PAD_REMOVED,  // pad x pulled out
    TEST_INPUT_PAD_BUTTON,   // button key (TEST_PAD_BUTTON) of pad x pressed (y = 1) or let go (y = 0)
    TEST_INPUT_PAD_AXIS,     // axis key (TEST_PAD_AXIS) of pad x moved to y (-32768..32767; a trigger is let go at -32768)
};

// The standard layout's buttons and axes, in SDL's numbering.
enum TEST_PAD_BUTTON
{
    TEST_PAD_A, TEST_PAD_B, TEST_PAD_X, TEST_PAD_Y, TEST_PAD_BACK, TEST_PAD_GUIDE, TEST_PAD_START,
    TEST_PAD_LEFT_STICK, TEST_PAD_RIGHT_STICK, TEST_PAD_LEFT_SHOULDER, TEST_PAD_RIGHT_SHOULDER,
    TEST_PAD_DPAD_UP, TEST_PAD_DPAD_DOWN, TEST_PAD_DPAD_LEFT, TEST_PAD_DPAD_RIGHT,
};
enum TEST_PAD_AXIS
{
    TEST_PAD_LEFT_X, TEST_PAD_LEFT_Y, TEST_PAD_RIGHT_X, TEST_PAD_RIGHT_Y, TEST_PAD_LEFT_TRIGGER,
    TEST_PAD_RIGHT_TRIGGER,
};

struct TEST_INPUT
{
    TEST_INPUT_KIND kind;
    int x = 0;
    int y = 0;
    UINT key = 0;
    bool repeat = false; // key down by auto-repeat
    std::string text;    // TEST_INPUT_TEXT
    float wheel = 0;     // TEST_INPUT_WHEEL
};

// Queues the input as a desktop event for the window; the window thread turns
// it into window messages on its next peek or wait, exactly as real input.
// FALSE when there is no window, and for text while text input is off (the
// desktop would send none then).
BOOL TestInjectInput(const TEST_INPUT& input);

// Rumbles asked of virtual pad pad since it was plugged in (a stop is not
// counted), and the motors' strengths of the last one.
int TestPadRumbles(int pad, WORD* low = nullptr, WORD* high = nullptr);
// The key repeat the pads follow: first repeat after delay ms, then one each
// interval ms.
void TestPadRepeat(unsigned* delayMs, unsigned* intervalMs);
// Milliseconds until the pads next need the window thread by a timed wake
// (a held direction's repeat, a rumble to stop, a pad just come or gone);
// -1 when they need none. Only on the window's thread.
long TestPadNextWake();

// Raise requests from second instances that this process has served.
uint64_t TestRaiseRequestsServed();

// --- Clipboard -------------------------------------------------------------
// The text the program last put on the clipboard (PlatformSetClipboardText).
std::string TestLastClipboardText();

// --- Presented frames ------------------------------------------------------
// The last frame the window thread showed (or, without a window, the last one
// handed in): 240 x 320 pixels of 0x00RRGGBB, rows packed. false before any.
bool TestGetLastFrame(std::vector<DWORD>* pixels, LONG* width = nullptr, LONG* height = nullptr);
// Called with each frame handed to the window that differs from the one
// handed before it (240 x 320 pixels, rows packed), on the handing thread and
// under the window's lock: the observer must not call the window. Null: none.
void TestSetFrameHandedObserver(void (*observer)(const DWORD* pixels, void* context), void* context);
// Frames actually shown so far (unchanged frames are not shown again).
uint64_t TestPresentedFrameCount();
// A frame as it reached the desktop, told right after it was sent.
struct TEST_PRESENTED
{
    const DWORD* picture = nullptr; // the frame drawn, 240 x 320, rows packed
    // The window's pixels read back from the X server after the frame (null
    // when not read: no X window, or the window unmapped or off the screen);
    // readWidth x readHeight of 0x00RRGGBB, rows packed.
    const DWORD* window = nullptr;
    int readWidth = 0;
    int readHeight = 0;
    // The window size the frame was drawn for, and the picture's place in it.
    int width = 0;
    int height = 0;
    PLATFORM_VIEWPORT viewport{1, 0, 0};
    const char* path = ""; // "x11": the program's own connection; "sdl": SDL's upload
    bool repaint = false;  // the whole window drawn again (shown, uncovered, resized)
};
// Called on the thread that sent the frame, before anything else is drawn;
// the observer must not call the window. With readBack, each frame is read
// back from the X server first (slow: for tests). Null: none.
void TestSetFramePresentedObserver(void (*observer)(const TEST_PRESENTED& presented, void* context), void* context,
                                   bool readBack);
// What the window itself holds now, border and all: width x height pixels of
// 0x00RRGGBB, rows packed. Only on the window's thread; false without a window
// or before it has drawn at its present size.
bool TestGetWindowPixels(std::vector<DWORD>* pixels, int* width, int* height);

// --- Pulled wave-out device ------------------------------------------------
// While on, waveOutOpen opens a device that plays nothing: buffers queue until
// the test takes them. Affects devices opened afterwards.
void TestWaveOutUsePulledDevice(bool on);
// Takes the oldest queued buffer of the open pulled device: copies its bytes
// into data (when not null), marks it done and posts MM_WOM_DONE. false when
// nothing is queued (or the device is paused).
bool TestWaveOutFinishNext(std::vector<BYTE>* data = nullptr);
// Buffers written and not yet done on the open device.
size_t TestWaveOutQueued();
// Makes waveOutOpen behave as on a machine without audio output: the silent
// device that consumes buffers at the real rate (on the virtual clock when on).
void TestWaveOutForceSilent(bool on);

// What the open device is: "sdl", "silent" or "pulled"; "" when none is open.
std::string TestWaveOutDeviceKind();
// Called on the audio device's thread with every piece of sound the SDL
// output hands to SDL, as it hands it over (null: none). For measuring when a
// sound reaches the device.
void TestWaveOutSetPlayedHook(void (*hook)(const BYTE* data, DWORD bytes));
// Called inside every waveOutOpen before the output is opened (null: none),
// for tests that hold an open under way.
void TestWaveOutSetOpenHook(void (*hook)());

// --- Registry --------------------------------------------------------------
// Called at each step of a registry save (null: none), on the thread that
// writes, with the registry's lock released: the temporary file made, its
// text written, forced to disk, renamed over the file.
enum
{
    TEST_REGISTRY_SAVE_CREATED,
    TEST_REGISTRY_SAVE_WRITTEN,
    TEST_REGISTRY_SAVE_SYNCED,
    TEST_REGISTRY_SAVE_RENAMED
};
void TestRegistrySetSaveHook(void (*hook)(int step));
// Waits until no save is being written: a save handed over to one under way
// is on disk then.
void TestRegistryWaitForSaves();
// Points the registry at path (created when saved) and loads it from there,
// dropping what was in memory. Open keys become invalid.
void TestRegistryUseFile(const std::string& path);
// Drops the in-memory tree and reads the current file again.
void TestRegistryReload();
// The file the registry reads and writes.
std::string TestRegistryFilePath();
