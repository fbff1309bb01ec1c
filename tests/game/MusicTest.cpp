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

HarnessOptions WithSound()
{
    HarnessOptions options = OwnRegistry();
    options.withSound = true;
    return options;
}

// A tap on the mute button, waited for until the game shows the wanted state:
// the mixing thread moves the virtual clock as well.
bool PressMute(GameSession& s, bool muted)
{
    s.Tap(kMuteButton);
    return s.h.RunUntil([&] { return s.Game()->IsMuted() == muted; }, 2000);
}
}  // namespace

TEST(GameMusic, PlaysFromTheStartOfAGameAndTheMenuMusicWhenItIsLeft)
{
    GameSession s(WithSound());
    ASSERT_TRUE(s.Start());
    ASSERT_NE(g_frontEndMusic, nullptr);
    EXPECT_TRUE(ModulePlaying(g_frontEndMusic));
    ASSERT_TRUE(s.EnterGame());
    CModule* music = GetModule(196);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(ModulePlaying(music));
    EXPECT_FALSE(ModulePlaying(g_frontEndMusic)) << "the menu music stops when a game starts";
    s.Tap(kExitButton);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU, 2000));
    EXPECT_FALSE(ModulePlaying(music));
    EXPECT_TRUE(ModulePlaying(g_frontEndMusic));
}

// The mute button pauses the real output and gives it back; leaving the
// screen muted gives it back too, so the menu never comes back silent and a
// later mute is again a single pause.
TEST(GameMusic, MuteKeepsTheOutputInStepAndLeavingGivesTheSoundBack)
{
    GameSession s(WithSound());
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    auto mute = [&](bool muted) { return PressMute(s, muted); };
    ASSERT_FALSE(IsSoundPaused());
    ASSERT_TRUE(mute(true));
    EXPECT_TRUE(IsSoundPaused());
    ASSERT_TRUE(mute(false));
    EXPECT_FALSE(IsSoundPaused());

    ASSERT_TRUE(mute(true));
    ASSERT_TRUE(IsSoundPaused());
    s.Tap(kExitButton);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU, 2000));
    EXPECT_FALSE(IsSoundPaused()) << "leaving while muted gives the sound back";
    EXPECT_TRUE(ModulePlaying(g_frontEndMusic));

    ASSERT_TRUE(s.EnterGame());
    EXPECT_FALSE(g->IsMuted());
    ASSERT_TRUE(mute(true));
    EXPECT_TRUE(IsSoundPaused());
    ASSERT_TRUE(mute(false));
    EXPECT_FALSE(IsSoundPaused()) << "one mute is one pause of the output";
}

// Muted, the pause button minimises and the player comes back: the return
// resumes the output for the minimise only, so the game stays silent until
// the mute button is pressed again.
TEST(GameMusic, AMuteOutlastsAMinimise)
{
    GameSession s(WithSound());
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    ASSERT_TRUE(PressMute(s, true));

    s.h.Tap(s.h.Elapsed() + 1, kPauseButton[0], kPauseButton[1]);
    ASSERT_TRUE(s.h.RunUntil([&] { return !s.h.App().IsActive(); }, 2000));
    EXPECT_TRUE(IsSoundPaused());
    s.h.Restore(s.h.Elapsed() + 1);
    ASSERT_TRUE(s.h.RunUntil([&] { return s.h.App().IsActive(); }, 5000));
    s.h.RunFor(300); // the return has been handled
    EXPECT_TRUE(g->IsMuted());
    EXPECT_TRUE(IsSoundPaused()) << "the return from the minimise ended the mute";

    ASSERT_TRUE(PressMute(s, false));
    EXPECT_FALSE(IsSoundPaused());
}

// Muted, the game makes no effects: the mute ends those heard, a planet
// selected while muted starts no hum, and the unmute gives back the music
// alone (nothing has waited in a voice to sound all at once).
TEST(GameMusic, EffectsMadeWhileMutedAreNotHeldForTheUnmute)
{
    GameSession s(WithSound());
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    CGameScreen* g = s.Game();
    CSoundSystem* sound = GetSoundSystem();
    auto effectsPlaying = [&] {
        int playing = 0;
        for (int i = 0; i < sound->GetSampleVoiceCount(); ++i)
            playing += sound->GetSampleVoice(i)->IsPlaying() ? 1 : 0;
        return playing;
    };
    auto planet = [&](int skip, int* column, int* row) {
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                if (IsPlanet(CPlanetField::Cell(c, r)) && skip-- == 0)
                {
                    *column = c;
                    *row = r;
                    return true;
                }
        return false;
    };
    int c = 0, r = 0;
    ASSERT_TRUE(planet(0, &c, &r));
    s.TapCell(c, r);
    ASSERT_TRUE(g->IsSelected());
    EXPECT_GE(effectsPlaying(), 1) << "the selection hums";

    ASSERT_TRUE(PressMute(s, true));
    EXPECT_EQ(effectsPlaying(), 0) << "the mute ends the effects";
    ASSERT_TRUE(planet(1, &c, &r));
    s.TapCell(c, r); // another planet takes the selection, muted
    EXPECT_EQ(effectsPlaying(), 0);
    ASSERT_TRUE(PressMute(s, false));
    EXPECT_EQ(effectsPlaying(), 0) << "nothing made while muted sounds at the unmute";
    EXPECT_TRUE(ModulePlaying(GetModule(196)));
}
