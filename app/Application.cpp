/*
 * Runs a program around one top-level window and a second thread that produces the frames. Run
 * creates the window, opens the display and starts that thread, then handles window messages until
 * the thread reports its end. Each pass of the thread applies pending requests, calls OnFrame,
 * flips, waits, and deals with suspension, return and lost surfaces. Requests travel as atomic
 * flags, followed by a set of frameWake to cut a long wait short. Minimising is a handshake: the
 * window thread clears active and blocks until suspendAck is set, so the order of the flag writes
 * matters.
 */
#include "app/Application.h"

#include <cstdio>

#include "app/GameApp.h"
#include "gd205/gd205.h"
#include "platform/windows.h"
#include "support/Translate.h"

namespace
{
// The object whose WindowProc receives the window's messages; set on WM_CREATE.
CApplication* s_windowObject = nullptr;

// The window class knows only this plain function, so it hands each message on to the object. The
// object arrives as the last argument of CreateWindowExW, inside the WM_CREATE data. Messages sent
// before the first WM_CREATE find no object and get the default handling.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create)
            s_windowObject = static_cast<CApplication*>(create->lpCreateParams);
    }
    if (s_windowObject)
        return s_windowObject->WindowProc(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Copies text into a buffer of APP_TEXT_LENGTH characters, cut to fit.
void CopyText(WCHAR* target, const WCHAR* text)
{
    int i = 0;
    // A null text gives an empty string. The last slot is kept for the terminator, so at most 259
    // characters are copied.
    for (; text && text[i] && i < APP_TEXT_LENGTH - 1; ++i)
        target[i] = text[i];
    target[i] = 0;
}

void AppendText(WCHAR* target, const WCHAR* text)
{
    int i = 0;
    while (target[i])
        ++i;
    // Writing starts on the old terminator and stops at the same limit: with 255 characters in
    // target, only four of the seven in " WndCls" fit. A null text changes nothing.
    for (int j = 0; text && text[j] && i < APP_TEXT_LENGTH - 1; ++i, ++j)
        target[i] = text[j];
    target[i] = 0;
}

void AppendAscii(WCHAR* target, const char* text)
{
    int i = 0;
    while (target[i])
        ++i;
    // Going through unsigned char stops sign extension: where char is signed, 0xE9 would otherwise
    // become 0xFFE9.
    for (int j = 0; text[j] && i < APP_TEXT_LENGTH - 1; ++i, ++j)
        target[i] = (WCHAR)(unsigned char)text[j];
    target[i] = 0;
}

// The shell's bar is looked up under two class names, the second only when the first finds
// nothing. The result may be null, so both callers test it.
HWND FindTaskBar()
{
    HWND taskBar = FindWindowW(u"HHTaskbar", nullptr);
    if (!taskBar)
        taskBar = FindWindowW(u"Tray", nullptr);
    return taskBar;
}
}  // namespace

// active starts at 1, so an activation message that comes while the window is being created makes
// ComeBack return at once, before it touches a display that is not open yet.
CApplication::CApplication(const AppConfig& appConfig)
    : window(nullptr),
      active(1),
      modeChangeRequest(0),
      minimiseRequest(0),
      framesToSkip(0),
      gameThread(nullptr),
      quit(0),
      suspendAckRequest(0),
      resumed(0),
      threadEnded(nullptr),
      suspendAck(nullptr),
      frameWake(nullptr),
      config(appConfig),
      display(new CGapiDisplay),
      backBuffer(new CGapiSurface),
      input(new CGapiInput),
      timer(new CGapiTimer),
      frameFlags(0),
      gameThreadExists(0),
      errorShown(false)
{
    // All three events are auto-reset and start unsignalled: a set releases one wait, and stays
    // remembered if nobody is waiting yet.
    threadEnded = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    suspendAck = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    frameWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    errorText[0] = 0;
    windowClass[0] = 0;
    // The class name must be ready before Run, which searches for another instance by it. Without
    // a title it stays empty, and CheckConfig then stops the run.
    if (config.title)
    {
        CopyText(windowClass, config.title);
        AppendText(windowClass, u" WndCls");
    }
}

CApplication::~CApplication()
{
    // Messages are forwarded through this pointer, so it must not outlive the object. It is
    // cleared only if it still points here, as another object may have taken it over.
    if (s_windowObject == this)
        s_windowObject = nullptr;
    if (threadEnded)
        CloseHandle(threadEnded);
    if (suspendAck)
        CloseHandle(suspendAck);
    if (frameWake)
        CloseHandle(frameWake);
    delete timer;
    delete input;
    delete backBuffer;
    delete display;
}

// ---- Run --------------------------------------------------------------------

HRESULT CApplication::CheckConfig()
{
    if (!config.instance || !config.title || !config.frameRate)
    {
        SetError(Tr(u"Invalid configuration."), 0);
        return E_FAIL;
    }
    return S_OK;
}

// Must come before CreateAppWindow, or the search would find this program's own window. Both the
// class and the title have to match.
bool CApplication::RaiseRunningInstance()
{
    HWND other = FindWindowW(windowClass, config.title);
    if (!other)
        return false;
    // On Windows CE, the low bit set in the handle also brings windows owned by the other
    // instance, such as an open dialog, to the front.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(other) | 1));
    return true;
}

HRESULT CApplication::CreateAppWindow()
{
    WNDCLASSW windowClassInfo = {};
    windowClassInfo.style = CS_HREDRAW | CS_VREDRAW | (config.doubleClicks ? CS_DBLCLKS : 0);
    windowClassInfo.lpfnWndProc = MainWindowProc;
    windowClassInfo.hInstance = config.instance;
    windowClassInfo.hIcon = LoadIconW(config.instance, MAKEINTRESOURCEW(config.iconId));
    windowClassInfo.hCursor = nullptr;
    // With no background brush the system does not erase the window before painting.
    windowClassInfo.hbrBackground = nullptr;
    windowClassInfo.lpszMenuName = nullptr;
    windowClassInfo.lpszClassName = windowClass;
    if (!RegisterClassW(&windowClassInfo))
    {
        SetError(Tr(u"Could not register main window class."), 0);
        return E_FAIL;
    }
    // The last argument, this, is what MainWindowProc takes from WM_CREATE. Creation sends
    // messages before the call returns, so WindowProc already runs while the member window is
    // still null.
    window = CreateWindowExW(WS_EX_TOPMOST, windowClass, config.title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, config.instance, this);
    if (!window)
    {
        // The class is given back, since registering the same name again in a later run would
        // fail. The error text stays in errorText for the caller of Run: without a window, no
        // message box is shown here.
        UnregisterClassW(windowClass, config.instance);
        SetError(Tr(u"Could not create main window."), 0);
        return E_FAIL;
    }
    SetFocus(window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    FullScreenOn();
    return S_OK;
}

HRESULT CApplication::OpenAppDisplay()
{
    HRESULT result;
    if (config.displayMode != 0)
    {
        result = display->SetDisplayMode(config.displayMode);
        if (FAILED(result))
        {
            SetError(Tr(u"Could not change display mode."), result);
            return result;
        }
    }
    const UINT* args = config.displayArgs;
    result = display->OpenDisplay(config.displayFlags, window, args[0], args[1], args[2], args[3], args[4], args[5]);
    if (FAILED(result))
    {
        SetError(Tr(u"Could not open display."), result);
        return result;
    }
    result = display->GetBackBuffer(backBuffer);
    if (FAILED(result))
    {
        SetError(Tr(u"Could not retrieve backbuffer."), result);
        return result;
    }
    if (config.noWaitWhenActive)
    {
        // status starts at 0, so a query that leaves it untouched counts as a missing bit.
        // Clearing the option makes PassFrameSteps pace active frames with the timer.
        DWORD status = 0;
        display->GetHWStatus(&status);
        if (!(status & 0x10))
            config.noWaitWhenActive = 0;
    }
    return S_OK;
}

// Has to run before the thread is created. GameThreadEnd sets suspendAck even when nobody waits
// for it; left over from an earlier run, that signal would let the first minimise go on before the
// game thread had acknowledged it.
void CApplication::PrepareGameThread()
{
    quit = 0;
    suspendAckRequest = 0;
    ResetEvent(threadEnded);
    ResetEvent(suspendAck);
}

// Empties the whole queue in one call. WM_QUIT only asks the game thread to end; Run ignores the
// return value and keeps waiting for threadEnded.
bool CApplication::PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            quit = 1;
            WakeGameThread();
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void CApplication::ShutdownWindow()
{
    FullScreenOff();
    // The message box needs the window as its owner, so it comes before DestroyWindow, and after
    // the task bar is back.
    if (errorText[0] && window)
    {
        MessageBoxW(window, errorText, Tr(u"Error"), MB_ICONERROR | MB_SETFOREGROUND);
        errorShown = true;
    }
    if (window)
    {
        DestroyWindow(window);
        // The quit message the window's destruction posts belongs to this
        // run; a later run of the same thread must not find it.
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        // A class can be unregistered only once its windows are gone, hence after DestroyWindow.
        UnregisterClassW(windowClass, config.instance);
    }
    window = nullptr;
}

HRESULT CApplication::Run()
{
    HRESULT result = CheckConfig();
    if (FAILED(result))
        return result;
    if (RaiseRunningInstance())
        return S_OK;
    result = CreateAppWindow();
    if (FAILED(result))
        return result;
    result = OpenAppDisplay();
    if (FAILED(result))
    {
        ShutdownWindow();
        return result;
    }
    PrepareGameThread();

    DWORD threadId = 0;
    // Created suspended, so that gameThread, gameThreadExists and the running timer are all in
    // place before the thread executes its first line.
    gameThread = CreateThread(nullptr, 0, GameThreadRoutine, this, CREATE_SUSPENDED, &threadId);
    if (!gameThread)
    {
        SetError(Tr(u"Could not create primary thread."), (HRESULT)GetLastError());
        display->CloseDisplay();
        ShutdownWindow();
        return E_FAIL;
    }
    gameThreadExists = 1;
    timer->StartTimer(config.frameRate);
    ResumeThread(gameThread);

    for (;;)
    {
        // One handle is watched, so WAIT_OBJECT_0 means threadEnded and the next value means
        // window messages. With no flags given, the wait wakes for newly arrived input, not for
        // input an earlier peek has already seen; this is why PumpMessages must drain the queue.
        DWORD woken = MsgWaitForMultipleObjectsEx(1, &threadEnded, INFINITE, 0x7F, 0);
        if (woken == WAIT_OBJECT_0)
            break;
        if (woken == WAIT_OBJECT_0 + 1 || woken == WAIT_TIMEOUT)
            PumpMessages();
        else
        {
            // The wait itself failed: the game thread is asked to end, and the loop is still left
            // only through threadEnded.
            quit = 1;
            WakeGameThread();
        }
    }

    // threadEnded is set while the thread is still on its way out. Waiting for the thread handle
    // makes sure it has really finished before the display is closed.
    WaitForSingleObject(gameThread, INFINITE);
    Sleep(100);
    CloseHandle(gameThread);
    gameThread = nullptr;
    gameThreadExists = 0;

    result = display->CloseDisplay();
    if (FAILED(result))
    {
        ShutdownWindow();
        return result;
    }
    ShutdownWindow();
    return S_OK;
}

// ---- simple operations ------------------------------------------------------

HRESULT CApplication::RequestQuit()
{
    // The flag goes up before the wake; the other way round, the game thread could wake, see no
    // quit and go back to waiting.
    quit = 1;
    WakeGameThread();
    return S_OK;
}

// Only notes the wish. Step b of the game thread turns it into WM_APP_MINIMISE, and the window
// thread does the work.
HRESULT CApplication::RequestMinimise()
{
    minimiseRequest = 1;
    WakeGameThread();
    return S_OK;
}

HRESULT CApplication::SkipFrames(DWORD count)
{
    if (count == 0)
        return E_FAIL;
    // Replaces a count still running. After SkipFrames(3) inside OnFrame, the next three active
    // passes flip and wait without drawing, and the fourth calls OnFrame again.
    framesToSkip = count;
    return S_OK;
}

// config.frameRate is left alone, so the new rate lasts until ComeBack or a mode change restarts
// the timer with the configured one.
HRESULT CApplication::SetFrameRate(DWORD framesPerSecond)
{
    if (framesPerSecond == 0)
        return E_FAIL;
    timer->StartTimer(framesPerSecond);
    WakeGameThread();
    return S_OK;
}

HRESULT CApplication::SetDisplayMode(DWORD mode)
{
    // Before the game thread exists, storing the mode is enough, because OpenAppDisplay applies
    // it. Afterwards the game thread must make the change itself, between two frames.
    config.displayMode = mode;
    if (gameThreadExists)
        modeChangeRequest = 1;
    WakeGameThread();
    return S_OK;
}

// Keeps one message, the latest, for ShutdownWindow to show. Two display codes replace the
// caller's text with their own; any other nonzero code is added in hexadecimal, so E_FAIL ends the
// text with "Error code=0x80004005." on a new line.
HRESULT CApplication::SetError(const WCHAR* text, HRESULT code)
{
    if (!text)
    {
        CopyText(errorText, u"Invalid error code description.");
        return E_FAIL;
    }
    if (code == GDERR_INCOMPATIBLEDISPLAY)
        CopyText(errorText, u"This application requires a 16-bit Pocket PC or Smartphone.");
    else if (code == GDERR_NODISPLAYLIBRARY)
        CopyText(errorText,
                 u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this device.");
    else
    {
        CopyText(errorText, text);
        if (code != 0)
        {
            // The longest result is 14 characters of prefix, 8 digits, a full stop and the
            // terminator: 24 of the 32.
            char number[32];
            std::snprintf(number, sizeof number, "\nError code=0x%x.", (unsigned)code);
            AppendAscii(errorText, number);
        }
    }
    return S_OK;
}

// ---- hooks: the framework does nothing --------------------------------------

HRESULT CApplication::OnInit() { return S_OK; }
// A negative result from OnInit, OnCreateSurfaces, OnRestoreSurfaces or OnFrame ends the game
// thread's loop. The results of the other hooks are ignored by their callers here.
HRESULT CApplication::OnExit() { return S_OK; }
HRESULT CApplication::OnSuspend() { return S_OK; }
HRESULT CApplication::OnResume() { return S_OK; }
HRESULT CApplication::OnCreateSurfaces(CGapiDisplay*, HINSTANCE) { return S_OK; }
HRESULT CApplication::OnRestoreSurfaces(CGapiDisplay*, HINSTANCE) { return S_OK; }
HRESULT CApplication::OnFrame(CGapiSurface*, DWORD) { return S_OK; }
HRESULT CApplication::OnKeyDown(DWORD, GDKEYLIST&) { return S_OK; }
HRESULT CApplication::OnKeyUp(DWORD, GDKEYLIST&) { return S_OK; }
HRESULT CApplication::OnStylusDown(int, int) { return S_OK; }
HRESULT CApplication::OnStylusUp(int, int) { return S_OK; }
HRESULT CApplication::OnDoubleClick(int, int) { return S_OK; }
HRESULT CApplication::OnStylusMove(int, int) { return S_OK; }
HRESULT CApplication::OnKeyRepeat(DWORD, GDKEYLIST&) { return S_OK; }
HRESULT CApplication::OnChar(WCHAR) { return S_OK; }
HRESULT CApplication::OnMouseWheel(int, int, int) { return S_OK; }
HRESULT CApplication::OnPadChange(bool) { return S_OK; }
void CApplication::OnNestedFrame() {}

bool CApplication::NextFrameDue(DWORD* tick)
{
    *tick = GetTickCount();
    // The tick is taken before WaitForNextFrameDue reads its clock, so it is not ahead of it and
    // the ordinary one-frame wait is used.
    return true;
}

HRESULT CApplication::WaitForFrameOrWake(int64_t dueMicros)
{
    return timer->WaitForFrameOrWake(dueMicros, frameWake);
}

void CApplication::WakeGameThread()
{
    // The event keeps the signal if the game thread is busy, so a wake that comes during OnFrame
    // ends the wait that follows it.
    if (frameWake)
        SetEvent(frameWake);
}

// ---- full screen ------------------------------------------------------------

void CApplication::FullScreenOn()
{
    HWND taskBar = FindTaskBar();
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    if (taskBar)
        ShowWindow(taskBar, SW_HIDE);
    // The window keeps the place and size the user gave it: on the desktop,
    // covering the screen is the user's choice (F11), not the program's.
}

void CApplication::FullScreenOff()
{
    HWND taskBar = FindTaskBar();
    if (taskBar)
        ShowWindow(taskBar, SW_SHOW);
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
}

// ---- the game thread --------------------------------------------------------

DWORD CApplication::GameThreadRoutine(LPVOID object)
{
    // object is the this pointer that Run passed to CreateThread.
    CApplication* app = static_cast<CApplication*>(object);
    SetThreadDescription(GetCurrentThread(), u"orbisk-game");
    app->GameThreadBegin();
    while (app->GameThreadPass())
    {
    }
    app->GameThreadEnd();
    return 0;
}

// Each step runs only while quit is clear. After a failure the first pass returns false at once,
// and GameThreadEnd still runs.
void CApplication::GameThreadBegin()
{
    gameThreadExists = 1;
    frameFlags = 0;
    if (!quit && OnInit() < 0)
        quit = 1;
    if (!quit && OnCreateSurfaces(display, config.instance) < 0)
        quit = 1;
    if (!quit && OnRestoreSurfaces(display, config.instance) < 0)
        quit = 1;
}

// A failure inside a pass ends the loop; the program then closes as if the
// user had quit.
bool CApplication::EndPass()
{
    quit = 1;
    return false;
}

bool CApplication::GameThreadPass()
{
    // The first part to return false skips the rest, so a quit during the frame leaves out
    // OnSuspend and OnResume. A window thread waiting in a minimise is then released by
    // GameThreadEnd.
    return PassFrameSteps() && PassInactiveSteps() && PassReturnSteps();
}

bool CApplication::PassFrameSteps()
{
    if (quit)
        return false;

    // a. Re-apply the display mode.
    if (modeChangeRequest)
    {
        HRESULT result = display->SetDisplayMode(config.displayMode);
        if (FAILED(result))
        {
            SetError(Tr(u"Could not change display mode."), result);
            return EndPass();
        }
        // The back buffer is fetched again after the mode change, and the surface hooks then run
        // in the same order as at the start, before the next frame draws.
        result = display->GetBackBuffer(backBuffer);
        if (FAILED(result))
        {
            SetError(Tr(u"Could not retrieve backbuffer."), result);
            return EndPass();
        }
        if (OnCreateSurfaces(display, config.instance) < 0 || OnRestoreSurfaces(display, config.instance) < 0)
            return EndPass();
        timer->StartTimer(config.frameRate);
        modeChangeRequest = 0;
    }

    // b. Pass a minimise request on to the window.
    bool mayIdle = true;
    if (!quit && minimiseRequest)
    {
        // Posted, not sent: the handler blocks until this thread acknowledges, so waiting here for
        // the handler to return would lock up both threads.
        PostMessageW(window, WM_APP_MINIMISE, 0, 0);
        minimiseRequest = 0;
        mayIdle = false;
    }

    // c. The frame.
    if (!quit && (active || config.runWhenInactive))
    {
        if (framesToSkip > 0)
        {
            // Without a fresh OnFrame there is no new answer to when the next frame is needed, so
            // the pass waits one ordinary frame.
            --framesToSkip;
            mayIdle = false;
        }
        else
        {
            // What wakes the game thread from here on is news to the frame
            // after this one.
            ResetEvent(frameWake);
            if (OnFrame(backBuffer, frameFlags) < 0)
                return EndPass();
        }
    }
    else
        mayIdle = false;

    // d. Show it.
    if (!quit && active)
        display->Flip();

    // e. Wait for the next frame: the next one, or, when the frame just run
    // was the last that differs until some later time or until input, that
    // frame, counted on the same beat.
    frameFlags &= ~FRAME_SLEPT;
    // The window thread can change active at any moment. One copy keeps both halves of the test
    // below in agreement; with two reads, a change in between could make neither half true and
    // lose the wait.
    bool isActive = active;
    if ((isActive && !config.noWaitWhenActive) || (!isActive && config.runWhenInactive))
    {
        // The long wait is for a pass that ran OnFrame and has nothing pending. Otherwise one
        // frame is waited, so that the next pass meets the request soon.
        const HRESULT waited =
            mayIdle && !quit && !modeChangeRequest && !minimiseRequest ? WaitForNextFrameDue() : timer->WaitForNextFrame();
        if (waited == GD_FRAMEALREADYDUE)
        {
            // The loop is running late; the short sleep still gives other threads some processor
            // time, and the flag tells the next OnFrame about it.
            Sleep(1);
            frameFlags |= FRAME_SLEPT;
        }
    }

    return !quit;
}

// Chooses between the ordinary frame wait and a longer one. The distance to the wanted tick is a
// signed 32-bit difference, which survives the wrap of the tick count: tick 0x10 seen from
// 0xFFFFFFF0 is 32 ms ahead, not far in the past.
HRESULT CApplication::WaitForNextFrameDue()
{
    DWORD tick = 0;
    const bool due = NextFrameDue(&tick);
    const int64_t now = PlatformSteadyMicroseconds();
    int64_t dueMicros = -1;
    if (due)
    {
        // Tick counts are the steady clock's milliseconds.
        const LONG ahead = static_cast<LONG>(tick - static_cast<DWORD>(now / 1000));
        if (ahead <= 0)
            return timer->WaitForNextFrame();
        // The part below a millisecond is dropped so that the time falls on the start of the tick.
        // With now at 5,000,700 and tick 5016, ahead is 16 and the result 5,016,000; keeping the
        // remainder would make it 700 microseconds late.
        dueMicros = now - now % 1000 + static_cast<int64_t>(ahead) * 1000;
    }
    return WaitForFrameOrWake(dueMicros);
}

bool CApplication::PassInactiveSteps()
{
    // f. Inactive: acknowledge a minimise and wait to come back.
    frameFlags &= ~FRAME_PAUSED;
    if (!quit && !active)
    {
        if (suspendAckRequest)
        {
            // The window thread goes on from here, so OnSuspend may run while the input is being
            // closed and the display suspended, and cannot count on either.
            SetEvent(suspendAck);
            OnSuspend();
        }
        if (!config.runWhenInactive)
        {
            // Returns on quit or when active is set again. In the second case PassReturnSteps
            // calls OnResume in this same pass, before another frame.
            SleepWhileInactive();
            frameFlags |= FRAME_PAUSED;
        }
    }

    return !quit;
}

bool CApplication::PassReturnSteps()
{
    // g. Back in the foreground.
    if (!quit && active && resumed)
    {
        // ComeBack sets resumed before active, so a thread that sees the program active again also
        // finds this flag.
        OnResume();
        resumed = 0;
    }

    // h. Lost surfaces.
    frameFlags &= ~FRAME_SURFACES_RESTORED;
    if (!quit && active && display->SurfacesAreLost() == GDERR_SURFACESLOST)
    {
        // The surfaces must exist again before the hook can refill them. The flag then tells the
        // next OnFrame that this happened.
        display->RestoreAllVideoSurfaces();
        if (OnRestoreSurfaces(display, config.instance) < 0)
            return EndPass();
        frameFlags |= FRAME_SURFACES_RESTORED;
    }
    return !quit;
}

void CApplication::GameThreadEnd()
{
    // Runs even when OnInit failed, so OnExit must cope with a half-finished start.
    OnExit();
    // Frees a window thread that is waiting in a minimise when the loop ends before acknowledging
    // it. Without this it could not return to Run's loop to notice threadEnded.
    SetEvent(suspendAck);
    SetEvent(threadEnded);
}

// Sleeps until the program comes back or is asked to end: both wake the game
// thread, so nothing runs meanwhile.
void CApplication::SleepWhileInactive()
{
    // frameWake is also set for other reasons, such as a new frame rate, so the state is tested
    // again after each wake.
    while (!quit && !active)
        WaitForSingleObject(frameWake, INFINITE);
}

void CApplication::WaitForSuspendAck()
{
    // The window handles no messages while its thread is blocked here, so the game thread must not
    // send it one and wait for the reply before acknowledging.
    WaitForSingleObject(suspendAck, INFINITE);
}

// ---- the window procedure ---------------------------------------------------

// Back in the foreground: the display, the keys and the frames again.
void CApplication::ComeBack()
{
    // A repeated activation changes nothing: the timer is not restarted and no second OnResume is
    // asked for.
    if (active)
        return;
    FullScreenOn();
    input->OpenInput();
    display->ResumeDisplay();
    timer->StartTimer(config.frameRate);
    // Input, display and timer are ready by now. active goes up last, since the game thread may
    // draw and flip as soon as it sees it.
    resumed = 1;
    active = 1;
    WakeGameThread();
}

// True (and the game comes back) when the program is paused but its window
// was never minimised, so that input still reaches it.
bool CApplication::PausedInPlain(HWND hwnd)
{
    // A minimised window is left out, as it comes back through WM_ACTIVATE.
    if (active || quit || IsIconic(hwnd))
        return false;
    // The press that brings the game back is not passed on, so WindowProc also drops the next
    // button-up; OnStylusUp would otherwise get a release with no press before it.
    swallowUp = true;
    ComeBack();
    return true;
}

LRESULT CApplication::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        return 0;

    case WM_DESTROY:
        // Normally ShutdownWindow removes this quit message again. If the window is destroyed in
        // some other way, PumpMessages receives it and ends the game.
        PostQuitMessage(0);
        return 0;

    case WM_ACTIVATE:
        // The high word tells whether the window is minimised, so only the low word is compared.
        if (LOWORD(wParam) != WA_INACTIVE)
        {
            ComeBack();
            return 0;
        }
        // Losing the focus on the desktop: the game keeps running and the
        // window does not take the focus back from the user.
        if (config.minimiseOnDeactivate)
            RequestMinimise();
        return 0;

    case WM_SYSCOMMAND:
        // The system uses the low four bits for itself: 0xF063 has to count as SC_CLOSE, 0xF060.
        // Closing only sets quit, and the window stays until the game thread has ended and Run
        // takes it down.
        if ((wParam & 0xFFF0) == SC_CLOSE)
        {
            quit = 1;
            WakeGameThread();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);

    case WM_KEYDOWN:
    {
        // Paused where the desktop did not minimise the window (no window
        // manager, or one that ignores the request): the next key brings the
        // game back, and is not taken as a key of the game.
        if (PausedInPlain(hwnd))
            return 0;
        // An auto-repeat is no new press: it has a hook of its own.
        GDKEYLIST keys = {};
        input->GetKeyList(&keys);
        if (!(lParam & KF_REPEAT_BIT))
            OnKeyDown((DWORD)wParam, keys);
        else
            OnKeyRepeat((DWORD)wParam, keys);
        return 0;
    }

    case WM_CHAR:
        OnChar((WCHAR)wParam);
        return 0;

    case WM_INPUT_DEVICE_CHANGE:
        OnPadChange(wParam == GIDC_ARRIVAL);
        return 0;

    case WM_MOUSEWHEEL:
    {
        POINT point;
        point.x = GET_X_LPARAM(lParam);
        point.y = GET_Y_LPARAM(lParam);
        display->DeviceToLogical(&point);
        OnMouseWheel(point.x, point.y, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    }

    // Releases are passed on in every state, so OnKeyUp can arrive without an OnKeyDown, for
    // instance for the key that brought the game back.
    case WM_KEYUP:
    {
        GDKEYLIST keys = {};
        input->GetKeyList(&keys);
        OnKeyUp((DWORD)wParam, keys);
        return 0;
    }

    // With double clicks enabled, the second press arrives as WM_LBUTTONDBLCLK in place of a
    // button-down: the hooks see down, up, double click, up.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    {
        if (message == WM_MOUSEMOVE && !active)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        // The same for a tap or click on a window left in sight.
        if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && PausedInPlain(hwnd))
            return 0;
        if (message == WM_LBUTTONUP && swallowUp)
        {
            swallowUp = false;
            return 0;
        }
        POINT point;
        point.x = GET_X_LPARAM(lParam);
        point.y = GET_Y_LPARAM(lParam);
        // The hooks expect logical game coordinates, while the message carries window pixels.
        display->DeviceToLogical(&point);
        if (message == WM_MOUSEMOVE)
            OnStylusMove(point.x, point.y);
        else if (message == WM_LBUTTONDOWN)
            OnStylusDown(point.x, point.y);
        else if (message == WM_LBUTTONUP)
            OnStylusUp(point.x, point.y);
        else
            OnDoubleClick(point.x, point.y);
        return 0;
    }

    case WM_APP_MINIMISE:
        // While already inactive, the game thread may be asleep and would not acknowledge again,
        // so a second request must not reach the wait.
        if (!active)
            return 0;
        // The request goes up before active comes down: the game thread, once
        // it sees the program inactive, must also see that it is asked to
        // acknowledge, or both threads would wait for each other.
        suspendAckRequest = 1;
        active = 0;
        WakeGameThread();
        // Once this returns, the game thread has finished its last Flip and makes no other while
        // active is 0, so the display can be suspended below.
        WaitForSuspendAck();
        FullScreenOff();
        ShowWindow(hwnd, SW_MINIMIZE);
        input->CloseInput();
        display->SuspendDisplay();
        return 0;

    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
