// The sound system without a device: the pools and their limits, the voice
// scan, the mixing arithmetic, clipping, pans and the master volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"
#include "tests/sound/SoundFixtures.h"

namespace
{
// A mono 8-bit or 16-bit sample of the given values, held in a WAVE image.
struct TestSample
{
    // Declared before data and so destroyed after it: the bytes outlive the object loaded from
    // them.
    std::vector<uint8_t> image;
    CSampleData data;

    TestSample(const std::vector<int>& values, bool sixteen, uint32_t rate = 11025)
    {
        std::vector<uint8_t> body;
        for (int v : values)
        {
            // 16-bit values go in signed; 8-bit ones go in as the raw unsigned byte, where 128 is
            // silence, so callers write 128 + 2 for a value of 2.
            if (sixteen)
                WaveImage::Put16(body, v);
            else
                body.push_back((uint8_t)v);
        }
        image = WaveImage().Format(1, 1, rate, sixteen ? 16 : 8).Chunk("data", body).Build();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(data.LoadFromMemory(image.data(), (DWORD)image.size()));
    }
};

struct EndRecord
{
    int calls = 0;
};

void CountEnd(void* user)
{
    ++static_cast<EndRecord*>(user)->calls;
}

// For a system opened with 16 bits. MixBuffer counts bytes, hence the doubling. Each call moves
// the playing voices on, so the next one continues where it ended.
std::vector<int16_t> Mix16(CSoundSystem& system, int frames)
{
    std::vector<int16_t> out((size_t)frames * (system.IsStereo() ? 2 : 1));
    system.MixBuffer(out.data(), (DWORD)(out.size() * 2));
    return out;
}

std::vector<uint8_t> Mix8(CSoundSystem& system, int frames)
{
    std::vector<uint8_t> out((size_t)frames * (system.IsStereo() ? 2 : 1));
    system.MixBuffer(out.data(), (DWORD)out.size());
    return out;
}

// A module whose channel 0 plays a looping sample of constant value.
std::vector<uint8_t> ConstantModule(int8_t value)
{
    // 64 bytes are 32 words and the loop covers all of them, so the level holds for as long as the
    // note plays.
    ModuleImage image;
    image.SetSample(1, std::vector<int8_t>(64, value), 64, 0, 32);
    image.SetCell(0, 0, 0, 428, 1, 0, 0);
    return image.Build();
}
} // namespace

// Each case asks for a configuration and lists what the system makes of it. Players are held to 1
// to 3 and voices to 8 to 64; rates of 8000 and 48000 both become 22050.
TEST(SoundSystemOpen, LimitsRatesAndBufferSizes)
{
    struct Case
    {
        DWORD rate, bits, stereo, players, voices;
        DWORD usedRate;
        int usedPlayers, usedVoices;
        DWORD bufferSize;
    };
    // The buffer sizes agree with 45 ms of output rounded up to a multiple of 8 bytes: 22050 Hz in
    // 16-bit stereo is 88200 bytes a second, 3969 in 45 ms, so 3976.
    const Case cases[] = {
        {11025, 16, 0, 16, 32, 11025, 3, 32, 992},
        {11025, 8, 0, 0, 4, 11025, 1, 8, 496},
        {22050, 16, 1, 2, 100, 22050, 2, 64, 3976},
        {44100, 8, 1, 3, 8, 44100, 3, 8, 3976},
        {8000, 16, 0, 3, 32, 22050, 3, 32, 1984},
        {48000, 16, 0, 3, 32, 22050, 3, 32, 1984},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(c.rate, c.bits, c.stereo, c.players, c.voices));
        EXPECT_FALSE(system.OpenWithoutDevice(c.rate, c.bits, c.stereo, c.players, c.voices));
        EXPECT_EQ(system.GetRate(), c.usedRate);
        EXPECT_EQ(system.GetModulePlayerCount(), c.usedPlayers);
        EXPECT_EQ(system.GetSampleVoiceCount(), c.usedVoices);
        EXPECT_EQ(system.GetBufferSize(), c.bufferSize);
        EXPECT_EQ(system.GetBufferSize() % 8, 0u);
        EXPECT_EQ(system.Is16Bit(), c.bits == 16);
        EXPECT_EQ(system.IsStereo(), c.stereo != 0);
        EXPECT_EQ(system.GetSampleMasterVolume(), 64u);
        EXPECT_EQ(system.GetMusicMasterVolume(), 64u);
        // Handles: players first, then sample voices.
        EXPECT_NE(system.GetVoice(0), nullptr);
        EXPECT_NE(system.GetVoice(c.usedPlayers + c.usedVoices - 1), nullptr);
        EXPECT_EQ(system.GetVoice(c.usedPlayers + c.usedVoices), nullptr);
        EXPECT_EQ(system.GetVoice(-1), nullptr);
        EXPECT_TRUE(system.Close());
        EXPECT_EQ(system.GetVoice(0), nullptr);
    }
}

TEST(SoundSystemOpen, RateZeroRunsWithoutSound)
{
    SoundConfig config = {0, 0, 0, 16, 32};
    // Opening reports success although the system stays closed, so the calls below have to cope
    // with that: plays return -1 and no voice starts.
    EXPECT_TRUE(OpenSound(config));
    CSoundSystem* system = GetSoundSystem();
    EXPECT_FALSE(system->IsOpen());
    TestSample sample({200, 200}, false);
    EXPECT_EQ(system->PlaySample(&sample.data, nullptr, nullptr), -1);
    std::vector<uint8_t> module = ConstantModule(50);
    CModuleData data;
    ASSERT_TRUE(data.LoadFromMemory(module.data(), (DWORD)module.size()));
    EXPECT_EQ(system->PlayModule(&data), -1);
    system->StopAllSamples();
    // Without output the pause is only remembered.
    EXPECT_FALSE(IsSoundPaused());
    PauseSound();
    EXPECT_TRUE(IsSoundPaused());
    EXPECT_FALSE(system->IsPaused());
    ResumeSound();
    EXPECT_FALSE(IsSoundPaused());
    // Pauses nest; a resume with none open changes nothing.
    PauseSound();
    PauseSound();
    ResumeSound();
    EXPECT_TRUE(IsSoundPaused());
    ResumeSound();
    EXPECT_FALSE(IsSoundPaused());
    // If this extra resume took the count below zero, the next pause would only bring it back to
    // zero and would not show as a pause.
    ResumeSound();
    PauseSound();
    EXPECT_TRUE(IsSoundPaused());
    // Closing drops the pause that is still open, so it does not carry over into a later test.
    CloseSound();
    EXPECT_FALSE(IsSoundPaused());
}

TEST(SoundSystemVoices, InstanceLimitsChooseTheLowestOrHighestFreeVoice)
{
    CSoundSystem system;
    // With 3 players the 8 voices have handles 3 to 10.
    ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 3, 8));
    TestSample sample(std::vector<int>(100, 0), true);

    // Unlimited: the lowest free voice, one after the other.
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 3);
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 4);
    // Voice 4 is still busy, so getting 3 next shows that the scan starts from the bottom again
    // and does not go on from the last voice.
    system.GetVoice(3)->Stop();
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 3);
    system.StopAllSamples();

    // Limited: the highest free voice, and no more than the limit at once.
    sample.data.SetInstanceLimit(2);
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 10);
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 9);
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), -1);
    system.GetVoice(10)->Stop();
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 10);

    // Another sample is not counted against this one's limit.
    TestSample other(std::vector<int>(100, 0), true);
    other.data.SetInstanceLimit(1);
    // Voices 10 and 9 belong to the first sample, so 8 is the highest free one.
    EXPECT_EQ(system.PlaySample(&other.data, nullptr, nullptr), 8);
    EXPECT_EQ(system.PlaySample(&other.data, nullptr, nullptr), -1);
    system.StopAllSamples();

    // With every voice busy nothing more starts.
    sample.data.SetInstanceLimit(-1);
    // A limit of -1 means unlimited, so voices are again taken from the lowest up. The eight plays
    // fill 3 to 10.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 3 + i);
    EXPECT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), -1);
}

TEST(SoundSystemVoices, ModulePlayersRunOut)
{
    CSoundSystem system;
    ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 2, 8));
    std::vector<uint8_t> module = ConstantModule(10);
    CModuleData data;
    ASSERT_TRUE(data.LoadFromMemory(module.data(), (DWORD)module.size()));
    EXPECT_EQ(system.PlayModule(&data), 0);
    EXPECT_EQ(system.PlayModule(&data), 1);
    EXPECT_EQ(system.PlayModule(&data), -1);
    system.GetVoice(0)->Stop();
    EXPECT_EQ(system.PlayModule(&data), 0);
    CModuleData empty;
    // The players are freed first, so that the -1 below comes from the module that was never
    // loaded and not from a lack of players.
    system.StopAllModules();
    EXPECT_EQ(system.PlayModule(&empty), -1);
}

TEST(SoundSystemVoices, ANonLoopingSampleStopsOnTheFrameAfterItsLastSample)
{
    CSoundSystem system;
    ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 3, 8));
    TestSample sample({1000, 2000, 3000}, true);
    EndRecord end;
    int handle = system.PlaySample(&sample.data, &CountEnd, &end);
    ASSERT_EQ(handle, 3);
    // Takes exactly the three values. The voice finds its end only when a further frame is asked
    // of it, so it still plays and has not called back.
    std::vector<int16_t> out = Mix16(system, 3);
    // value = (s x 64) >> 6 at full volume and master
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 2000, 3000}));
    EXPECT_TRUE(system.GetVoice(handle)->IsPlaying());
    EXPECT_EQ(end.calls, 0);
    // The first of these two frames ends the voice: it gives silence, and the callback runs within
    // the mix.
    out = Mix16(system, 2);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0}));
    EXPECT_FALSE(system.GetVoice(handle)->IsPlaying());
    EXPECT_EQ(end.calls, 1);
    // Stopping a stopped voice, or all voices, does not call back again.
    system.GetVoice(handle)->Stop();
    system.StopAllSamples();
    EXPECT_EQ(end.calls, 1);
}

TEST(SoundSystemVoices, LoopingSamplesWrapAndStepByRateAndPitch)
{
    CSoundSystem system;
    ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 3, 8));
    TestSample sample({100, 200, 300}, true);
    sample.data.SetLoop(true);
    ASSERT_EQ(system.PlaySample(&sample.data, nullptr, nullptr), 3);
    EXPECT_EQ(Mix16(system, 7), (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
    system.StopAllSamples();
    // Without this the fade of the stopped loop would be added to the exact values compared below.
    Mix16(system, 55); // a stopped voice fades out over 5 ms

    // A sample at twice the output rate skips every other value; pitch 0
    // halves the frequency back; 8-bit data is centred on 128.
    TestSample fast({10, 20, 30, 40, 50, 60}, true, 22050);
    // The step is 22050 / 11025 = 2, so positions 0, 2 and 4 are heard and position 6 lies past
    // the end. That frees voice 3 for the next play.
    ASSERT_EQ(system.PlaySample(&fast.data, nullptr, nullptr), 3);
    EXPECT_EQ(Mix16(system, 4), (std::vector<int16_t>{10, 30, 50, 0}));
    fast.data.SetPitch(0);
    ASSERT_EQ(system.PlaySample(&fast.data, nullptr, nullptr), 3);
    EXPECT_EQ(Mix16(system, 3), (std::vector<int16_t>{10, 20, 30}));
    TestSample bytes({128 + 2, 128 - 3}, false);
    // The fast sample has played only three of its six values and still holds voice 3, so this one
    // gets voice 4 and the two add up: 40 + 512 = 552 and 50 - 768 = -718.
    ASSERT_EQ(system.PlaySample(&bytes.data, nullptr, nullptr), 4);
    EXPECT_EQ(Mix16(system, 2), (std::vector<int16_t>{40 + 2 * 256, 50 - 3 * 256}));
}

TEST(SoundSystemVoices, PitchScalesTheBaseFrequency)
{
    CSampleVoice voice;
    struct Case
    {
        DWORD pitch, frequency;
    };
    // From 128 up the frequency is base x pitch / 128: 255 gives 21963. Below 128 it is base x
    // 65536 / (131072 - 512 x pitch): 64 gives two thirds, 7350, and 0 gives half, 5512. The two
    // formulas meet at 128, where both leave the base unchanged.
    const Case cases[] = {{128, 11025}, {255, (11025 * 255 * 512) >> 16}, {192, 11025 * 3 / 2},
                          {0, 11025 / 2},    {64, 11025 * 65536 / (131072 - 512 * 64)}};
    for (const Case& c : cases)
    {
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 3, 8));
        TestSample sample({1}, true, 11025);
        sample.data.SetPitch(c.pitch);
        int handle = system.PlaySample(&sample.data, nullptr, nullptr);
        EXPECT_EQ(system.GetVoice(handle)->GetFrequency(), c.frequency) << c.pitch;
    }
}

TEST(SoundSystemMixing, ClipsAtBothEndsIn16And8Bits)
{
    struct Case
    {
        DWORD bits;
        int value; // sample value (16-bit) of two voices at full volume
        int expected;
    };
    // Two voices of 32767 add up to 65534, which has to stop at the end of the range and not wrap
    // round. For 8 bits the sum is divided by 256 and centred on 128: 24000 / 256, cut to 93,
    // gives 221.
    const Case cases[] = {
        {16, 32767, 32767}, {16, -32768, -32768}, {16, 12000, 24000},
        {8, 32767, 255},    {8, -32768, 0},       {8, 12000, 128 + 93},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(11025, c.bits, 0, 3, 8));
        TestSample sample({c.value, c.value}, true);
        system.PlaySample(&sample.data, nullptr, nullptr);
        system.PlaySample(&sample.data, nullptr, nullptr);
        int mixed = c.bits == 16 ? Mix16(system, 1)[0] : Mix8(system, 1)[0];
        EXPECT_EQ(mixed, c.expected);
    }
}

TEST(SoundSystemMixing, MusicAndEffectsMeetInTheOutput)
{
    for (DWORD bits : {16u, 8u})
    {
        SCOPED_TRACE(bits);
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(11025, bits, 0, 3, 8));
        std::vector<uint8_t> module = ConstantModule(100);
        CModuleData music;
        ASSERT_TRUE(music.LoadFromMemory(module.data(), (DWORD)module.size()));
        TestSample effect(std::vector<int>(50, 8000), true);
        ASSERT_EQ(system.PlayModule(&music), 0);
        ASSERT_EQ(system.PlaySample(&effect.data, nullptr, nullptr), 3);
        // music a = 100 x 64, effect c = 8000 x 64
        int both = bits == 16 ? 2 * 6400 + 8000 : 128 + ((6400 + (512000 >> 7)) >> 7);
        // In 16 bits the music counts 12800, and 20800 with the effect. In 8 bits the music alone
        // gives 128 + 50 = 178; with the effect, 512000 >> 7 = 4000 joins the 6400, and 10400 >> 7
        // = 81 gives 209.
        int musicOnly = bits == 16 ? 2 * 6400 : 128 + (6400 >> 7);
        int mixed = bits == 16 ? Mix16(system, 2)[1] : Mix8(system, 2)[1];
        EXPECT_EQ(mixed, both);

        // The effect master at 0 silences the effect at once; the music plays on.
        system.SetSampleMasterVolume(0);
        mixed = bits == 16 ? Mix16(system, 1)[0] : Mix8(system, 1)[0];
        EXPECT_EQ(mixed, musicOnly);
        EXPECT_TRUE(system.GetVoice(3)->IsPlaying());
        // Half the music master halves the music.
        system.SetMusicMasterVolume(32);
        mixed = bits == 16 ? Mix16(system, 1)[0] : Mix8(system, 1)[0];
        EXPECT_EQ(mixed, bits == 16 ? 2 * 3200 : 128 + (3200 >> 7));
        system.SetMusicMasterVolume(200);
        EXPECT_EQ(system.GetMusicMasterVolume(), 64u);
    }
}

// The pan shares out a fixed total: right gets r and left t - r. Pan 64 gives r = 32, so left is
// 96 x 1000 >> 6 = 1500 and right 500. At pan 0 all goes left at 2000, double the centred level.
TEST(SoundSystemMixing, StereoPans)
{
    struct Case
    {
        DWORD pan;
        int left, right;
    };
    // one 16-bit value 1000 at volume 64: t = 128, r = pan x 128 >> 8
    const Case cases[] = {
        {128, 1000, 1000},
        {0, (128 * 1000) >> 6, 0},
        {255, ((128 - 127) * 1000) >> 6, (127 * 1000) >> 6},
        {64, ((128 - 32) * 1000) >> 6, (32 * 1000) >> 6},
        // Beyond the right end the pan stays at the right end: the left side
        // neither turns over nor overflows.
        {300, ((128 - 127) * 1000) >> 6, (127 * 1000) >> 6},
        {0x01000000, ((128 - 127) * 1000) >> 6, (127 * 1000) >> 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pan);
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 1, 3, 8));
        TestSample sample({1000, 1000}, true);
        sample.data.SetPan(c.pan);
        system.PlaySample(&sample.data, nullptr, nullptr);
        std::vector<int16_t> out = Mix16(system, 1);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
    }

    // Music in stereo: channel 0 pans 64 at full separation.
    CSoundSystem system;
    ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 1, 3, 8));
    std::vector<uint8_t> module = ConstantModule(100);
    CModuleData music;
    ASSERT_TRUE(music.LoadFromMemory(module.data(), (DWORD)module.size()));
    ASSERT_EQ(system.PlayModule(&music), 0);
    std::vector<int16_t> out = Mix16(system, 2);
    // h is 16, so the left side is 2 x 48 x 2 x 100 = 19200 and the right 2 x 16 x 2 x 100 = 6400.
    // Indexes 2 and 3 are the two sides of the second frame.
    int h = (64 * 64) >> 8;
    EXPECT_EQ(out[2], 2 * (64 - h) * 2 * 100);
    EXPECT_EQ(out[3], 2 * h * 2 * 100);
}

// A voice stopped while it sounds fades out over 5 ms (55 frames at 11025
// Hz) from where it stood, also when a new sound takes its voice at once:
// no step between two frames is larger than one fifty-fifth of its level.
TEST(SoundSystemVoices, AStoppedVoiceFadesOutInsteadOfCuttingTheWave)
{
    struct Case
    {
        const char* name;
        bool music;
        bool stereo;
        bool takenOver;
    };
    const Case cases[] = {
        {"effect", false, false, false},
        {"effect, voice taken over", false, false, true},
        {"effect in stereo", false, true, false},
        {"music", true, false, false},
        {"music, player taken over", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSoundSystem system;
        // With a single player a new module has to take the one just stopped; a new sample gets
        // the lowest free voice, which is also the one just stopped.
        ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, c.stereo ? 1 : 0, 1, 8));
        // A constant level, so that a change between frames after the stop comes from the fade
        // alone.
        TestSample hum(std::vector<int>(64, 20000), true);
        hum.data.SetLoop(true);
        TestSample quiet(std::vector<int>(4000, 0), true);
        std::vector<uint8_t> loud = ConstantModule(100), still = ConstantModule(0);
        CModuleData music, silence;
        ASSERT_TRUE(music.LoadFromMemory(loud.data(), (DWORD)loud.size()));
        ASSERT_TRUE(silence.LoadFromMemory(still.data(), (DWORD)still.size()));
        int handle = c.music ? system.PlayModule(&music) : system.PlaySample(&hum.data, nullptr, nullptr);
        ASSERT_GE(handle, 0);
        const int channels = c.stereo ? 2 : 1;
        std::vector<int16_t> before = Mix16(system, 100);
        const int level = before.back();
        ASSERT_GT(level, 10000);
        for (int16_t value : before)
            ASSERT_EQ(value, before[0]) << "a sound that goes on is mixed as it always was";

        if (c.music)
            system.StopAllModules();
        else
            system.GetVoice(handle)->Stop();
        if (c.takenOver)
        {
            // The same handle proves that the voice was reused, so the old sound's fade has to
            // outlast the start of the new one.
            EXPECT_EQ(c.music ? system.PlayModule(&silence) : system.PlaySample(&quiet.data, nullptr, nullptr),
                      handle);
        }
        std::vector<int16_t> after = Mix16(system, 100);
        int previous = level, largest = 0;
        for (size_t i = 0; i < after.size(); i += channels)
        {
            largest = std::max(largest, std::abs(after[i] - previous));
            previous = after[i];
        }
        // For the effect 20000 / 55 = 363, and 2 more allow for rounding: no step over 365, where
        // a cut would be 20000.
        EXPECT_LE(largest, level / 55 + 2) << "the largest step after the stop";
        EXPECT_GT(after[0], level - level / 55 - 1) << "the fade starts where the voice stood";
        for (size_t i = 55 * channels; i < after.size(); ++i)
            ASSERT_EQ(after[i], 0) << "frame " << i / channels << ": the fade is over after 5 ms";
        if (c.stereo)
        {
            EXPECT_EQ(after[1], after[0]);
        }
    }
}
