// Wave-out: buffers play in the order written, each comes back once as
// MM_WOM_DONE with its header, pause holds them, reset returns them all; the
// silent device consumes them at the format's real rate; SDL's dummy audio
// output plays them through the callback.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

// Multiplies before dividing, so nBlockAlign is the bytes of one frame across all channels: 2
// channels of 16 bits give 4, and at 22050 frames a second nAvgBytesPerSec is 88200. Nothing is
// checked here, which lets the format test build descriptions the device must refuse, such as 3
// channels or 24 bits.
WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.wBitsPerSample = bits;
    format.nSamplesPerSec = rate;
    format.nBlockAlign = (WORD)(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// The messages the device posted to this thread, in order.
std::vector<MSG> Posted()
{
    // Never blocks, and returns an empty list when nothing is waiting. The filter removes just the
    // wave-out messages from the queue of the calling thread, so it must run on the thread whose
    // id was given to waveOutOpen.
    std::vector<MSG> messages;
    MSG message;
    while (PeekMessageW(&message, nullptr, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE))
        messages.push_back(message);
    return messages;
}

// Waits on real time (the virtual clock may be on) for count done messages.
std::vector<WAVEHDR*> AwaitDone(size_t count)
{
    // Returns everything swept up, which may be more than count, or fewer once the ten seconds are
    // over, so callers check the size. Open and close messages met on the way are dropped.
    std::vector<WAVEHDR*> done;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        for (const MSG& message : Posted())
            if (message.message == MM_WOM_DONE)
                done.push_back(reinterpret_cast<WAVEHDR*>(message.lParam));
        // Tested after the sweep, so a count of 0 makes one pass over the queue and returns
        // without waiting.
        if (done.size() >= count || std::chrono::steady_clock::now() > deadline)
            return done;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Each buffer is filled with its own letter ('a', 'b', 'c' and so on), so the bytes played tell
// which buffer they came from. The headers point into data and the device is given pointers to the
// headers, so neither vector may be resized, nor the object destroyed, while a buffer is queued.
struct Buffers
{
    explicit Buffers(size_t count, size_t bytes) : data(count), headers(count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            data[i].assign(bytes, (char)('a' + i));
            headers[i] = WAVEHDR{};
            headers[i].lpData = data[i].data();
            headers[i].dwBufferLength = (DWORD)bytes;
        }
    }
    std::vector<std::vector<char>> data;
    std::vector<WAVEHDR> headers;
};

// Holds the one open device and puts the global test switches back after each test. The tests set
// those switches before they open the device.
class PlatformWaveOut : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Null when the test never opened a device or has closed it itself.
        if (device)
        {
            // Reset comes first because waveOutClose answers WAVERR_STILLPLAYING while buffers are
            // queued.
            waveOutReset(device);
            waveOutClose(device);
        }
        TestWaveOutUsePulledDevice(false);
        TestWaveOutForceSilent(false);
        TestSetVirtualClock(false);
        // Throws away the done and close messages just caused. Left in the queue, they would break
        // the next OpenDevice, which expects exactly one message.
        Posted();
    }

    // Opens device 0 with messages going to the calling thread and takes the open message off the
    // queue, so that later counts see just what the test caused. Posted does not wait, so the
    // message must be there by the time waveOutOpen returns.
    void OpenDevice(const WAVEFORMATEX& format)
    {
        ASSERT_EQ(waveOutGetNumDevs(), 1u);
        ASSERT_EQ(waveOutOpen(&device, 0, &format, GetCurrentThreadId(), 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
        auto opened = Posted();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].message, (UINT)MM_WOM_OPEN);
    }

    // Prepares each header before writing it, since an unprepared one is refused with
    // WAVERR_UNPREPARED. The order of the headers becomes the order of play.
    void WriteAll(Buffers& buffers)
    {
        for (WAVEHDR& header : buffers.headers)
        {
            ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
        }
    }

    // A test that closes the device sets this back to null, or TearDown would use the dead handle.
    HWAVEOUT device = nullptr;
};

TEST_F(PlatformWaveOut, BuffersFinishInTheOrderWrittenEachPostedOnceWithItsHeader)
{
    // With the pulled device a buffer finishes when the test calls TestWaveOutFinishNext, so the
    // queue can be inspected between buffers without waiting.
    TestWaveOutUsePulledDevice(true);
    OpenDevice(Format(1, 8, 11025));
    Buffers buffers(3, 64);
    WriteAll(buffers);
    EXPECT_EQ(TestWaveOutQueued(), 3u);
    // A queued header can be neither unprepared nor written again, and the device cannot be closed
    // under it.
    EXPECT_EQ(waveOutUnprepareHeader(device, &buffers.headers[0], sizeof(WAVEHDR)), (MMRESULT)WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutWrite(device, &buffers.headers[0], sizeof(WAVEHDR)), (MMRESULT)WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), (MMRESULT)WAVERR_STILLPLAYING);

    for (size_t i = 0; i < 3; ++i)
    {
        std::vector<BYTE> played;
        ASSERT_TRUE(TestWaveOutFinishNext(&played));
        EXPECT_EQ(played, std::vector<BYTE>(64, (BYTE)('a' + i)));
        auto posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].message, (UINT)MM_WOM_DONE);
        EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(&buffers.headers[i]));
        EXPECT_TRUE(buffers.headers[i].dwFlags & WHDR_DONE);
        EXPECT_FALSE(buffers.headers[i].dwFlags & WHDR_INQUEUE);
    }
    // Three buffers were accepted and three have finished. A fourth here would mean that the
    // refused second write had been queued after all.
    EXPECT_FALSE(TestWaveOutFinishNext(nullptr));

    // A finished buffer is refilled the way the mixing thread does it.
    WAVEHDR& header = buffers.headers[1];
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    // Clearing the header also clears its prepared flag, so the write that follows must fail until
    // the header is prepared again.
    header = WAVEHDR{};
    EXPECT_EQ(waveOutWrite(device, &header, sizeof header), (MMRESULT)WAVERR_UNPREPARED);
    header.lpData = buffers.data[1].data();
    header.dwBufferLength = 64;
    EXPECT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_FALSE(header.dwFlags & WHDR_DONE);
    EXPECT_TRUE(TestWaveOutFinishNext(nullptr));
    EXPECT_EQ(AwaitDone(1), std::vector<WAVEHDR*>{&header});
}

TEST_F(PlatformWaveOut, PauseHoldsTheBuffersAndResetReturnsThemAll)
{
    TestWaveOutUsePulledDevice(true);
    OpenDevice(Format(2, 16, 22050));
    // Paused before anything is written: the writes still succeed and queue up, but no buffer can
    // finish until the restart.
    EXPECT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    Buffers buffers(3, 8);
    WriteAll(buffers);
    EXPECT_FALSE(TestWaveOutFinishNext(nullptr));
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    EXPECT_TRUE(TestWaveOutFinishNext(nullptr));
    // Drops the message for the first buffer, so that the two counted after the reset belong to
    // the buffers still queued.
    Posted();

    // The remaining buffers come back without being played, still in the order written, and count
    // as finished: each can be unprepared and the device then closes.
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(&buffers.headers[1]));
    EXPECT_EQ(posted[1].lParam, reinterpret_cast<LPARAM>(&buffers.headers[2]));
    EXPECT_EQ(TestWaveOutQueued(), 0u);
    for (WAVEHDR& header : buffers.headers)
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, (UINT)MM_WOM_CLOSE);
    EXPECT_EQ(waveOutWrite(device, &buffers.headers[0], sizeof(WAVEHDR)), (MMRESULT)MMSYSERR_INVALHANDLE);
    device = nullptr;
}

TEST_F(PlatformWaveOut, TheSilentDeviceConsumesBuffersAtTheRealRate)
{
    // 11025 bytes a second: each 1103-byte buffer lasts about 100 ms of the clock.
    TestSetVirtualClock(true, 0);
    // Chosen after the clock is set to 0 and before the device opens, so playing time is measured
    // from a known start.
    TestWaveOutForceSilent(true);
    OpenDevice(Format(1, 8, 11025));
    ASSERT_EQ(TestWaveOutDeviceKind(), "silent");
    Buffers buffers(3, 1103);
    WriteAll(buffers);
    // 1103 bytes at 11025 a second last 100.05 ms, so the buffers end at about 100.05, 200.09 and
    // 300.14 ms. The clock reads 50, 99, 101, 200, 201 and 701 after the steps: at 200 the second
    // buffer is still just short of its end, and at 201 it is done.
    struct Step
    {
        DWORD advanceMs;
        size_t doneAfter; // buffers finished in total
    } steps[] = {{50, 0}, {49, 0}, {2, 1}, {99, 1}, {1, 2}, {500, 3}};
    size_t done = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(GetTickCount());
        TestAdvanceClock(step.advanceMs);
        auto finished = AwaitDone(step.doneAfter - done);
        // Give the device the chance to finish too many.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        // Whatever arrived during the sleep is added before the exact count is checked, so a
        // buffer that finishes early fails the step just as a missing one does.
        auto extra = AwaitDone(0);
        finished.insert(finished.end(), extra.begin(), extra.end());
        ASSERT_EQ(finished.size(), step.doneAfter - done);
        // The count asserted above keeps done + i within the three headers.
        for (size_t i = 0; i < finished.size(); ++i)
            EXPECT_EQ(finished[i], &buffers.headers[done + i]);
        done = step.doneAfter;
    }
}

TEST_F(PlatformWaveOut, TheSilentDeviceStandsStillWhilePaused)
{
    TestSetVirtualClock(true, 0);
    TestWaveOutForceSilent(true);
    OpenDevice(Format(1, 16, 8000)); // 16000 bytes a second
    waveOutPause(device);
    Buffers buffers(1, 1600);
    WriteAll(buffers);
    // A whole second passes on the clock, ten times the length of the buffer, and none of it may
    // count as playing time.
    TestAdvanceClock(1000);
    // The clock is virtual but the device works in real time, so this gives it the chance to
    // finish the buffer wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(AwaitDone(0).empty());
    waveOutRestart(device); // the buffer's 100 ms start now
    TestAdvanceClock(99);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(AwaitDone(0).empty());
    // Now 101 ms have passed since the restart, just over the 1600 / 16000 s that the buffer
    // lasts.
    TestAdvanceClock(2);
    EXPECT_EQ(AwaitDone(1).size(), 1u);
}

// With CALLBACK_FUNCTION the device calls the function on the thread that
// plays the buffer, holding none of its locks: the function may write the
// next buffer at once, and that one plays on.
struct FunctionCalls
{
    HWAVEOUT device = nullptr;
    std::vector<std::pair<UINT, WAVEHDR*>> calls;
    // A prepared header to write from the next done call, or null for none. It is used once.
    WAVEHDR* writeBack = nullptr;
};

// instance carries the address of the FunctionCalls given to waveOutOpen, so that record must
// outlive the open device. param1 is read as the header the message is about.
void CALLBACK RecordCall(HWAVEOUT waveOut, UINT message, uintptr_t instance, uintptr_t param1, uintptr_t)
{
    auto* record = reinterpret_cast<FunctionCalls*>(instance);
    record->calls.emplace_back(message, reinterpret_cast<WAVEHDR*>(param1));
    if (message == WOM_DONE && record->writeBack)
    {
        WAVEHDR* header = record->writeBack;
        // Cleared before the write, so that no later done call writes the same header a second
        // time.
        record->writeBack = nullptr;
        EXPECT_EQ(waveOutWrite(waveOut, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
}

TEST_F(PlatformWaveOut, AFunctionCallbackMayWriteTheNextBufferFromTheDoneCall)
{
    TestWaveOutUsePulledDevice(true);
    FunctionCalls record;
    WAVEFORMATEX format = Format(1, 8, 11025);
    ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<uintptr_t>(&RecordCall),
                          reinterpret_cast<uintptr_t>(&record), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    // The open call has been made by the time waveOutOpen returns, so it is already on record.
    ASSERT_EQ(record.calls.size(), 1u);
    EXPECT_EQ(record.calls[0].first, (UINT)WOM_OPEN);
    Buffers buffers(2, 16);
    // Both headers are prepared beforehand because the callback just writes.
    for (WAVEHDR& header : buffers.headers)
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &buffers.headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // Set once the first buffer is queued, so its done call is the one that writes the second.
    record.writeBack = &buffers.headers[1];
    std::vector<BYTE> played;
    ASSERT_TRUE(TestWaveOutFinishNext(&played));
    EXPECT_EQ(played, std::vector<BYTE>(16, 'a'));
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[1], std::make_pair((UINT)WOM_DONE, &buffers.headers[0]));
    EXPECT_EQ(TestWaveOutQueued(), 1u) << "the buffer written from the call is queued";
    ASSERT_TRUE(TestWaveOutFinishNext(&played));
    EXPECT_EQ(played, std::vector<BYTE>(16, 'b'));
    EXPECT_TRUE(Posted().empty()) << "nothing goes to the thread's queue";
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(record.calls.back().first, (UINT)WOM_CLOSE);
    device = nullptr;
}

// The voluntary switches of this process's thread of that name so far, or -1.
long ThreadWakes(const std::string& name)
{
    // Linux lists each thread of the process as a directory here, with its name in comm. The
    // kernel keeps at most 15 characters of a name, so a longer one would never match.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name)
            continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

// On the real clock the silent device sleeps until its next piece of sound is
// due (about a tenth of a second), not polling in between, and still plays
// the buffers at the real rate.
TEST_F(PlatformWaveOut, TheSilentDeviceSleepsUntilItsNextPieceIsDue)
{
    TestWaveOutForceSilent(true);
    OpenDevice(Format(1, 8, 11025));
    ASSERT_EQ(TestWaveOutDeviceKind(), "silent");
    // 30 buffers of about 100 ms outlast the 1.2 s measured here, so the device does not run out
    // of sound while its wakes are counted.
    Buffers buffers(30, 1103); // 3 s
    WriteAll(buffers);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Taken after 200 ms, which leaves the starting of the thread out of the count.
    long before = ThreadWakes("orbisk-silence");
    ASSERT_GE(before, 0);
    // This sweep removes the messages of the first 200 ms from the queue, so their number is kept
    // and added to the later one.
    size_t done = AwaitDone(0).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    long wakes = ThreadWakes("orbisk-silence") - before;
    done = AwaitDone(0).size() + done;
    // One wake for each tenth of a second makes about 10, and 16 leaves room for a few extra.
    // Polling every millisecond would give hundreds.
    EXPECT_LE(wakes, 16) << "wakes in one second";
    // 1.2 s hold nearly 12 buffers of 100 ms; the bounds of 9 and 13 allow for scheduling delays
    // on either side.
    EXPECT_GE(done, 9u) << "buffers of 100 ms played in 1.2 s";
    EXPECT_LE(done, 13u);
    // The device gives back the buffers still queued while they exist.
    waveOutReset(device);
}

TEST_F(PlatformWaveOut, SdlsOutputPlaysTheBuffersThroughItsCallback)
{
    // Neither the pulled nor the silent device is asked for, so this opens SDL's output. It runs
    // in real time, and 256 bytes are 128 frames, about 12 ms a buffer.
    OpenDevice(Format(1, 16, 11025));
    ASSERT_EQ(TestWaveOutDeviceKind(), "sdl");
    Buffers buffers(3, 256);
    WriteAll(buffers);
    auto done = AwaitDone(3);
    ASSERT_EQ(done.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(done[i], &buffers.headers[i]);
}

TEST_F(PlatformWaveOut, FormatsAreCheckedAndOneDeviceIsOpenAtATime)
{
    // Each refused row breaks one limit: the sample size, too many channels, no channels, a rate
    // too low and a rate too high.
    struct Case
    {
        WAVEFORMATEX format;
        MMRESULT result;
    } cases[] = {
        {Format(1, 8, 11025), MMSYSERR_NOERROR},   {Format(2, 16, 44100), MMSYSERR_NOERROR},
        {Format(1, 16, 22050), MMSYSERR_NOERROR},  {Format(1, 24, 11025), WAVERR_BADFORMAT},
        {Format(3, 16, 11025), WAVERR_BADFORMAT},  {Format(0, 16, 11025), WAVERR_BADFORMAT},
        {Format(1, 16, 500), WAVERR_BADFORMAT},    {Format(1, 16, 400000), WAVERR_BADFORMAT},
    };
    // A query checks the format without opening anything, so it needs no handle and leaves the
    // device free for the real open further down.
    for (const Case& c : cases)
        EXPECT_EQ(waveOutOpen(nullptr, 0, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.result)
            << c.format.nChannels << " x " << c.format.wBitsPerSample << " @ " << c.format.nSamplesPerSec;
    WAVEFORMATEX floats = Format(1, 16, 11025);
    floats.wFormatTag = 3;
    EXPECT_EQ(waveOutOpen(nullptr, 0, &floats, 0, 0, WAVE_FORMAT_QUERY), (MMRESULT)WAVERR_BADFORMAT);
    // There is one device, numbered 0, so 1 is out of range even with a format that has just been
    // accepted.
    EXPECT_EQ(waveOutOpen(&device, 1, &cases[0].format, 0, 0, 0), (MMRESULT)MMSYSERR_BADDEVICEID);

    TestWaveOutUsePulledDevice(true);
    OpenDevice(Format(1, 8, 11025));
    HWAVEOUT second = nullptr;
    // The format is a good one, so the refusal comes from the device already being open.
    EXPECT_EQ(waveOutOpen(&second, 0, &cases[0].format, 0, 0, 0), (MMRESULT)MMSYSERR_ALLOCATED);
}

} // namespace

namespace
{
// Guards g_played, which the output's hook appends to while the test waits and reads.
std::mutex g_playedMutex;
std::vector<int16_t> g_played;

// Takes the sound as 16-bit samples, one to a frame, which fits the mono format the fade test
// opens. An odd last byte would be dropped.
void RecordPlayed(const BYTE* data, DWORD bytes)
{
    std::lock_guard<std::mutex> lock(g_playedMutex);
    const size_t at = g_played.size();
    g_played.resize(at + bytes / 2);
    std::memcpy(g_played.data() + at, data, bytes / 2 * 2);
}

size_t PlayedFrames()
{
    std::lock_guard<std::mutex> lock(g_playedMutex);
    return g_played.size();
}

// Waits for the output to hand on frames more pieces of sound.
void AwaitPlayed(size_t frames)
{
    // Counts from what has been played so far. The lock is free during each sleep so that the hook
    // can append, and after 10000 tries the wait ends without an error, leaving the caller's
    // checks to notice.
    const size_t until = PlayedFrames() + frames;
    for (int i = 0; i < 10000 && PlayedFrames() < until; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

// A pause fades what would play next down to silence over 5 ms instead of
// cutting the wave, and playing on fades back up from the same frame: no two
// frames the output hands on differ by more than a fifty-fifth of the level.
TEST_F(PlatformWaveOut, PausingAndPlayingOnFadeInsteadOfCuttingTheWave)
{
    OpenDevice(Format(1, 16, 11025));
    if (TestWaveOutDeviceKind() != "sdl")
        GTEST_SKIP() << "SDL offers no audio output here";
    // Four seconds of one constant level: any step between neighbouring frames must come from a
    // fade or a cut, and the three waits of 2048 frames use only a small part of it.
    std::vector<int16_t> level(11025 * 4, 20000);
    WAVEHDR header = {};
    header.lpData = reinterpret_cast<LPSTR>(level.data());
    header.dwBufferLength = (DWORD)(level.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    {
        std::lock_guard<std::mutex> lock(g_playedMutex);
        g_played.clear();
    }
    // Set before the write so that the first frames of the buffer are recorded too.
    TestWaveOutSetPlayedHook(&RecordPlayed);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
    AwaitPlayed(2048);
    waveOutPause(device);
    AwaitPlayed(2048);
    waveOutRestart(device);
    AwaitPlayed(2048);
    // The hook goes before the reset, so the recording ends while the sound is still at full
    // level, as the last check expects.
    TestWaveOutSetPlayedHook(nullptr);
    // The header lives on this stack: the device lets go of it here.
    waveOutReset(device);
    waveOutUnprepareHeader(device, &header, sizeof header);

    std::lock_guard<std::mutex> lock(g_playedMutex);
    // Skips the silence handed on before the buffer began. Differences are measured from the first
    // sounding frame, so the start itself does not count as a jump.
    size_t first = 0;
    while (first < g_played.size() && g_played[first] == 0)
        ++first;
    ASSERT_LT(first, g_played.size());
    int largest = 0;
    size_t silent = 0;
    for (size_t i = first + 1; i < g_played.size(); ++i)
    {
        largest = std::max(largest, std::abs(g_played[i] - g_played[i - 1]));
        silent += g_played[i] == 0;
    }
    // 5 ms at 11025 frames a second are 55 frames, so a fade from 20000 moves about 363 a frame,
    // plus 1 for rounding. A cut would show up as a jump of 20000.
    EXPECT_LE(largest, 20000 / 55 + 1);
    // 2048 frames were awaited during the pause. Asking for half of them as zero leaves room for
    // the fade and for sound already on its way when the pause began.
    EXPECT_GE(silent, 1024u) << "the pause was heard as silence";
    EXPECT_EQ(g_played.back(), 20000) << "and the sound came back";
}
