// The game's own sounds, played through the game's own mixer and player: a
// looped effect begins at silence, so that starting it does not click, and
// a looping piece of music begins every pass as it began the first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/Module.h"
#include "sound/ModulePlayer.h"
#include "sound/Sample.h"
#include "sound/SoundSystem.h"

namespace
{
const std::string kResources = ORBISK_RESOURCE_DIR;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(SoundContent, LoopedEffectsStartFromSilence)
{
    for (const char* name : {"209_travel_loop", "214_select_hum_a", "215_select_hum_b"})
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> image = ReadFile(kResources + "/sound/" + name + ".wav");
        CSampleData sample;
        ASSERT_TRUE(sample.LoadFromMemory(image.data(), (DWORD)image.size()));
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 1, 8));
        sample.SetLoop(true);
        ASSERT_GE(system.PlaySample(&sample, nullptr, nullptr), 1);
        int16_t first[2];
        system.MixBuffer(first, sizeof first);
        // One step of an 8-bit sample is 0.8 % of full scale.
        EXPECT_LE(std::abs(first[0]), 32768 / 100) << "the first frame is " << first[0];
        system.StopAllSamples();
        system.Close();
    }
}

TEST(SoundContent, EveryPassOfTheMusicBeginsAsTheFirstDid)
{
    for (const char* name : {"139_front_end", "196_in_game"})
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = ReadFile(kResources + "/music/" + name + ".mod");
        CModuleData music;
        ASSERT_TRUE(music.LoadFromMemory(bytes.data(), (DWORD)bytes.size()));
        music.SetLoop(true);
        CSoundSystem system;
        ASSERT_TRUE(system.OpenWithoutDevice(11025, 16, 0, 1, 8));
        ASSERT_EQ(system.PlayModule(&music), 0);
        CModulePlayer* player = system.GetModulePlayer(0);
        // The frames of order 0 of the first two passes, frame by frame.
        std::vector<int16_t> passes[2];
        int pass = 0;
        bool inOrder0 = true;
        for (int frames = 0; pass < 2 && frames < 11025 * 600; ++frames)
        {
            int16_t frame;
            system.MixBuffer(&frame, 2);
            bool nowInOrder0 = player->GetLastOrder() == 0;
            if (inOrder0 && !nowInOrder0)
                ++pass;
            inOrder0 = nowInOrder0;
            if (inOrder0 && pass < 2)
                passes[pass].push_back(frame);
        }
        ASSERT_EQ(pass, 2);
        ASSERT_EQ(passes[0].size(), passes[1].size());
        size_t differ = 0;
        while (differ < passes[0].size() && passes[0][differ] == passes[1][differ])
            ++differ;
        EXPECT_EQ(differ, passes[0].size()) << "the second pass differs from frame " << differ << " of order 0";
        system.StopAllModules();
        system.Close();
    }
}
