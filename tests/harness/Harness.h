// Whole-program test harness.
//
// Runs the real application (a CGameApp with the program's configuration and
// whatever screens the test registered) on the platform's virtual clock, in a
// real window of SDL's dummy video driver, with both of the framework's
// threads played by the test's own thread: between two passes of the game
// thread's frame loop, and inside every nested frame (PresentFrame), the
// harness does the window thread's work: it injects the script's input that
// is due and dispatches the window messages. Frames take no real time, so a
// session of minutes of play runs in well under a second, and runs the same
// way every time.
//
//   CHarness h;                       // virtual clock, fresh registry file
//   RegisterProgramScreens();         // or the test's own screens
//   ASSERT_TRUE(h.Start());           // window, display, OnInit, surface hooks
//   h.Tap(1000, 120, 160);            // at 1 s after the start, logical pixels
//   h.RunFor(5000);                   // five seconds of frames
//   EXPECT_EQ(h.Pixel(10, 10), 0x000000u);
//   h.Finish();                       // quit: OnExit, display and window closed
//   EXPECT_NE(h.RegistryText().find("\"SOUND_ONOFF\"=dword:00000001"), std::string::npos);
//
// Script times are milliseconds after Start. One harness at a time. The
// window's single-instance lock lives in a private runtime folder, so tests
// running side by side do not find each other's window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "tests/harness/RuntimeDir.h"

class CHarnessApp;

struct HarnessOptions
{
    // The registry file; empty: a fresh file in the test's scratch folder
    // (any file left there by an earlier run is removed first).
    std::string registryFile;
    // Keep an existing registry file instead of starting from an empty one.
    bool keepRegistry = false;
    // Open the sound output with the program's own sound configuration. Off
    // by default (the output is opened with rate 0: no device, no mixing
    // thread). With sound on, a real mixing thread runs beside the frames;
    // it waits without time-outs, so it never moves the virtual clock, but
    // what it has mixed at a given frame depends on the buffers taken.
    bool withSound = false;
    // With sound: take the output's buffers only when the test asks
    // (PullAudio), instead of a device that plays them.
    bool pullAudio = true;
    // The first tick count of the virtual clock.
    DWORD startTick = 1000;
};

class CHarness
{
public:
    explicit CHarness(const HarnessOptions& options = HarnessOptions());
    ~CHarness();   // Finish, then the virtual clock goes off
    CHarness(const CHarness&) = delete;
    CHarness& operator=(const CHarness&) = delete;

    // Run's steps up to the frame loop, then the game thread's start (OnInit
    // and both surface hooks). False when the run could not start or ended at
    // once (for example a failing OnInit); Finish has then already run.
    bool Start();

    // ---- the script: input at a time after Start (logical pixels) ---------
    void Tap(DWORD at, int x, int y);          // button down, and up 50 ms later
    void StylusDown(DWORD at, int x, int y);
    void StylusUp(DWORD at, int x, int y);
    void StylusMove(DWORD at, int x, int y);
    void Key(DWORD at, UINT virtualKey);       // key down, and up 50 ms later
    void KeyDown(DWORD at, UINT virtualKey, bool repeat = false);
    void KeyUp(DWORD at, UINT virtualKey);
    // Text typed (UTF-8), as the desktop's text input gives it: reaches the
    // program only while its text input is on.
    void Type(DWORD at, const std::string& text);
    // The wheel turned by notches (positive away from the user) with the
    // pointer at logical (x, y).
    void Wheel(DWORD at, int x, int y, float notches);
    void Restore(DWORD at);                    // the user brings the window back
    void FocusLost(DWORD at);
    void FocusGained(DWORD at);
    void Close(DWORD at);                      // the window's close button
    // Game controllers (virtual pads numbered by the test, TEST_PAD_* of
    // testcontrol.h): plugged in, pulled out, a button pressed and let go
    // 50 ms later, held or let go, an axis moved.
    void PadPlug(DWORD at, int pad);
    void PadUnplug(DWORD at, int pad);
    void PadButton(DWORD at, int pad, int button);
    void PadButtonDown(DWORD at, int pad, int button);
    void PadButtonUp(DWORD at, int pad, int button);
    void PadAxis(DWORD at, int pad, int axis, int value);

    // ---- running ----------------------------------------------------------
    // Passes of the frame loop; each returns false once the loop has ended.
    bool RunFrames(int count);
    // Passes until the virtual time since Start reaches the given time.
    bool RunUntilTime(DWORD at);
    bool RunFor(DWORD milliseconds);
    // Passes until the predicate holds (checked before each pass) or the
    // virtual time limit passes; true when it held.
    bool RunUntil(const std::function<bool()>& predicate, DWORD limitMilliseconds);
    // Ends the run as a quit does: the game thread's end (OnExit), then the
    // display and the window close. Does nothing the second time.
    void Finish();

    // ---- observing --------------------------------------------------------
    bool HasEnded() const { return m_ended; }
    // Passes of the frame loop run so far (each runs one frame at most).
    int Passes() const { return m_passes; }
    bool IsFinished() const { return m_finished; }
    // Milliseconds of virtual time since Start.
    DWORD Elapsed() const;
    CGameApp& App();
    CScreen* CurrentScreen();
    // The last frame shown in the window (240 x 320 colour words, rows packed).
    bool LastFrame(std::vector<DWORD>* pixels);
    // One pixel of the last frame shown, or 0xFFFFFFFF when none was shown.
    DWORD Pixel(int x, int y);
    // The registry file as it is on disk now ("" when it does not exist).
    std::string RegistryText() const;
    const std::string& RegistryFile() const { return m_registryFile; }
    // Takes the oldest queued buffer of the sound output (pullAudio only).
    bool PullAudio(std::vector<BYTE>* data);
    // Called each time the window has shown a new frame, nested frames too
    // (for tools that catch the frames of a sequence).
    void OnFrameShown(std::function<void()> observer) { m_onFrameShown = std::move(observer); }

private:
    friend class CHarnessApp;
    struct Step
    {
        DWORD at;
        int kind;   // TEST_INPUT_KIND
        int x;
        int y;
        UINT key;
        bool repeat;
        std::string text;
        float wheel;
    };
    void Add(DWORD at, int kind, int x, int y, UINT key, bool repeat = false, const std::string& text = "",
             float wheel = 0);
    void AddLogical(DWORD at, int kind, int x, int y);
    // The window thread's work: inject the due input, dispatch messages.
    void ServeWindow();
    bool Pass();
    bool TimeIsUp() const;
    // The latest time (steady-clock microseconds) a wait of the frame loop
    // may reach: the next input of the script or the end of the run; -1 when
    // each pass is one frame (RunFrames).
    int64_t WaitLimitMicros() const;
    static void LogFrame(const DWORD* pixels, void* context);
    // Whether the state RunUntil waits for holds already.
    bool AwaitedStateHolds() const;

    CPrivateRuntimeDir m_runtime;   // no other test's window is found
    HarnessOptions m_options;
    std::string m_registryFile;
    CHarnessApp* m_app = nullptr;
    std::vector<Step> m_script;   // sorted by time, stable
    size_t m_nextStep = 0;
    DWORD m_startTick = 0;
    bool m_started = false;
    bool m_ended = false;
    bool m_finished = false;
    bool m_serving = false;
    bool m_sleeping = false;   // the game thread sleeps while inactive
    DWORD m_deadline = 0;      // end of the current run, as Elapsed() counts
    bool m_framewise = false;
    int m_passes = 0;
    const std::function<bool()>* m_awaited = nullptr; // RunUntil's predicate  // RunFrames: every pass is one frame
    std::FILE* m_frameLog = nullptr; // ORBISK_FRAME_LOG: time and hash of each new frame
    std::function<void()> m_onFrameShown;
    uint64_t m_framesShown = 0;
};
