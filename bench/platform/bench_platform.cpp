// What the platform costs the program per frame and per save: handing a frame
// to the window thread and showing it (changed or not), a message's way to
// another thread and back, and saving the registry file. Times are shown
// against the 33.3 ms frame period where that is the budget that matters.
//
// Run headless: SDL_VIDEODRIVER=dummy (set here unless given).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

LRESULT CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// One window for every run, as the program has one for its whole life.
HWND OpenWindow()
{
    static HWND window = nullptr;
    if (window)
        return window;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Quiet;
    windowClass.lpszClassName = u"Bench WndCls";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, u"Bench WndCls", u"Bench", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr);
    return window;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// Hands in a frame and lets the window thread show it; changed: every frame
// differs from the last (the game screen while something moves), else the
// same frame each time (a still menu).
void Present(benchmark::State& state, bool changed)
{
    HWND window = OpenWindow();
    if (!window)
    {
        state.SkipWithError("no window");
        return;
    }
    std::vector<DWORD> frames[2] = {std::vector<DWORD>(240 * 320, 0x00203040),
                                    std::vector<DWORD>(240 * 320, 0x00405060)};
    const uint64_t shownBefore = TestPresentedFrameCount();
    size_t n = 0;
    for (auto _ : state)
    {
        const std::vector<DWORD>& frame = frames[changed ? (n++ & 1) : 0];
        PlatformPresentFrame(window, frame.data(), 240, 320, 240 * 4);
        Pump();
    }
    PLATFORM_VIEWPORT viewport{};
    PlatformGetViewport(window, &viewport);
    state.counters["scale"] = (double)viewport.scale;
    state.counters["shown"] = (double)(TestPresentedFrameCount() - shownBefore);
}

void BM_PresentChangedFrame(benchmark::State& state)
{
    Present(state, true);
}
BENCHMARK(BM_PresentChangedFrame)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PresentUnchangedFrame(benchmark::State& state)
{
    Present(state, false);
}
BENCHMARK(BM_PresentUnchangedFrame)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

DWORD WINAPI Echo(LPVOID parameter)
{
    const DWORD replyTo = *static_cast<DWORD*>(parameter);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        PostThreadMessageW(replyTo, WM_USER, message.wParam, 0);
    return 0;
}

// A message to another thread and its answer, as the wave-out device's done
// messages reach the mixing thread.
void BM_ThreadMessageRoundTrip(benchmark::State& state)
{
    DWORD self = GetCurrentThreadId();
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, Echo, &self, 0, &id);
    MSG message;
    for (auto _ : state)
    {
        PostThreadMessageW(id, WM_USER, 1, 0);
        GetMessageW(&message, nullptr, 0, 0);
    }
    PostThreadMessageW(id, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
BENCHMARK(BM_ThreadMessageRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The settings and a full table of records, saved as the program saves them
// (one changed value, then the key closed).
void BM_RegistrySave(benchmark::State& state)
{
    char folder[] = "/tmp/orbisk-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(folder) + "/registry.reg";
    TestRegistryUseFile(file);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    const DWORD one = 1;
    for (LPCWSTR name : {u"SOUND_ONOFF", u"SOUND_VOLUME", u"MUSIC_ONOFF", u"MUSIC_VOLUME"})
        RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE*)&one, 4);
    for (int i = 0; i <= 10; ++i)
    {
        std::u16string path = u"Tournaments\\0\\" + std::u16string(1, (char16_t)(u'0' + i % 10));
        if (i == 10)
            path = u"Tournaments\\0\\10";
        HKEY record = nullptr;
        RegCreateKeyExW(key, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &record, nullptr);
        const char16_t name[] = u"PLAYER";
        RegSetValueExW(record, u"PLAYER_NAME", 0, REG_SZ, (const BYTE*)name, sizeof name);
        RegSetValueExW(record, u"RECORD_SCORE", 0, REG_DWORD, (const BYTE*)&one, 4);
        RegSetValueExW(record, u"RECORD_FINISH_DATE", 0, REG_DWORD, (const BYTE*)&one, 4);
        RegCloseKey(record);
    }
    DWORD n = 0;
    for (auto _ : state)
    {
        ++n;
        RegSetValueExW(key, u"SOUND_VOLUME", 0, REG_DWORD, (const BYTE*)&n, 4);
        if (RegFlushKey(key) != ERROR_SUCCESS)
            state.SkipWithError("save failed");
    }
    RegCloseKey(key);
    unlink(file.c_str());
    rmdir(folder);
}
BENCHMARK(BM_RegistrySave)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
