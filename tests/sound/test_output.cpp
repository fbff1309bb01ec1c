// The sound system on the wave-out device with its real mixing thread: the
// start-up buffers, the refill cycle, callbacks on the mixing thread, and the
// game thread playing, stopping, pausing and resuming while the thread mixes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"
#include "tests/sound/SoundFixtures.h"

namespace
{
struct LoadedSample
{
    std::vector<uint8_t> image;
    CSampleData data;

    explicit LoadedSample(const std::vector<uint8_t>& body)
    {
        image = WaveImage().Format(1, 1, 11025, 16).Chunk("data", body).Build();
        EXPECT_TRUE(data.LoadFromMemory(image.data(), (DWORD)image.size()));
    }
};

struct LoadedModule
{
    std::vector<uint8_t> bytes;
    CModuleData data;

    LoadedModule()
    {
        ModuleImage image;
        image.SetSample(1, std::vector<int8_t>(64, 40), 64, 0, 32);
        image.SetCell(0, 0, 0, 428, 1, 0, 0);
        image.SetCell(0, 0, 1, 214, 1, 0, 0x37);
        bytes = image.Build();
        EXPECT_TRUE(data.LoadFromMemory(bytes.data(), (DWORD)bytes.size()));
        data.SetLoop(true);
    }
};

std::atomic<std::thread::id> g_endThread;
std::atomic<int> g_ends{0};

void RecordEnd(void*)
{
    g_endThread = std::this_thread::get_id();
    ++g_ends;
}

// Takes the next buffer of the pulled device, waiting for the mixing thread
// to queue it.
bool Pull(std::vector<BYTE>* data)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (TestWaveOutFinishNext(data))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class SoundOutputTest : public ::testing::Test
{
  protected:
    void SetUp() override { TestWaveOutUsePulledDevice(true); }
    void TearDown() override
    {
        CloseSound();
        TestWaveOutUsePulledDevice(false);
        TestSetVirtualClock(false);
    }
};
} // namespace

// One buffer is queued at a time: the device's done message mixes the next
// one on the thread that plays the sound, so a sound started now is in the
// very next buffer.
TEST_F(SoundOutputTest, StartsWithAShortSilentBufferThenMixesEachNextOneAsTheLastComesBack)
{
    SoundConfig config = {11025, 0, 0, 16, 32};
    ASSERT_TRUE(OpenSound(config));
    CSoundSystem* system = GetSoundSystem();
    ASSERT_TRUE(system->IsOpen());
    EXPECT_TRUE(system->Is16Bit());
    EXPECT_EQ(system->GetModulePlayerCount(), 3);
    EXPECT_EQ(system->GetSampleVoiceCount(), 32);

    // Nothing is mixed before the first buffer comes back.
    LoadedSample sample(std::vector<uint8_t>(2 * 100, 0x20));
    g_ends = 0;
    int handle = system->PlaySample(&sample.data, &RecordEnd, nullptr);
    ASSERT_GE(handle, 3);
    EXPECT_EQ(TestWaveOutQueued(), 1u);
    std::vector<BYTE> buffer;
    ASSERT_TRUE(Pull(&buffer));
    EXPECT_EQ(buffer, std::vector<BYTE>(8, 0));
    EXPECT_EQ(TestWaveOutQueued(), 1u);
    // The effect of 100 samples is the start of the next buffer, and ends in it
    // (its end is seen by the thread that played the buffer).
    ASSERT_TRUE(Pull(&buffer));
    ASSERT_EQ(buffer.size(), 992u);
    EXPECT_EQ(buffer[0], 0x20);
    EXPECT_EQ(buffer[1], 0x20);
    EXPECT_EQ(buffer[198], 0x20);
    EXPECT_EQ(buffer[200], 0);
    EXPECT_EQ(g_ends.load(), 1);
    EXPECT_FALSE(system->GetVoice(handle)->IsPlaying());
    ASSERT_TRUE(Pull(&buffer));
    EXPECT_EQ(buffer, std::vector<BYTE>(992, 0));

    CloseSound();
    EXPECT_FALSE(system->IsOpen());
    EXPECT_EQ(GetSoundVolume(), 0);
    EXPECT_EQ(GetMusicVolume(), 0);
}

TEST_F(SoundOutputTest, PlayingDuringAPauseDoesNotBlock)
{
    SoundConfig config = {22050, 8, 1, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    CSoundSystem* system = GetSoundSystem();
    EXPECT_EQ(system->GetBufferSize(), 1984u); // 2 bytes a frame
    std::vector<BYTE> buffer;
    for (int j = 0; j < 3; ++j)
        ASSERT_TRUE(Pull(&buffer));
    EXPECT_FALSE(IsSoundPaused());
    PauseSound();
    EXPECT_TRUE(IsSoundPaused());
    LoadedSample sample(std::vector<uint8_t>(2000, 0x40));
    LoadedModule music;
    // No effect starts while the output is paused (it would only wait to
    // sound with all the others at the resume); music does.
    EXPECT_EQ(system->PlaySample(&sample.data, nullptr, nullptr), -1);
    EXPECT_EQ(system->PlayModule(&music.data), 0);
    system->StopAllSamples();
    ResumeSound();
    EXPECT_FALSE(IsSoundPaused());
    system->Pause(); // the system's own pause counts too
    EXPECT_TRUE(IsSoundPaused());
    ResumeSound();
    EXPECT_FALSE(IsSoundPaused());
    ASSERT_TRUE(Pull(&buffer));
    EXPECT_EQ(buffer.size(), 1984u);

    // Closing ends a pause, and so does opening again.
    PauseSound();
    CloseSound(); // before the music's bytes go
    EXPECT_FALSE(IsSoundPaused());
    PauseSound();
    ASSERT_TRUE(OpenSound(config));
    EXPECT_FALSE(IsSoundPaused());
    EXPECT_FALSE(system->IsPaused());
}

// Timed waits move the virtual clock of the test controls; a paused mixing
// thread makes none, so a paused program's time stands still.
TEST_F(SoundOutputTest, APausedMixingThreadLeavesTheVirtualClockAlone)
{
    TestSetVirtualClock(true, 1000);
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    std::vector<BYTE> buffer;
    for (int j = 0; j < 3; ++j)
        ASSERT_TRUE(Pull(&buffer));
    PauseSound();
    // The thread sees the pause at the end of its current wait at the latest.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(GetTickCount() - before, 10u);
    ResumeSound();
    ASSERT_TRUE(Pull(&buffer));
    EXPECT_EQ(buffer.size(), 992u);
    PauseSound();
    CloseSound(); // the stop ends a paused thread too
    EXPECT_FALSE(GetSoundSystem()->IsOpen());
}

// A device that refuses the format leaves nothing open and costs no wait: the
// thread that never ran is ended at once.
TEST_F(SoundOutputTest, AnOpenThatNoDeviceAcceptsFailsWithoutWaiting)
{
    TestSetVirtualClock(true, 1000);
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config)); // holds the one device
    PauseSound(); // keeps its mixing thread off the clock
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CSoundSystem second;
    DWORD before = GetTickCount();
    EXPECT_FALSE(second.Open(11025, 16, 0, 3, 8));
    EXPECT_LE(GetTickCount() - before, 10u);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetVoice(0), nullptr);
    EXPECT_EQ(second.GetBufferSize(), 0u);
}

TEST_F(SoundOutputTest, GameThreadPlaysWhileTheMixingThreadMixes)
{
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    CSoundSystem* system = GetSoundSystem();
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<BYTE> buffer;
        while (!done)
            if (!TestWaveOutFinishNext(&buffer))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
    });

    LoadedSample shortEffect(std::vector<uint8_t>(2 * 300, 0x11));
    LoadedSample longEffect(std::vector<uint8_t>(2 * 5000, 0x22));
    LoadedModule music;
    g_ends = 0;
    for (int round = 0; round < 200; ++round)
    {
        system->PlaySample(&shortEffect.data, &RecordEnd, nullptr);
        int h = system->PlaySample(&longEffect.data, &RecordEnd, nullptr);
        if (round % 3 == 0)
            system->PlayModule(&music.data);
        if (CSoundVoice* voice = system->GetVoice(h))
        {
            (void)voice->IsPlaying();
            if (round % 2)
                voice->Stop();
        }
        if (round % 10 == 0)
        {
            PauseSound();
            system->PlaySample(&shortEffect.data, nullptr, nullptr);
            ResumeSound();
        }
        if (round % 7 == 0)
        {
            SetSoundVolume(round % 65);
            SetMusicVolume(64 - round % 65);
        }
        if (round % 25 == 0)
        {
            system->StopAllSamples();
            system->StopAllModules();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    system->StopAllSamples();
    system->StopAllModules();
    CloseSound();
    done = true;
    device.join();
    EXPECT_GT(g_ends.load(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(system->GetVoice(i), nullptr);
}

// Pulls buffers of silence until the sound output lets go of the device, at
// most limit of them; how many it took.
int PullUntilClosed(int limit)
{
    int pulls = 0;
    for (int i = 0; i < 4000 && pulls < limit && TestWaveOutDeviceKind() != ""; ++i)
    {
        if (TestWaveOutFinishNext(nullptr))
            ++pulls;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pulls;
}

bool WaitForDevice(bool open, int milliseconds)
{
    for (int i = 0; i < milliseconds && (TestWaveOutDeviceKind() != "") != open; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return (TestWaveOutDeviceKind() != "") == open;
}

// A quiet game wakes nobody: after three seconds in which nothing was heard
// the device is closed; the next sound opens it again and is heard whole,
// from its first sample on.
TEST_F(SoundOutputTest, SilenceClosesTheDeviceAndTheNextSoundIsHeardWhole)
{
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    CSoundSystem* system = GetSoundSystem();
    // 3 s are 66.7 buffers of 496 frames: the short buffer and 66 whole ones
    // come back, and the 67th is mixed but no longer written.
    int pulls = PullUntilClosed(200);
    ASSERT_TRUE(WaitForDevice(false, 2000)) << pulls << " buffers of silence";
    EXPECT_EQ(pulls, 67);

    std::vector<int> ramp;
    std::vector<uint8_t> body;
    for (int i = 0; i < 700; ++i)
    {
        ramp.push_back(3 * i + 1);
        WaveImage::Put16(body, 3 * i + 1);
    }
    LoadedSample sample(body);
    ASSERT_GE(system->PlaySample(&sample.data, nullptr, nullptr), 3);
    ASSERT_TRUE(WaitForDevice(true, 2000));
    std::vector<BYTE> buffer, heard;
    for (int j = 0; j < 3; ++j)
    {
        ASSERT_TRUE(Pull(&buffer));
        heard.insert(heard.end(), buffer.begin(), buffer.end());
    }
    ASSERT_EQ(heard.size(), 8u + 2 * 992u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(heard[2 * i] | heard[2 * i + 1], 0) << "the short silent buffer comes first";
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ((int16_t)(heard[8 + 2 * i] | (heard[9 + 2 * i] << 8)), ramp[i]) << "frame " << i;
    EXPECT_EQ(heard[8 + 2 * ramp.size()] | heard[9 + 2 * ramp.size()], 0);
}

// Effects too short to outlast their buffer are heard all the same: clicks a
// second apart keep the device open.
TEST_F(SoundOutputTest, ShortEffectsKeepTheDeviceOpen)
{
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    LoadedSample click(std::vector<uint8_t>(2 * 100, 0x30));
    std::vector<BYTE> buffer;
    for (int j = 0; j < 5 * 22; ++j) // 5 s
    {
        if (j % 22 == 0)
        {
            ASSERT_GE(GetSoundSystem()->PlaySample(&click.data, nullptr, nullptr), 3);
        }
        ASSERT_TRUE(Pull(&buffer)) << "the device closed after " << j << " buffers";
    }
}

// A pause that lasts (the game muted) closes the device too; the resume
// opens it again and the music goes on where it stood.
TEST_F(SoundOutputTest, ALastingPauseClosesTheDeviceAndTheResumeOpensIt)
{
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    LoadedModule music;
    ASSERT_EQ(GetSoundSystem()->PlayModule(&music.data), 0);
    std::vector<BYTE> buffer;
    ASSERT_TRUE(Pull(&buffer));
    PauseSound();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_NE(TestWaveOutDeviceKind(), "") << "a short pause keeps the device";
    EXPECT_TRUE(WaitForDevice(false, 2000));
    ResumeSound();
    ASSERT_TRUE(WaitForDevice(true, 2000));
    ASSERT_TRUE(Pull(&buffer));
    ASSERT_TRUE(Pull(&buffer));
    ASSERT_EQ(buffer.size(), 992u);
    EXPECT_NE(buffer, std::vector<BYTE>(992, 0)) << "the music plays on";
}

namespace
{
// Music whose every frame differs from its neighbours: a looping saw.
struct SawModule
{
    std::vector<uint8_t> bytes;
    CModuleData data;

    SawModule()
    {
        ModuleImage image;
        std::vector<int8_t> saw;
        for (int i = 0; i < 64; ++i)
            saw.push_back((int8_t)(2 * i - 64));
        image.SetSample(1, saw, 64, 0, 32);
        image.SetCell(0, 0, 0, 428, 1, 0, 0);
        bytes = image.Build();
        EXPECT_TRUE(data.LoadFromMemory(bytes.data(), (DWORD)bytes.size()));
        data.SetLoop(true);
    }
};

std::vector<int16_t> Frames(const std::vector<BYTE>& bytes)
{
    std::vector<int16_t> frames(bytes.size() / 2);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    return frames;
}

// Takes buffers until at least bytes have come.
bool Hear(std::vector<BYTE>* heard, size_t bytes)
{
    std::vector<BYTE> buffer;
    while (heard->size() < bytes)
    {
        if (!Pull(&buffer))
            return false;
        heard->insert(heard->end(), buffer.begin(), buffer.end());
    }
    return true;
}

class QuickClose
{
  public:
    explicit QuickClose(DWORD ms) { CSoundSystem::SetQuietCloseDelay(ms); }
    ~QuickClose() { CSoundSystem::SetQuietCloseDelay(3000); }
};
} // namespace

// A pause long enough for the device to close: the resume goes on from the
// very frame where the music stopped, as after a short pause, with neither
// a piece of stale sound nor a gap of what was queued when it closed.
TEST_F(SoundOutputTest, AfterTheDeviceClosedForAPauseTheMusicGoesOnWhereItStopped)
{
    QuickClose quick(50);
    SoundConfig config = {11025, 16, 0, 3, 8};
    SawModule music;
    std::vector<BYTE> start, heard;

    // Uninterrupted: the short silent buffer, then six buffers of music.
    ASSERT_TRUE(OpenSound(config));
    ASSERT_EQ(GetSoundSystem()->PlayModule(&music.data), 0);
    ASSERT_TRUE(Pull(&start));
    ASSERT_EQ(start.size(), 8u);
    std::vector<BYTE> reference;
    ASSERT_TRUE(Hear(&reference, 6 * 992));
    CloseSound();

    ASSERT_TRUE(OpenSound(config));
    ASSERT_EQ(GetSoundSystem()->PlayModule(&music.data), 0);
    ASSERT_TRUE(Pull(&start));
    ASSERT_TRUE(Hear(&heard, 2 * 992));
    PauseSound();
    ASSERT_TRUE(WaitForDevice(false, 5000));
    ResumeSound();
    ASSERT_TRUE(WaitForDevice(true, 5000));
    ASSERT_TRUE(Hear(&heard, reference.size()));
    heard.resize(reference.size());

    // The first 5 ms after the resume fade in; every other frame is the same.
    std::vector<int16_t> want = Frames(reference), got = Frames(heard);
    const size_t resumedAt = 2 * 496;
    for (size_t i = 0; i < want.size(); ++i)
    {
        if (i >= resumedAt && i < resumedAt + 55)
            ASSERT_LE(std::abs(got[i]), std::abs(want[i]) + 0) << "frame " << i;
        else
            ASSERT_EQ(got[i], want[i]) << "frame " << i;
    }
    EXPECT_NE(got[resumedAt + 30], 0) << "the music fades in from where it stood";
}

namespace
{
std::atomic<bool> g_openHeld{false};
std::atomic<bool> g_openEntered{false};

void HoldOpen()
{
    g_openEntered = true;
    while (g_openHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

// Opening the device again can take long on a desktop's sound server; the
// game thread's mute and unmute meanwhile go on at once.
TEST_F(SoundOutputTest, MutingWhileTheDeviceOpensDoesNotWaitForTheOpen)
{
    QuickClose quick(50);
    SoundConfig config = {11025, 16, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    PullUntilClosed(200);
    ASSERT_TRUE(WaitForDevice(false, 5000));

    g_openHeld = true;
    g_openEntered = false;
    TestWaveOutSetOpenHook(&HoldOpen);
    LoadedSample sample(std::vector<uint8_t>(2 * 2000, 0x20));
    ASSERT_GE(GetSoundSystem()->PlaySample(&sample.data, nullptr, nullptr), 3);
    for (int i = 0; i < 5000 && !g_openEntered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_openEntered.load());

    auto muted = std::async(std::launch::async, [] {
        PauseSound();
        ResumeSound();
        PauseSound();
    });
    bool returned = muted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    g_openHeld = false;
    muted.wait();
    TestWaveOutSetOpenHook(nullptr);
    EXPECT_TRUE(returned) << "the mute waited for the device to open";
    // Opened during the pause, the device stays paused.
    ASSERT_TRUE(WaitForDevice(true, 5000));
    EXPECT_FALSE(TestWaveOutFinishNext(nullptr));
    ResumeSound();
    std::vector<BYTE> buffer;
    EXPECT_TRUE(Pull(&buffer));
}

// A short effect can end on the mixing thread as soon as it has started: the
// handle its CSample keeps must never outlive it, or a later Stop stops
// whatever sound took the voice next.
TEST_F(SoundOutputTest, AnEffectThatEndsAtOnceLeavesNoHandleToAnotherVoice)
{
    CSoundSystem* system = GetSoundSystem();
    ASSERT_TRUE(system->OpenWithoutDevice(11025, 16, 0, 3, 8));
    std::string shortPath = ScratchPath("one-sample.wav");
    std::string longPath = ScratchPath("long-sample.wav");
    for (const auto& [path, samples] : {std::pair{shortPath, 1}, std::pair{longPath, 4000}})
    {
        std::vector<uint8_t> image =
            WaveImage().Format(1, 1, 11025, 16).Chunk("data", std::vector<uint8_t>(2 * (size_t)samples, 0x10)).Build();
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
    CSample blip, hum;
    ASSERT_TRUE(blip.LoadFromFile(Wide(shortPath).c_str()));
    ASSERT_TRUE(hum.LoadFromFile(Wide(longPath).c_str()));

    std::atomic<bool> done{false};
    std::thread mixer([&] {
        int16_t frame[2];
        while (!done)
            system->MixBuffer(frame, 2);
    });
    int wrong = 0;
    for (int round = 0; round < 100000 && wrong == 0; ++round)
    {
        blip.Play(false);
        hum.Play(true); // the lowest free voice: the blip's, once it has ended
        blip.Stop();
        if (!hum.IsPlaying())
            ++wrong;
        hum.Stop();
    }
    done = true;
    mixer.join();
    EXPECT_EQ(wrong, 0) << "stopping the ended blip stopped the hum";
    system->Close();
}

TEST(SoundOutputDevice, TheDesktopDeviceKeepsTheRefillCycleGoing)
{
    // SDL's dummy driver, or the silent device when it offers none: either
    // hands every buffer back at the real rate.
    SoundConfig config = {11025, 0, 0, 3, 8};
    ASSERT_TRUE(OpenSound(config));
    LoadedSample sample(std::vector<uint8_t>(2 * 2205, 0x30)); // 0.2 s
    g_ends = 0;
    ASSERT_GE(GetSoundSystem()->PlaySample(&sample.data, &RecordEnd, nullptr), 3);
    for (int i = 0; i < 300 && g_ends == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_ends.load(), 1);
    EXPECT_NE(g_endThread.load(), std::this_thread::get_id());
    CloseSound();
}
