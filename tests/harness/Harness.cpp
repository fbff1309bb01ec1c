#include "tests/harness/Harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/ProgramConfig.h"
#include "gd205/gd205.h"
#include "app/Screen.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"

// The application with the two threads' blocking points handed to the
// harness, which plays both threads on one.
class CHarnessApp : public CGameApp
{
public:
    CHarnessApp(CHarness* harness, const AppConfig& config, const SoundConfig& sound)
        : CGameApp(config, sound), m_harness(harness)
    {
    }

protected:
    // The game side acknowledges on its next pass, on this same thread.
    void WaitForSuspendAck() override {}

    // While minimised the window thread keeps serving input, so the script
    // can bring the window back. When the run's time is up first, the sleep
    // goes on in the next run (see CHarness::Pass).
    void SleepWhileInactive() override
    {
        while (!quit && !active)
        {
            if (m_harness->TimeIsUp())
            {
                m_harness->m_sleeping = true;
                return;
            }
            Sleep(250);
            m_harness->ServeWindow();
        }
    }

    // Nested frame loops see the window's input as they would with a real
    // window thread. While the program is inactive or quitting, a nested loop
    // presents nothing and waits for nothing: real time still passes then,
    // and here one frame of virtual time does.
    void OnNestedFrame() override
    {
        m_harness->ServeWindow();
        if (quit || !active)
            Sleep(1000 / (config.frameRate ? config.frameRate : 30));
    }

    // Nothing is due at the next frame: the window thread shows the frame
    // just handed, and the game thread waits for the frame that is due, the
    // next input of the script or the end of the run, whichever comes first.
    HRESULT WaitForFrameOrWake(int64_t dueMicros) override
    {
        const int64_t limit = m_harness->WaitLimitMicros();
        const int64_t until = dueMicros < 0 ? limit : std::min(dueMicros, limit);
        // A run that waits for a state it now has ends after this frame.
        if (limit < 0 || until <= timer->NextFrameTime() || m_harness->AwaitedStateHolds())
            return timer->WaitForNextFrame();
        m_harness->ServeWindow();
        // What the window thread dispatched may have woken the game thread.
        if (WaitForSingleObject(frameWake, 0) == WAIT_OBJECT_0)
            return timer->WaitForNextFrame();
        return timer->WaitForFrameOrWake(until, nullptr);
    }

private:
    CHarness* m_harness;
};

namespace
{
CHarness* s_current = nullptr;

std::string FreshRegistryFile()
{
    static int counter = 0;
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string folder = scratch && *scratch ? scratch : "/tmp";
    return folder + "/harness-registry-" + std::to_string(++counter) + ".reg";
}
}  // namespace

CHarness::CHarness(const HarnessOptions& options) : m_options(options)
{
    if (s_current)
        std::fprintf(stderr, "CHarness: only one harness may exist at a time\n");
    s_current = this;

    TestSetVirtualClock(true, options.startTick);
    TestWaveOutUsePulledDevice(options.withSound && options.pullAudio);

    m_registryFile = options.registryFile.empty() ? FreshRegistryFile() : options.registryFile;
    if (!options.keepRegistry)
        std::remove(m_registryFile.c_str());
    TestRegistryUseFile(m_registryFile);

    AppConfig config;
    FillAppConfig(config, GetModuleHandleW(nullptr));
    SoundConfig sound;
    FillSoundConfig(sound);
    if (!options.withSound)
        sound.rate = 0;
    m_app = new CHarnessApp(this, config, sound);
    g_app = m_app;

    if (const char* log = std::getenv("ORBISK_FRAME_LOG"); log && *log)
    {
        static int harnesses = 0;
        m_frameLog = std::fopen(log, "a");
        if (m_frameLog)
        {
            std::fprintf(m_frameLog, "== harness %d\n", ++harnesses);
            TestSetFrameHandedObserver(LogFrame, this);
        }
    }
}

// One line per frame that differs from the one before: the time since Start
// and an FNV-1a hash of its pixels.
void CHarness::LogFrame(const DWORD* pixels, void* context)
{
    CHarness* harness = static_cast<CHarness*>(context);
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < 240u * 320u; ++i)
    {
        hash ^= pixels[i];
        hash *= 1099511628211ull;
    }
    std::fprintf(harness->m_frameLog, "%ld %016llx\n", harness->m_started ? (long)harness->Elapsed() : -1L,
                 (unsigned long long)hash);
}

int64_t CHarness::WaitLimitMicros() const
{
    if (m_framewise)
        return -1;
    DWORD limit = m_deadline;
    if (m_nextStep < m_script.size() && static_cast<LONG>(m_script[m_nextStep].at - limit) < 0)
        limit = m_script[m_nextStep].at;
    // Script times count from Start in ticks, and a tick is a millisecond of
    // the steady clock.
    const int64_t now = PlatformSteadyMicroseconds();
    const LONG ahead = static_cast<LONG>(m_startTick + limit - static_cast<DWORD>(now / 1000));
    int64_t until = now - now % 1000 + static_cast<int64_t>(ahead) * 1000;
    // A pad's held direction wakes the window thread for its next repeat.
    const long pad = TestPadNextWake();
    if (pad >= 0)
        until = std::min<int64_t>(until, now - now % 1000 + static_cast<int64_t>(pad) * 1000);
    return until;
}

CHarness::~CHarness()
{
    Finish();
    if (m_frameLog)
    {
        TestSetFrameHandedObserver(nullptr, nullptr);
        std::fclose(m_frameLog);
    }
    if (g_app == m_app)
        g_app = nullptr;
    delete m_app;
    TestWaveOutUsePulledDevice(false);
    TestSetVirtualClock(false);
    if (s_current == this)
        s_current = nullptr;
}

CGameApp& CHarness::App()
{
    return *m_app;
}

CScreen* CHarness::CurrentScreen()
{
    return m_app->GetCurrentScreen();
}

DWORD CHarness::Elapsed() const
{
    return GetTickCount() - m_startTick;
}

bool CHarness::Start()
{
    if (m_started)
        return !m_ended;
    m_started = true;
    m_startTick = GetTickCount();
    if (FAILED(m_app->CheckConfig()) || m_app->RaiseRunningInstance() || FAILED(m_app->CreateAppWindow()))
    {
        m_ended = m_finished = true;
        return false;
    }
    if (FAILED(m_app->OpenAppDisplay()))
    {
        m_app->ShutdownWindow();
        m_ended = m_finished = true;
        return false;
    }
    // The picture at its own size: presenting stays cheap, and window pixels
    // are logical pixels.
    TEST_INPUT size;
    size.kind = TEST_INPUT_RESIZED;
    size.x = 240;
    size.y = 320;
    TestInjectInput(size);
    m_app->PrepareGameThread();
    m_app->SetFrameRate(m_app->GetConfig().frameRate);
    ServeWindow();
    m_app->GameThreadBegin();
    if (m_app->IsQuitting())
    {
        Finish();
        return false;
    }
    return true;
}

// ---- the script -------------------------------------------------------------

void CHarness::Add(DWORD at, int kind, int x, int y, UINT key, bool repeat, const std::string& text, float wheel)
{
    Step step{at, kind, x, y, key, repeat, text, wheel};
    auto later = std::upper_bound(m_script.begin() + (std::ptrdiff_t)m_nextStep, m_script.end(), at,
                                  [](DWORD time, const Step& s) { return time < s.at; });
    m_script.insert(later, step);
}

// Stylus steps are given in logical pixels; the window gets the window pixel
// that shows that logical pixel, as a real click there would.
void CHarness::AddLogical(DWORD at, int kind, int x, int y)
{
    Add(at, kind, x, y, 0);
}

void CHarness::Tap(DWORD at, int x, int y)
{
    StylusDown(at, x, y);
    StylusUp(at + 50, x, y);
}
void CHarness::StylusDown(DWORD at, int x, int y) { AddLogical(at, TEST_INPUT_MOUSE_DOWN, x, y); }
void CHarness::StylusUp(DWORD at, int x, int y) { AddLogical(at, TEST_INPUT_MOUSE_UP, x, y); }
void CHarness::StylusMove(DWORD at, int x, int y) { AddLogical(at, TEST_INPUT_MOUSE_MOVE, x, y); }
void CHarness::Key(DWORD at, UINT virtualKey)
{
    KeyDown(at, virtualKey);
    KeyUp(at + 50, virtualKey);
}
void CHarness::KeyDown(DWORD at, UINT virtualKey, bool repeat) { Add(at, TEST_INPUT_KEY_DOWN, 0, 0, virtualKey, repeat); }
void CHarness::KeyUp(DWORD at, UINT virtualKey) { Add(at, TEST_INPUT_KEY_UP, 0, 0, virtualKey); }
void CHarness::Type(DWORD at, const std::string& text) { Add(at, TEST_INPUT_TEXT, 0, 0, 0, false, text); }
void CHarness::Wheel(DWORD at, int x, int y, float notches)
{
    Add(at, TEST_INPUT_WHEEL, x, y, 0, false, "", notches);
}
// Whatever the desktop knew of the window's focus and state before, the
// window comes back restored and focused.
void CHarness::Restore(DWORD at)
{
    Add(at, TEST_INPUT_FOCUS_LOST, 0, 0, 0);
    Add(at, TEST_INPUT_RESTORED, 0, 0, 0);
    Add(at, TEST_INPUT_FOCUS_GAINED, 0, 0, 0);
}
void CHarness::FocusLost(DWORD at) { Add(at, TEST_INPUT_FOCUS_LOST, 0, 0, 0); }
void CHarness::FocusGained(DWORD at) { Add(at, TEST_INPUT_FOCUS_GAINED, 0, 0, 0); }
void CHarness::Close(DWORD at) { Add(at, TEST_INPUT_CLOSE, 0, 0, 0); }
void CHarness::PadPlug(DWORD at, int pad) { Add(at, TEST_INPUT_PAD_ADDED, pad, 0, 0); }
void CHarness::PadUnplug(DWORD at, int pad) { Add(at, TEST_INPUT_PAD_REMOVED, pad, 0, 0); }
void CHarness::PadButton(DWORD at, int pad, int button)
{
    PadButtonDown(at, pad, button);
    PadButtonUp(at + 50, pad, button);
}
void CHarness::PadButtonDown(DWORD at, int pad, int button) { Add(at, TEST_INPUT_PAD_BUTTON, pad, 1, (UINT)button); }
void CHarness::PadButtonUp(DWORD at, int pad, int button) { Add(at, TEST_INPUT_PAD_BUTTON, pad, 0, (UINT)button); }
void CHarness::PadAxis(DWORD at, int pad, int axis, int value)
{
    Add(at, TEST_INPUT_PAD_AXIS, pad, value, (UINT)axis);
}

void CHarness::ServeWindow()
{
    if (m_serving || m_finished)
        return;
    m_serving = true;
    HWND window = m_app->GetWindow();
    while (m_nextStep < m_script.size() && static_cast<LONG>(Elapsed() - m_script[m_nextStep].at) >= 0)
    {
        const Step& step = m_script[m_nextStep++];
        TEST_INPUT input;
        input.kind = static_cast<TEST_INPUT_KIND>(step.kind);
        input.x = step.x;
        input.y = step.y;
        input.key = step.key;
        input.repeat = step.repeat;
        input.text = step.text;
        input.wheel = step.wheel;
        if (step.kind == TEST_INPUT_MOUSE_DOWN || step.kind == TEST_INPUT_MOUSE_UP ||
            step.kind == TEST_INPUT_MOUSE_MOVE || step.kind == TEST_INPUT_DOUBLE_CLICK || step.kind == TEST_INPUT_WHEEL)
        {
            PLATFORM_VIEWPORT view = {1, 0, 0};
            if (window)
                PlatformGetViewport(window, &view);
            input.x = view.offsetX + step.x * view.scale + view.scale / 2;
            input.y = view.offsetY + step.y * view.scale + view.scale / 2;
        }
        TestInjectInput(input);
    }
    m_app->PumpMessages();
    if (m_onFrameShown && TestPresentedFrameCount() != m_framesShown)
    {
        m_framesShown = TestPresentedFrameCount();
        m_onFrameShown();
    }
    m_serving = false;
}

// ---- running ----------------------------------------------------------------

bool CHarness::TimeIsUp() const
{
    return static_cast<LONG>(Elapsed() - m_deadline) >= 0;
}

bool CHarness::Pass()
{
    if (!m_started || m_ended)
        return false;
    ++m_passes;
    bool going;
    if (m_sleeping)
    {
        // The game thread is still in its sleep while inactive.
        if (!m_app->IsQuitting() && !m_app->IsActive())
        {
            Sleep(250);
            ServeWindow();
            if (!m_app->IsQuitting() && !m_app->IsActive())
                return true;
        }
        m_sleeping = false;
        going = m_app->PassReturnSteps();
    }
    else
    {
        ServeWindow();
        going = m_app->GameThreadPass();
    }
    if (!going)
    {
        m_ended = true;
        Finish();
        return false;
    }
    return true;
}

bool CHarness::RunFrames(int count)
{
    m_deadline = Elapsed() + 250;
    m_framewise = true;
    bool going = true;
    for (int i = 0; i < count && going; ++i)
        going = Pass();
    m_framewise = false;
    return going && !m_ended;
}

bool CHarness::RunUntilTime(DWORD at)
{
    m_deadline = at;
    while (static_cast<LONG>(Elapsed() - at) < 0)
        if (!Pass())
            return false;
    return !m_ended;
}

bool CHarness::RunFor(DWORD milliseconds)
{
    return RunUntilTime(Elapsed() + milliseconds);
}

bool CHarness::RunUntil(const std::function<bool()>& predicate, DWORD limitMilliseconds)
{
    DWORD limit = Elapsed() + limitMilliseconds;
    m_deadline = limit;
    const std::function<bool()>* outer = m_awaited;
    m_awaited = &predicate;
    bool held = false;
    for (;;)
    {
        if (predicate())
        {
            held = true;
            break;
        }
        if (static_cast<LONG>(Elapsed() - limit) >= 0 || !Pass())
        {
            held = predicate();
            break;
        }
    }
    m_awaited = outer;
    return held;
}

bool CHarness::AwaitedStateHolds() const
{
    return m_awaited && (*m_awaited)();
}

void CHarness::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_started)
        return;
    m_app->RequestQuit();
    m_app->GameThreadEnd();
    ServeWindow();
    m_app->GetDisplay()->CloseDisplay();
    m_app->ShutdownWindow();
    // A later harness of the same process finds no message left over.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
    m_ended = true;
}

// ---- observing --------------------------------------------------------------

bool CHarness::LastFrame(std::vector<DWORD>* pixels)
{
    ServeWindow();
    return TestGetLastFrame(pixels);
}

DWORD CHarness::Pixel(int x, int y)
{
    std::vector<DWORD> pixels;
    LONG width = 0, height = 0;
    ServeWindow();
    if (!TestGetLastFrame(&pixels, &width, &height) || x < 0 || y < 0 || x >= width || y >= height)
        return 0xFFFFFFFFu;
    return pixels[(size_t)y * (size_t)width + (size_t)x];
}

std::string CHarness::RegistryText() const
{
    TestRegistryWaitForSaves();
    std::ifstream file(m_registryFile, std::ios::binary);
    if (!file)
        return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool CHarness::PullAudio(std::vector<BYTE>* data)
{
    return m_options.withSound && TestWaveOutFinishNext(data);
}
