// The module player: its tables, reading rows, timing, jumps, loops, effects
// and the bounds of malformed modules. Mixed without a device at 11025 Hz,
// 16-bit mono, one frame at a time where the timing matters.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "sound/Module.h"
#include "sound/ModulePlayer.h"
#include "sound/SoundSystem.h"
#include "tests/sound/SoundFixtures.h"

namespace
{
// A flat waveform makes the output independent of the playing position. With the whole sample
// looped, a settled frame on channel 0 is 2 x 100 x volume, so 12800 at volume 64, and the tests
// can read the volume straight from the mix.
const std::vector<int8_t> kConstant100(64, 100);

// Runs one song at a time through a real sound system that has no device and no mixing thread.
// Start builds and loads a ModuleImage and plays it, then time passes only as MixOne, Mix or
// RowStarts ask for frames. The tests can therefore stop at an exact frame and look at the channel
// state of the player. They count on each Start getting player 0, so they stop the modules before
// starting the next one.
class ModulePlayerTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 3, 8)); }
    // Closes the system before the members go, so no player is left with a song whose CModuleData
    // and bytes are being destroyed.
    void TearDown() override { system.Close(); }

    // Loads the image and starts it; the player index, or -1.
    int Start(const ModuleImage& image, bool loop = false)
    {
        // The image is kept in a member because LoadFromMemory does not take ownership of the
        // bytes. They have to live as long as the song can be mixed, and a song from an earlier
        // Start must not be mixed once this line has replaced them.
        bytes = image.Build();
        if (!data.LoadFromMemory(bytes.data(), (DWORD)bytes.size()))
            return -1;
        data.SetLoop(loop);
        return system.PlayModule(&data);
    }

    CModulePlayer& Player(int index = 0) { return *system.GetModulePlayer(index); }

    int16_t MixOne()
    {
        int16_t value = 0;
        // The size is in bytes: one 16-bit mono frame is 2 bytes, hence also the factor 2 in Mix.
        system.MixBuffer(&value, 2);
        return value;
    }

    std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> out((size_t)frames);
        system.MixBuffer(out.data(), (DWORD)frames * 2);
        return out;
    }

    struct RowStart
    {
        int frame;
        int order;
        int row;
    };

    // Every row start of player 0 within the frames, in order; stops early
    // when the player stops.
    std::vector<RowStart> RowStarts(int frames)
    {
        std::vector<RowStart> starts;
        // Taken before the first frame is mixed. Straight after Start the count is 0 and row 0 is
        // read by the first mixed frame, so the list begins with frame 0.
        DWORD seen = Player().GetRowsRead();
        for (int f = 0; f < frames && Player().IsPlaying(); ++f)
        {
            MixOne();
            // One comparison per frame is enough because a row lasts far longer than a frame, at
            // least 222 frames even at speed 1. Larger mixing steps would lose the exact start
            // frame.
            if (Player().GetRowsRead() != seen)
            {
                seen = Player().GetRowsRead();
                starts.push_back({f, Player().GetLastOrder(), Player().GetLastRow()});
            }
        }
        return starts;
    }

    CSoundSystem system;
    CModuleData data;
    std::vector<uint8_t> bytes;
};

// Three orders playing patterns 0, 1, 2 at speed 1 (222 frames a row).
ModuleImage ThreeOrders()
{
    ModuleImage image;
    image.SetPatterns(3);
    image.songLength = 3;
    image.orders = {0, 1, 2};
    // The speed command sits on channel 3 so that the tests can put their own commands in channels
    // 0 and 1 of the same row. Speed 1 makes a row 1 x 221 + 1 = 222 frames and keeps the songs
    // short to mix.
    image.SetCell(0, 0, 3, 0, 0, 0xF, 1);
    return image;
}
} // namespace

TEST(ModuleTables, PeriodRowsFollowTheFinetuneRule)
{
    // Notes 12 to 47 without finetune, three octaves. Period 428, which most tests play, is the
    // thirteenth entry and so note 24.
    const int classic[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                             428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                             214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(GetModulePeriod(0, 12 + i), classic[i]) << "note " << 12 + i;
    EXPECT_EQ(GetModulePeriod(0, 0), 1712);
    EXPECT_EQ(GetModulePeriod(0, 83), 13);
    // The finetune is a signed nibble: rows 1 to 7 are +1 to +7 and rows 8 to 15 are -8 to -1.
    // That is why the values jump from 1627 in row 7 up to 1813 in row 8 and then fall again
    // towards the 1712 of row 0.
    const int firsts[15] = {1699, 1687, 1675, 1663, 1651, 1639, 1627, 1813,
                            1800, 1787, 1774, 1762, 1749, 1736, 1724};
    for (int row = 1; row < 16; ++row)
    {
        EXPECT_EQ(GetModulePeriod(row, 0), firsts[row - 1]) << "row " << row;
        // Equal neighbours are allowed: near period 13 a semitone is less than one whole period,
        // so rounding may give two notes the same value.
        for (int note = 1; note < 84; ++note)
            EXPECT_LE(GetModulePeriod(row, note), GetModulePeriod(row, note - 1));
        // Positive finetunes raise the pitch (shorter periods), negative ones lower it.
        if (row < 8)
            EXPECT_LE(GetModulePeriod(row, 24), 428);
        else
            EXPECT_GE(GetModulePeriod(row, 24), 428);
    }
}

TEST(ModuleTables, NoteIndexStepsAndVibrato)
{
    // Periods outside the table go to its nearest end: anything below 13 is the highest note, 83,
    // and anything above 1712 the lowest, 0. Periods in between go to the nearest note, so 430 is
    // still note 24.
    EXPECT_EQ(GetModuleNoteIndex(0), 83);
    EXPECT_EQ(GetModuleNoteIndex(13), 83);
    EXPECT_EQ(GetModuleNoteIndex(428), 24);
    EXPECT_EQ(GetModuleNoteIndex(430), 24);
    EXPECT_EQ(GetModuleNoteIndex(1664), 0); // halfway between 1712 and 1616: the lower note
    EXPECT_EQ(GetModuleNoteIndex(1663), 1);
    EXPECT_EQ(GetModuleNoteIndex(1713), 0);

    const DWORD* steps = GetModuleStepTable(11025);
    ASSERT_NE(steps, nullptr);
    // Steps are 16.16 fixed point, in sample bytes per output frame: 49714 / 65536 is about
    // 0.7586, which at 11025 Hz plays period 428 at about 8363 bytes a second.
    EXPECT_EQ(steps[428], 49714u);
    EXPECT_EQ(steps[0], 0u);
    // The table has entries for 0 and for 1713, just outside the playable periods, and both are 0.
    // Slides can stop on these two values, and the player then keeps its last step, as the
    // malformed cells below check.
    EXPECT_EQ(steps[1713], 0u);
    ASSERT_NE(GetModuleStepTable(22050), nullptr);
    ASSERT_NE(GetModuleStepTable(44100), nullptr);
    // Doubling the output rate halves the step. The tolerance of 1 allows for each table being
    // rounded on its own.
    EXPECT_NEAR((double)GetModuleStepTable(22050)[428], 49714 / 2.0, 1.0);
    EXPECT_NEAR((double)GetModuleStepTable(44100)[428], 49714 / 4.0, 1.0);
    EXPECT_EQ(GetModuleStepTable(8000), nullptr);

    EXPECT_EQ(GetModuleVibrato(0), 0);
    EXPECT_EQ(GetModuleVibrato(16), 255);
    // The table is half a wave, rising from 0 to 255 at index 16 and falling as a mirror image. It
    // has no negative values here, so the downward half of the swing has to come from the player.
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(GetModuleVibrato(i), GetModuleVibrato(32 - i));
}

TEST_F(ModulePlayerTest, DecodesACellAndReadsRowZeroOnTheFirstFrame)
{
    ModuleImage image;
    image.SetSample(19, kConstant100, 50);
    // The sample number is split over two bytes: the high nibbles of 0x11 and 0x3C give 0x13 = 19.
    // The low nibble of 0x11 and the whole of 0xAC give the period 0x1AC = 428; 0xC is the effect
    // and 0x20 its parameter. The raw bytes are copied in so that the decoding is tested without
    // SetCell.
    const uint8_t cell[4] = {0x11, 0xAC, 0x3C, 0x20};
    std::memcpy(&image.patterns[0], cell, 4);
    ASSERT_EQ(Start(image), 0);
    EXPECT_EQ(Player().GetRowsRead(), 0u);

    MixOne();
    EXPECT_EQ(Player().GetRowsRead(), 1u);
    EXPECT_EQ(Player().GetLastOrder(), 0);
    EXPECT_EQ(Player().GetLastRow(), 0);
    const CModulePlayer::Channel& channel = Player().GetChannel(0);
    EXPECT_EQ(channel.sample, 19);
    EXPECT_EQ(channel.period, 428);
    EXPECT_EQ(channel.effect, 12);
    EXPECT_EQ(channel.param, 0x20);
    EXPECT_EQ(channel.volume, 0x20); // C20 overrides the sample's 50
    EXPECT_EQ(channel.step, 49714u);
}

TEST_F(ModulePlayerTest, RowLengthFollowsSpeedAndTickRate)
{
    // Row 0: F21 (13 Hz); row 1: F7D (back to 50 Hz); row 2: F20 (speed 32); row 3: plain.
    ModuleImage image;
    // The F command already applies to the row that carries it. Parameters up to 0x20 set the
    // speed and larger ones the tick rate: 0x21 = 33 gives 33 x 2 / 5 = 13 Hz, 0x7D = 125 gives 50
    // Hz.
    image.SetCell(0, 0, 0, 0, 0, 0xF, 0x21);
    image.SetCell(0, 1, 0, 0, 0, 0xF, 0x7D);
    image.SetCell(0, 2, 0, 0, 0, 0xF, 0x20);
    image.SetCell(0, 3, 0, 0, 0, 0xF, 0x06);
    ASSERT_EQ(Start(image), 0);
    // The four row lengths added up, plus 2 frames so that the start of the fifth row is seen.
    std::vector<RowStart> starts = RowStarts(5095 + 1327 + 7073 + 1327 + 2);
    ASSERT_GE(starts.size(), 5u);
    EXPECT_EQ(starts[0].frame, 0);
    // frames of a row = speed x (frames per tick + 1) + 1
    EXPECT_EQ(starts[1].frame - starts[0].frame, 6 * (848 + 1) + 1); // 13 Hz
    EXPECT_EQ(starts[2].frame - starts[1].frame, 1327);              // 50 Hz, speed 6
    EXPECT_EQ(starts[3].frame - starts[2].frame, 32 * (220 + 1) + 1);
    EXPECT_EQ(starts[4].frame - starts[3].frame, 1327);
    EXPECT_EQ(Player().GetTickRate(), 50);
    EXPECT_EQ(Player().GetSpeed(), 6);
}

TEST_F(ModulePlayerTest, JumpsBreaksAndTheEndOfTheSong)
{
    struct Case
    {
        const char* name;
        bool loop;
        int restart;
        int order, row, effect, param; // the jump cell (effect < 0: none)
        // The row start after the jump's row, or {-1, -1} when the song ends there.
        int nextOrder, nextRow;
    };
    // The order of a B command is its whole parameter, while the row of a D command is two decimal
    // digits: 0x12 is row 12, and 0x99 is row 99, which is out of range and becomes 0. Without
    // looping, a jump back counts as the end of the song. With looping, a song that runs past its
    // end goes on at the restart order if that is below the song length of 3, otherwise at order
    // 0.
    const Case cases[] = {
        {"jump back without loop ends", false, 127, 1, 0, 0xB, 0x00, -1, -1},
        {"jump back with loop goes on", true, 127, 1, 0, 0xB, 0x00, 0, 0},
        {"jump forward", false, 127, 0, 5, 0xB, 0x02, 2, 0},
        {"jump past the song without loop ends", false, 127, 0, 5, 0xB, 0x07, -1, -1},
        {"jump past the song with loop restarts", true, 1, 0, 5, 0xB, 0x07, 1, 0},
        {"break to row 12", false, 127, 0, 7, 0xD, 0x12, 1, 12},
        {"break row above 63 starts at row 0", false, 127, 0, 7, 0xD, 0x99, 1, 0},
        {"break on the last order without loop ends", false, 127, 2, 3, 0xD, 0x00, -1, -1},
        {"break on the last order with loop", true, 1, 2, 3, 0xD, 0x12, 1, 12},
        {"end without loop", false, 127, 2, 63, -1, 0, -1, -1},
        {"end with loop, restart 127", true, 127, 2, 63, -1, 0, 0, 0},
        {"end with loop, restart = song length", true, 3, 2, 63, -1, 0, 0, 0},
        {"end with loop, restart above", true, 200, 2, 63, -1, 0, 0, 0},
        {"end with loop, restart 1", true, 1, 2, 63, -1, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleImage image = ThreeOrders();
        image.restart = c.restart;
        if (c.effect >= 0)
            image.SetCell(c.order, c.row, 0, 0, 0, c.effect, c.param);
        ASSERT_EQ(Start(image, c.loop), 0);
        // The whole song at 222 frames a row, plus 500 frames so that the row after the last one
        // is seen when the song wraps.
        std::vector<RowStart> starts = RowStarts(3 * 64 * 222 + 500);
        // Looks for the first time the jump's row is played; a looping song may come to it again.
        size_t at = 0;
        while (at < starts.size() && !(starts[at].order == c.order && starts[at].row == c.row))
            ++at;
        ASSERT_LT(at, starts.size());
        if (c.nextOrder < 0)
        {
            EXPECT_EQ(at + 1, starts.size());
            // Needed besides the count of rows: the list would also end here if the frames had
            // simply run out.
            EXPECT_FALSE(Player().IsPlaying());
        }
        else
        {
            ASSERT_LT(at + 1, starts.size());
            EXPECT_EQ(starts[at + 1].order, c.nextOrder);
            EXPECT_EQ(starts[at + 1].row, c.nextRow);
            if (c.loop)
            {
                EXPECT_TRUE(Player().IsPlaying()); // a looping song never ends
            }
        }
        system.StopAllModules();
    }
}

TEST_F(ModulePlayerTest, PatternLoopPlaysItsBodyOneTimeMoreThanAsked)
{
    ModuleImage image = ThreeOrders();
    // E60 marks row 2 as the loop start, and E62 on row 4 goes back to it twice, so rows 2 to 4
    // are heard three times.
    image.SetCell(0, 2, 1, 0, 0, 0xE, 0x60);
    image.SetCell(0, 4, 1, 0, 0, 0xE, 0x62);
    ASSERT_EQ(Start(image), 0);
    std::vector<RowStart> starts = RowStarts(13 * 222);
    std::vector<int> rows;
    for (const RowStart& s : starts)
        rows.push_back(s.row);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6}));
}

TEST_F(ModulePlayerTest, VolumeCommandsCutsAndSlides)
{
    // C50 plays louder than 64 until the slide of the next row limits it.
    ModuleImage image;
    // The loop is given in words: 32 words are all 64 bytes of the sample, so the note sounds on
    // without end.
    image.SetSample(1, kConstant100, 64, 0, 32);
    image.SetCell(0, 0, 0, 428, 1, 0xC, 0x50);
    image.SetCell(0, 1, 0, 0, 0, 0xA, 0x10);
    ASSERT_EQ(Start(image), 0);
    std::vector<int16_t> out = Mix(1327 + 300);
    EXPECT_EQ(out[10], 2 * 100 * 80);
    EXPECT_EQ(out[1326], 2 * 100 * 80);
    // Frame 250 of the second row lies after its tick 1 at frame 221. The slide adds 1 to 80 there
    // and the result is limited to 64.
    EXPECT_EQ(out[1327 + 250], 2 * 100 * 64);
    system.StopAllModules();
    // 5 ms are 55 frames at 11025 Hz. Without this, the tail of the stopped song would be mixed
    // into the next one and spoil the exact values expected at its frame 10.
    Mix(55); // a stopped player fades out over 5 ms

    // ECy cuts at tick y, EC0 at the first tick; the row's first frames still sound.
    image.SetCell(0, 1, 0, 0, 0, 0, 0);
    for (int y : {0, 1, 3})
    {
        SCOPED_TRACE(y);
        image.SetCell(0, 0, 0, 428, 1, 0xE, 0xC0 | y);
        ASSERT_EQ(Start(image), 0);
        out = Mix(1000);
        int cutAt = (y == 0 ? 1 : y) * 221; // tick t begins t x 221 frames into the row
        EXPECT_EQ(out[10], 2 * 100 * 64);
        EXPECT_EQ(out[cutAt - 1], 2 * 100 * 64);
        EXPECT_EQ(out[cutAt], 0);
        system.StopAllModules();
        Mix(55);
    }

    // EA/EB move the volume by y within 0..64; A0y slides down each tick.
    image.SetCell(0, 0, 0, 428, 1, 0xE, 0xB8);
    ASSERT_EQ(Start(image), 0);
    // The fine slide acts as soon as the row is read, so two frames are enough: 64 - 8 = 56.
    Mix(2);
    EXPECT_EQ(Player().GetChannel(0).volume, 56);
    system.StopAllModules();
    Mix(55);
    image.SetCell(0, 0, 0, 428, 1, 0xA, 0x04);
    ASSERT_EQ(Start(image), 0);
    Mix(1326);
    // The slide acts on ticks 1 to 5 and not on the tick that reads the row, which makes five
    // steps at speed 6: 64 - 20 = 44.
    EXPECT_EQ(Player().GetChannel(0).volume, 64 - 5 * 4);
}

TEST_F(ModulePlayerTest, NoteDelayChangesThePeriodAtTickYPlusOne)
{
    for (int y : {2, 5})
    {
        SCOPED_TRACE(y);
        ModuleImage image;
        image.SetSample(1, kConstant100, 64, 0, 32);
        image.SetCell(0, 0, 0, 428, 1, 0, 0);
        image.SetCell(0, 1, 0, 214, 0, 0xE, 0xD0 | y);
        ASSERT_EQ(Start(image), 0);
        Mix(1327); // row 0
        std::vector<int> periods;
        // Frame by frame, so that the index in periods is the frame within row 1. For y = 2 the
        // old period is checked at index 441 and the new one at 664, just after tick 3 begins at
        // 663.
        for (int f = 0; f < 1327; ++f)
        {
            MixOne();
            periods.push_back(Player().GetChannel(0).period);
        }
        // Tick t of the row starts t x 221 frames after the row's first frame.
        EXPECT_EQ(periods[y * 221 - 1], 428);
        if (y + 1 < 6)
            EXPECT_EQ(periods[(y + 1) * 221 + 1], 214);
        else
            EXPECT_EQ(periods.back(), 428); // speed 6: tick 6 never comes
        system.StopAllModules();
    }
}

TEST_F(ModulePlayerTest, SampleLoopsWrapByTheirLoopLength)
{
    std::vector<int8_t> data = {10, 20, 30, 40, 50, 60, 70, 80};
    struct Case
    {
        // Both are in words of 2 bytes: {2, 2} loops bytes 4 to 7, the values 50 to 80.
        int loopStartWords, loopLengthWords;
        std::set<int> tail; // values heard long after the first pass
    };
    const Case cases[] = {
        {2, 2, {50, 60, 70, 80}},
        {0, 1, {0}}, // one word: no loop, silent after the end
        {0, 0, {0}},
    };
    for (const Case& c : cases)
    {
        ModuleImage image;
        image.SetSample(1, data, 64, c.loopStartWords, c.loopLengthWords);
        image.SetCell(0, 0, 0, 428, 1, 0, 0);
        ASSERT_EQ(Start(image), 0);
        std::vector<int16_t> out = Mix(400);
        std::set<int> heard;
        // Frame 100 is past the first pass, since 8 bytes at 0.76 bytes a frame last about 11
        // frames, and past the 55 frames in which the song of the previous case fades out. At
        // volume 64 a sample value is mixed as 2 x 64 = 128 times itself, so the division gives it
        // back.
        for (int f = 100; f < 400; ++f)
            heard.insert(out[f] / 128);
        EXPECT_EQ(heard, c.tail) << c.loopStartWords << "/" << c.loopLengthWords;
        system.StopAllModules();
    }
}

TEST_F(ModulePlayerTest, PatternCountComesFromTheOrdersThatArePlayed)
{
    // Order 1 names pattern 5, but the song is one order long: the sample
    // data follows pattern 0.
    ModuleImage image;
    image.orders = {0, 5};
    image.SetSample(1, kConstant100, 64, 0, 32);
    image.SetCell(0, 0, 0, 428, 1, 0, 0);
    ASSERT_EQ(Start(image), 0);
    // If pattern 5 were counted, the sample data would be looked for five patterns further on and
    // this level would not be heard.
    EXPECT_EQ(Mix(20)[10], 2 * 100 * 64);

    // Counted from the orders played, a module that lacks a named pattern is refused.
    image.songLength = 2;
    EXPECT_EQ(Start(image), -1);
}

TEST_F(ModulePlayerTest, EffectsOfPitch)
{
    const DWORD* steps = GetModuleStepTable(11025);
    ModuleImage image;
    image.SetSample(1, kConstant100, 64, 0, 32);

    // Arpeggio 047 at 428 (note 24): base, +4, +7, base ...
    image.SetCell(0, 0, 0, 428, 1, 0, 0x47);
    ASSERT_EQ(Start(image), 0);
    std::vector<DWORD> seen;
    for (int tick = 0; tick < 4; ++tick)
    {
        // Two frames land just inside tick 0, and each further 221 frames land at the same place
        // in the next tick.
        Mix(tick == 0 ? 2 : 221);
        seen.push_back(Player().GetChannel(0).step);
    }
    // The two digits are semitones above note 24, so notes 28 and 31; tick 3 begins the cycle
    // again.
    EXPECT_EQ(seen, (std::vector<DWORD>{steps[428], steps[GetModulePeriod(0, 28)], steps[GetModulePeriod(0, 31)],
                                        steps[428]}));
    system.StopAllModules();

    // Tone portamento 3 towards 214 by 100 a tick: never past the target.
    image.SetCell(0, 1, 0, 214, 0, 3, 100);
    // Parameter 0 carries on with the earlier speed and target.
    image.SetCell(0, 2, 0, 0, 0, 3, 0);
    ASSERT_EQ(Start(image), 0);
    Mix(1327 + 2 * 221 + 5);
    // Ticks 1 and 2 have passed, and the note in the cell was taken as a target only, or the
    // period would be 214 already. Tick 3 would reach 128 and is held at 214.
    EXPECT_EQ(Player().GetChannel(0).period, 428 - 200);
    Mix(1327);
    EXPECT_EQ(Player().GetChannel(0).period, 214);
    EXPECT_EQ(Player().GetChannel(0).step, steps[214]);
    system.StopAllModules();

    // Slides move the period by xx a tick; the step follows.
    image.SetCell(0, 1, 0, 0, 0, 1, 10);
    image.SetCell(0, 2, 0, 0, 0, 2, 30);
    ASSERT_EQ(Start(image), 0);
    Mix(2 * 1327 - 1);
    EXPECT_EQ(Player().GetChannel(0).period, 428 - 5 * 10);
    Mix(1327);
    EXPECT_EQ(Player().GetChannel(0).period, 428 - 50 + 5 * 30);
    EXPECT_EQ(Player().GetChannel(0).step, steps[528]);
    system.StopAllModules();

    // Vibrato 4 with speed 15, depth 15: the step swings both ways around the note.
    image.SetCell(0, 1, 0, 0, 0, 4, 0xFF);
    ASSERT_EQ(Start(image), 0);
    Mix(1327);
    std::set<DWORD> swing;
    // Six ticks of 221 frames stay within row 1, whose length is 1327, so the slide still standing
    // in row 2 is not played.
    for (int tick = 0; tick < 6; ++tick)
    {
        Mix(221);
        swing.insert(Player().GetChannel(0).step);
    }
    EXPECT_GT(*swing.rbegin(), steps[428]);
    EXPECT_LT(*swing.begin(), steps[428]);
    system.StopAllModules();

    // Sample offset 9: the note starts xx x 256 bytes in.
    image.SetSample(1, std::vector<int8_t>(1024, 1), 64);
    image.SetCell(0, 1, 0, 428, 1, 9, 2);
    ASSERT_EQ(Start(image), 0);
    // Exactly one frame of row 1. Its step moves the position to about 512.76; a second frame
    // would already pass 513.
    Mix(1328);
    EXPECT_EQ(Player().GetChannel(0).position >> 16, 512u);
}

TEST_F(ModulePlayerTest, SeparationSetsTheChannelPans)
{
    ModuleImage image;
    ASSERT_EQ(Start(image), 0);
    // Channels 0 and 3 lie on one side of the centre, 128, and channels 1 and 2 on the other. Full
    // separation moves them 64 away, and separation 0 still leaves them 1 away.
    const int expected[2][4] = {{64, 192, 192, 64}, {127, 129, 129, 127}};
    const DWORD separations[2] = {255, 0};
    for (int i = 0; i < 2; ++i)
    {
        Player().SetPan(separations[i]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Player().GetChannel(c).pan, expected[i][c]);
    }
}

TEST_F(ModulePlayerTest, MalformedCellsStayInsideTheTables)
{
    struct Case
    {
        const char* name;
        std::function<void(ModuleImage&)> build;
        // Decides how many ticks have run when check looks at channel 0: 2 frames only read the
        // row, 230 reach tick 1, and 1300 reach tick 5.
        int frames;
        std::function<void(const CModulePlayer::Channel&)> check;
    };
    const DWORD* steps = GetModuleStepTable(11025);
    const Case cases[] = {
        {"cell period above the tables",
         [](ModuleImage& m) { m.SetCell(0, 0, 0, 4000, 1, 0, 0); }, 2,
         [](const CModulePlayer::Channel& c) { EXPECT_EQ(c.period, 1712); }},
        {"finetune byte above 15 uses its low nibble",
         [](ModuleImage& m) {
             m.SetSample(1, kConstant100, 64, 0, 32, 0x1F);
             m.SetCell(0, 0, 0, 428, 1, 0, 0);
         },
         2, [](const CModulePlayer::Channel& c) { EXPECT_EQ(c.period, GetModulePeriod(15, 24)); }},
        {"slide down past period 0",
         [](ModuleImage& m) { m.SetCell(0, 0, 0, 113, 1, 1, 0xFF); }, 1300,
         [steps](const CModulePlayer::Channel& c) {
             // The first slide would give 113 - 255, so the period stops at 0. Its table entry is
             // 0 as well, and taking that as the step would freeze the sample position.
             EXPECT_EQ(c.period, 0);
             EXPECT_EQ(c.step, steps[113]); // a 0 entry keeps the step
         }},
        {"slide up past the last period",
         [](ModuleImage& m) { m.SetCell(0, 0, 0, 856, 1, 2, 0xFF); }, 1300,
         [steps](const CModulePlayer::Channel& c) {
             EXPECT_EQ(c.period, 1713);
             EXPECT_NE(c.step, 0u);
             // Three slides give 856 + 765 = 1621, still inside the table. The fourth would give
             // 1876 and is held at 1713, whose entry is 0, so the step of 1621 stays.
             EXPECT_EQ(c.step, steps[856 + 3 * 0xFF]);
         }},
        {"arpeggio past the last note",
         [](ModuleImage& m) { m.SetCell(0, 0, 0, 13, 1, 0, 0xFF); }, 230,
         [steps](const CModulePlayer::Channel& c) { EXPECT_EQ(c.step, steps[13]); }},
        {"vibrato below period 0",
         [](ModuleImage& m) { m.SetCell(0, 0, 0, 13, 1, 4, 0xFF); }, 1300,
         [](const CModulePlayer::Channel& c) { EXPECT_EQ(c.period, 13); }},
        {"sample number above 31 is silent",
         [](ModuleImage& m) { m.SetCell(0, 0, 0, 428, 0xF5, 0, 0); }, 2,
         [](const CModulePlayer::Channel& c) { EXPECT_EQ(c.sample, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleImage image;
        image.SetSample(1, kConstant100, 64, 0, 32);
        // Runs after the default sample is set, so that a case can replace the sample as well as
        // the cells.
        c.build(image);
        ASSERT_EQ(Start(image), 0);
        Mix(c.frames);
        c.check(Player().GetChannel(0));
        // No fade-out has to be mixed away here, because the checks read the channel state and not
        // the output.
        system.StopAllModules();
    }
}

TEST(ModuleData, RefusesWhatItCannotPlayAndKeepsWhatFits)
{
    ModuleImage image;
    image.SetSample(1, std::vector<int8_t>(64, 7), 64);
    image.SetCell(0, 0, 0, 428, 1, 0, 0);
    std::vector<uint8_t> whole = image.Build();
    CModuleData data;
    EXPECT_TRUE(data.LoadFromMemory(whole.data(), (DWORD)whole.size()));
    // The bytes stay the caller's and must outlive the use of data.
    EXPECT_FALSE(data.OwnsBytes());
    // Cut inside the sample data: loads, the sample keeps what is there.
    EXPECT_TRUE(data.LoadFromMemory(whole.data(), (DWORD)whole.size() - 40));
    // Cut inside the pattern, inside the header, or without a song.
    EXPECT_FALSE(data.LoadFromMemory(whole.data(), 1084 + 1000));
    // A module's header is 1084 bytes and a pattern 1024, so the cut above leaves 1000 bytes of
    // the pattern and this one ends within the header.
    EXPECT_FALSE(data.LoadFromMemory(whole.data(), 900));
    // A failed load also drops the module that was loaded before it.
    EXPECT_EQ(data.GetBytes(), nullptr);
    image.songLength = 0;
    std::vector<uint8_t> empty = image.Build();
    EXPECT_FALSE(data.LoadFromMemory(empty.data(), (DWORD)empty.size()));
}
