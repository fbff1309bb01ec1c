// CApplication: the framework of a full-screen game.
//
// It owns the program's one window, the display, the back-buffer surface, the
// hardware-key input and the frame timer. Run is the whole life of the
// program: refuse a second instance, create the window, open the display,
// start the game thread, pump window messages until the game thread ends,
// then close everything and show a pending error message.
//
// Two threads meet here. The window thread (the one that calls Run) runs the
// message loop, WindowProc and the input hooks; the game thread runs OnInit,
// the frame loop, OnSuspend, OnResume, the surface hooks and OnExit. They
// share single-word flags (atomics) and two auto-reset events.
#pragma once

#include <atomic>

#include "gd205/GapiTypes.h"
#include "platform/wintypes.h"

class CGapiDisplay;
class CGapiSurface;
class CGapiInput;
class CGapiTimer;
struct GDKEYLIST;

// The application configuration record, filled by the entry point.
struct AppConfig
{
    HINSTANCE instance;          // icon, window class, resources
    const WCHAR* title;          // window title; the class name is title + " WndCls"
    UINT frameRate;              // frames per second of the frame timer
    UINT displayFlags;           // first argument of the display open call
    UINT displayMode;            // mode set before the display opens (0 = do not set)
    BOOL noWaitWhenActive;       // no frame wait while active (cleared at open without hardware support)
    BOOL doubleClicks;           // the window class asks for double clicks
    BOOL runWhenInactive;        // frames go on while inactive
    BOOL minimiseOnDeactivate;   // losing activation requests a minimise
    UINT displayArgs[6];         // the remaining six arguments of the display open call
    WORD iconId;                 // resource id of the window icon
};

// Bits handed to OnFrame; they describe the previous pass of the frame loop.
enum : DWORD
{
    FRAME_SLEPT = 0x1,              // the frame wait asked for a 1 ms sleep
    FRAME_PAUSED = 0x2,             // the thread was paused while inactive
    FRAME_SURFACES_RESTORED = 0x4,  // video surfaces were lost and restored
};

// The message the game thread posts to the window to have it minimise.
constexpr UINT WM_APP_MINIMISE = 0x401;   // WM_USER + 1

constexpr int APP_TEXT_LENGTH = 260;

class CApplication
{
public:
    explicit CApplication(const AppConfig& config);
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Virtual operations, in slot order; the destructor comes last.
    virtual HRESULT Run();
    virtual HRESULT RequestQuit();
    virtual HRESULT RequestMinimise();
    virtual HRESULT SkipFrames(DWORD count);
    virtual HRESULT SetFrameRate(DWORD framesPerSecond);
    virtual HRESULT SetDisplayMode(DWORD mode);
    virtual HRESULT SetError(const WCHAR* text, HRESULT code);
    virtual HRESULT OnInit();
    virtual HRESULT OnExit();
    virtual HRESULT OnSuspend();
    virtual HRESULT OnResume();
    virtual HRESULT OnCreateSurfaces(CGapiDisplay* display, HINSTANCE instance);
    virtual HRESULT OnRestoreSurfaces(CGapiDisplay* display, HINSTANCE instance);
    virtual HRESULT OnFrame(CGapiSurface* backBuffer, DWORD flags);
    virtual HRESULT OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList);
    virtual HRESULT OnKeyUp(DWORD virtualKey, GDKEYLIST& keyList);
    virtual HRESULT OnStylusDown(int x, int y);
    virtual HRESULT OnStylusUp(int x, int y);
    virtual HRESULT OnDoubleClick(int x, int y);
    virtual HRESULT OnStylusMove(int x, int y);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual ~CApplication();
    // The desktop's keyboard and wheel (window thread): a key down again by
    // auto-repeat, one UTF-16 code unit of typed text, the wheel turned by
    // delta (WHEEL_DELTA a notch) with the pointer at logical (x, y).
    virtual HRESULT OnKeyRepeat(DWORD virtualKey, GDKEYLIST& keyList);
    virtual HRESULT OnChar(WCHAR character);
    virtual HRESULT OnMouseWheel(int x, int y, int delta);
    // A game controller came (arrived) or went.
    virtual HRESULT OnPadChange(bool arrived);

    // Used by loops that draw outside the frame loop (see PresentFrame).
    CGapiDisplay* GetDisplay() { return display; }
    CGapiSurface* GetBackBuffer() { return backBuffer; }
    CGapiInput* GetInput() { return input; }
    CGapiTimer* GetTimer() { return timer; }
    HWND GetWindow() const { return window; }
    const AppConfig& GetConfig() const { return config; }
    const WCHAR* GetErrorText() const { return errorText; }
    const WCHAR* GetWindowClass() const { return windowClass; }
    bool WasErrorShown() const { return errorShown; }

    bool IsActive() const { return active.load(); }
    bool IsQuitting() const { return quit.load(); }
    bool IsModeChangeRequested() const { return modeChangeRequest.load(); }
    bool IsMinimiseRequested() const { return minimiseRequest.load(); }
    DWORD GetFramesToSkip() const { return framesToSkip.load(); }

    // The pieces of Run and of the game thread, in the order Run uses them.
    // Run and the game thread call them; the whole-program test harness calls
    // them one by one on the virtual clock.
    HRESULT CheckConfig();                 // Run step 1
    bool RaiseRunningInstance();           // Run step 2: true when another copy was raised
    HRESULT CreateAppWindow();             // Run step 3
    HRESULT OpenAppDisplay();              // Run step 4
    void PrepareGameThread();              // Run step 5
    bool PumpMessages();                   // one pass of taking messages; false after WM_QUIT
    void ShutdownWindow();                 // Run step 11
    void GameThreadBegin();                // game thread steps 1 to 3
    bool GameThreadPass();                 // one pass of step 4; false when the loop ends
    bool PassFrameSteps();                 //   its steps a to e (mode, minimise, frame, flip, wait)
    bool PassInactiveSteps();              //   step f (acknowledge a minimise, sleep while inactive)
    bool PassReturnSteps();                //   steps g and h (resume, lost surfaces)
    void GameThreadEnd();                  // game thread step 5

    void FullScreenOn();
    void FullScreenOff();
    void ComeBack();                       // window thread: back in the foreground
    bool PausedInPlain(HWND window);       // window thread: paused, yet not minimised
    bool swallowUp = false;                // the button-up of the click that came back

    // Any thread: something the game thread must see has happened (input, a
    // request, a change of state); a game thread waiting for its next frame
    // wakes and runs the frame after it.
    void WakeGameThread();

protected:
    // Called at the end of every PresentFrame; nothing here. The test harness
    // serves its script of window input from it during nested frame loops.
    virtual void OnNestedFrame();

    // The blocking points between the two threads. The framework waits for
    // real; the test harness, which runs both sides on one thread, replaces
    // them with its own scheduling.
    virtual void WaitForSuspendAck();      // window thread, inside the minimise
    virtual void SleepWhileInactive();     // game thread, pass step f
    // Game thread, pass step e when nothing is due at the next frame: waits
    // for the frame at dueMicros of the steady clock (< 0: none is due) or for
    // the first frame after a wake (WakeGameThread), as CGapiTimer does.
    virtual HRESULT WaitForFrameOrWake(int64_t dueMicros);

    // When the program next needs a frame after the one just run: false when
    // none is needed until something wakes the game thread; else true and
    // *tick, the tick count of the first frame that must run (a tick not
    // later than now: the next frame). Here: every frame.
    virtual bool NextFrameDue(DWORD* tick);

    HWND window;
    std::atomic<LONG> active;
    std::atomic<LONG> modeChangeRequest;
    std::atomic<LONG> minimiseRequest;
    std::atomic<DWORD> framesToSkip;
    HANDLE gameThread;
    std::atomic<LONG> quit;
    std::atomic<LONG> suspendAckRequest;
    std::atomic<LONG> resumed;
    HANDLE threadEnded;
    HANDLE suspendAck;
    HANDLE frameWake;                      // set by WakeGameThread
    WCHAR errorText[APP_TEXT_LENGTH];
    WCHAR windowClass[APP_TEXT_LENGTH];
    AppConfig config;
    CGapiDisplay* display;
    CGapiSurface* backBuffer;
    CGapiInput* input;
    CGapiTimer* timer;

    DWORD frameFlags;                      // FRAME_* bits of the previous pass
    std::atomic<LONG> gameThreadExists;    // SetDisplayMode then asks for a mode change
    bool errorShown;                       // the error box was shown at shutdown

private:
    friend void PresentFrame();
    bool EndPass();
    HRESULT WaitForNextFrameDue();
    static DWORD GameThreadRoutine(LPVOID object);
};

// Presents one frame from a loop that draws outside the frame loop: flips the
// back buffer and waits for the next frame, while the program runs and is
// active. Works on g_app. Game thread only.
void PresentFrame();
