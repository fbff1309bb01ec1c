// What the window's sources share: the one window, its classes and icons,
// the mailbox between the game thread and the window thread, and the calls
// each part makes into the others.
//
//   window.cpp          the window API: classes, creation, showing, focus,
//                       the window thread's queued calls
//   window_present.cpp  presenting: change detection, the scaler, the upload
//   window_input.cpp    desktop events turned into window messages, the
//                       window thread's waits
//   window_test.cpp     the test controls
//   window_x11.cpp      the X connection behind the window, and the
//                       program's own connection that frames may take
//   window_pad.cpp      game controllers turned into key messages
#pragma once

#include <SDL.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testcontrol.h"

struct TEST_INPUT;

namespace platform_window
{

constexpr LONG kPictureWidth = 240;
constexpr LONG kPictureHeight = 320;

enum UserCode
{
    kWake = 1,
    kFrame = 2,
    kCalls = 3,
};

constexpr size_t kPicturePixels = (size_t)kPictureWidth * (size_t)kPictureHeight;
constexpr RECT kWholePicture{0, 0, kPictureWidth, kPictureHeight};

// The changed parts of the picture: a few rectangles. One that overlaps
// another so much that their union costs no more than both is merged into
// it; when one more would not fit, the two whose union adds least merge.
class Changes
{
public:
    static constexpr size_t kMost = 8;

    void Add(const RECT& added);
    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    const RECT* begin() const { return rects_; }
    const RECT* end() const { return rects_ + count_; }

private:
    RECT rects_[kMost + 1]{};
    size_t count_ = 0;
};


// The program's own way to the window's X server (window_x11.cpp): frames
// are put and flushed, never waited for. Null where the window is not an X
// window whose pixels take 0x00RRGGBB as they are, or where SDL's own upload
// is asked for (ORBISK_PRESENT=sdl).
struct DesktopPresenter;

struct WindowClass
{
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
};

struct Icon
{
    WORD id = 0;
    SDL_Surface* surface = nullptr;
};

struct Window
{
    std::u16string className;
    std::u16string title;
    UINT classStyle = 0;
    WNDPROC procedure = nullptr;
    DWORD threadId = 0;

    // Window thread only.
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    int desktopFd = -1; // the X connection, or -1 (other video drivers)
    // The window's own pixels (SDL's framebuffer for it); SDL makes a new one
    // when the size changes, so it is fetched again before each drawing.
    SDL_Surface* surface = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    SDL_Surface* shownSurface = nullptr; // shown, seen by SDL's blits (other pixel formats)
    bool fullscreen = false;
    bool focused = false;
    bool minimized = false;
    bool activeSent = false; // last activation state posted
    bool capture = false;
    bool controlHeld = false;
    bool needsRepaint = true;
    bool hasShown = false;
    std::vector<DWORD> shown; // the frame on screen; changes only under the lock

    std::atomic<LONG> scale{1};
    std::atomic<LONG> offsetX{0};
    std::atomic<LONG> offsetY{0};
};

struct WindowSystem
{
    // With a presenter, frames go to the desktop from the thread that hands
    // them in, and repaints from the window thread: whoever draws holds
    // presentMutex, taken before mutex. The shown frame then changes only
    // under both; the presenter, its size and the viewport under the first.
    std::mutex presentMutex;
    DesktopPresenter* presenter = nullptr;
    int presentWidth = 0;
    int presentHeight = 0;

    std::mutex mutex;
    std::vector<WindowClass> classes;
    std::vector<Icon*> icons;
    Window* window = nullptr;
    bool videoUp = false;
    Uint32 userEvent = 0;
    // Why the last window could not be made (GetWindowFailureReason).
    std::string failure;

    // The mailbox: the last frame handed to the window, and the parts of it
    // the window thread has not taken yet. Only what changed is copied in; a
    // frame like the last needs neither a copy nor a wake-up, as the window
    // has it already or will show it.
    std::vector<DWORD> handed;
    bool hasLastHanded = false;
    Changes pending;
    bool frameEventPending = false;

    // The last frame shown, or handed in while there was no window. While
    // lastFrameInWindow is set it is the window's own shown frame, which
    // changes only under the lock; lastFrame takes it when the window goes.
    std::vector<DWORD> lastFrame;
    bool hasLastFrame = false;
    bool lastFrameInWindow = false;
    uint64_t presentedCount = 0;

    void (*frameHandedObserver)(const DWORD* pixels, void* context) = nullptr;
    void* frameHandedContext = nullptr;
    void (*framePresentedObserver)(const TEST_PRESENTED& presented, void* context) = nullptr;
    void* framePresentedContext = nullptr;
    bool framePresentedReadBack = false;

    std::deque<std::function<void()>> calls;
    bool callsEventPending = false;
    std::atomic<bool> wakePending{false};
    // Written after each event pushed from another thread: the window thread
    // waits on it beside the desktop's connection (SDL's own wait would wake
    // it through the display server).
    int wakeFd = -1;

    // A window of the first instance in another process.
    std::u16string remoteClass;
    std::u16string remoteTitle;
};

// window.cpp
WindowSystem& System();
HWND RemoteHandle();
HWND Strip(HWND window);
Window* Current(HWND window);
bool OnWindowThread(const Window& window);
bool StartVideo();
void PushUser(int code);
// Pushes an event for the window thread and wakes it.
int PushEventAndWake(SDL_Event* event);
void RunOnWindowThread(std::function<void()> call);
// Window thread: the clipboard's text now waits for PlatformTakePastedText.
void KeepPastedText();
void RunCalls();
Window* WindowOfThisThread();
extern std::atomic<uint64_t> g_raisesServed;

// window_present.cpp
// The place of the picture in an output of width x height pixels.
void SetViewport(Window& window, int width, int height);
SDL_Surface* FetchSurface(Window& window);
void PresentPending(Window& window);
void Repaint(Window& window);

// window_x11.cpp: the file descriptor of the window's X connection, or -1.
int DesktopConnectionFd(SDL_Window* window);
// The presenter, or null (see DesktopPresenter). The calls below need
// presentMutex held.
DesktopPresenter* OpenDesktopPresenter(SDL_Window* window);
void CloseDesktopPresenter(DesktopPresenter* presenter);
// What the window's pixels carry above the colour (alpha of a 32-bit visual).
DWORD PresenterAlpha(const DesktopPresenter* presenter);
// Sends width x height pixels (rows pitch pixels apart) to the window at (x, y).
void PresenterPut(DesktopPresenter* presenter, const DWORD* pixels, int pitch, int x, int y, int width, int height);
void PresenterFillBlack(DesktopPresenter* presenter, const SDL_Rect* rects, int count);
// Hands what was sent to the server; waits for nothing.
void PresenterFlush(DesktopPresenter* presenter);
// The window's pixels as the X server holds them, after every frame sent
// (through presenter, or through SDL's own connection when null): *width x
// *height at most (cut to the window as it is now, and set to what was
// read), 0x00RRGGBB. On the window thread when presenter is null.
bool ReadBackWindow(SDL_Window* window, DesktopPresenter* presenter, int* width, int* height,
                    std::vector<DWORD>* pixels);
// The desktop's key repeat (delay and interval in ms); false where unknown.
bool DesktopKeyRepeat(SDL_Window* window, unsigned* delayMs, unsigned* intervalMs);

// window_pad.cpp, all on the window thread. The pads start when the window
// is first shown (PadStart: at once), PadStop before the window goes. PadEvent takes the controllers' events (true:
// nothing more to do with it) and watches the window's focus. PadWatch fills
// up to most descriptors whose input means a pad has news (none: 0), and
// PadWatched reads what woke them. PadTick posts the repeats that are due;
// PadNextDue gives when it must run next (microseconds on the platform's
// clock), or -1 when nothing is held.
constexpr int kPadWatchMost = 9;
void PadStart(Window& window);
void PadStop();
bool PadEvent(Window& window, const SDL_Event& event);
int PadWatch(struct pollfd* watched, int most);
void PadWatched(const struct pollfd* watched, int count);
void PadTick(Window& window);
int64_t PadNextDue();
// The test controls' virtual pads (TEST_INPUT_PAD_*).
BOOL TestInjectPadInput(const ::TEST_INPUT& input);

// window_input.cpp
SDL_Keycode SdlKey(UINT vk);
void UpdateActivation(Window& window);
extern const platform_detail::DesktopHooks kHooks;

} // namespace platform_window
