// The game's music with the real sound output and its mixing thread.
#include "GameSession.h"

#include "app/FirstScreen.h"
#include "sound/Module.h"
#include "sound/ModulePlayer.h"
#include "sound/SoundCache.h"
#include "sound/SoundSystem.h"

#include <gtest/gtest.h>

namespace
{
// Whether a module player is playing the module (handles of stopped players
// are given out again, so the handle alone does not tell).
bool ModulePlaying(CModule* module)
{
    CSoundSystem* sound = GetSoundSystem();
    for (int i = 0; i < sound->GetModulePlayerCount(); ++i)
    {
        CModulePlayer* player = sound->GetModulePlayer(i);
        if (player && player->IsPlaying() && player->GetModuleData() == module->GetData())
            return true;
    }
    return false;
}
}  // namespace

TEST(GameMusic, PlaysFromTheStartOfAGameAndTheMenuMusicWhenItIsLeft)
{
    HarnessOptions options = OwnRegistry();
    options.withSound = true;
    GameSession s(options);
    ASSERT_TRUE(s.Start());
    ASSERT_NE(g_frontEndMusic, nullptr);
    EXPECT_TRUE(ModulePlaying(g_frontEndMusic));
    ASSERT_TRUE(s.EnterGame());
    CModule* music = GetModule(196);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(ModulePlaying(music));
    EXPECT_FALSE(ModulePlaying(g_frontEndMusic)) << "the menu music stops when a game starts";
    s.Tap(kExitButton);
    ASSERT_EQ(s.ScreenId(), SCREEN_MENU);
    EXPECT_FALSE(ModulePlaying(music));
    EXPECT_TRUE(ModulePlaying(g_frontEndMusic));
}
