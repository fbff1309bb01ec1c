// The game's music with the real sound output and its mixing thread.
#include "GameSession.h"

#include "app/FirstScreen.h"
#include "screens/DailyScoreScreen.h"
#include "screens/HelpScreen.h"
#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/OptionsScreen.h"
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

// The game screen with a hand on its field: the whole field laid out at once
// (values of the field: -1 empty, 0 .. 4 planets, 5 rockets, 10 .. 14 seeds).
class CStagedGameScreen : public CGameScreen
{
public:
    void Stage(const int cells[FIELD_COLUMNS][FIELD_ROWS])
    {
        if (IsSelected())
            Deselect(SelectedColumn(), SelectedRow(), true);
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                RemoveCellPicture(c, r);
                RemoveRestingRocket(c, r);
                CPlanetField::SetCell(c, r, cells[c][r]);
                if (cells[c][r] == CELL_ROCKET)
                    ShowRestingRocket(c, r);
                else if (cells[c][r] != CELL_EMPTY)
                    ShowCellPicture(c, r);
            }
    }
    // One planet or seed taken off the field.
    void Clear(int c, int r)
    {
        RemoveCellPicture(c, r);
        CPlanetField::SetCell(c, r, CELL_EMPTY);
    }
};

// The program's screens with the staged game screen in place of the game's.
CStagedGameScreen* RegisterScreensWithStagedGame()
{
    CStagedGameScreen* game = new CStagedGameScreen();
    RegisterScreen(new CFirstScreen(InterruptedGameSource()));
    RegisterScreen(game);
    RegisterScreen(new CHighScoreScreen());
    RegisterScreen(new CMainMenuScreen());
    RegisterScreen(new COptionsScreen());
    RegisterScreen(new CHelpScreen());
    RegisterScreen(new CNameEntryScreen());
    RegisterScreen(new CDailyScoreScreen());
    return game;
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

// A planet sent where no way leads shakes its head, with its ring, and the
// soft "no" sounds; it stays picked up, its hum goes on, and the next cell
// chosen is reached.
TEST(NoPathCue, TheObjectShakesTheNoSoundsAndItStaysPickedUp)
{
    GameSession s(WithSound());
    CStagedGameScreen* g = RegisterScreensWithStagedGame();
    ASSERT_TRUE(s.h.Start());
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU, 30000));
    ASSERT_TRUE(s.EnterGame());
    s.h.RunFor(1500);   // the panels slide in and the mission shows
    int cells[FIELD_COLUMNS][FIELD_ROWS];
    for (auto& column : cells)
        for (int& cell : column)
            cell = CELL_EMPTY;
    cells[3][3] = 0;
    cells[2][3] = cells[4][3] = 1;
    cells[3][2] = cells[3][4] = 2;
    g->Stage(cells);
    s.TapCell(3, 3);
    ASSERT_TRUE(g->IsSelected());
    CSample* no = GetSample(SAMPLE_NO_PATH);
    ASSERT_NE(no, nullptr);
    EXPECT_FALSE(no->IsPlaying());
    const int moves = g->MovesSinceMission();

    s.h.Tap(s.h.Elapsed() + 1, CellCentreX(7), CellCentreY(0));
    // Frame by frame: the planet and its ring leave their centre sideways
    // and come back.
    int widest = 0;
    bool heard = false, ringWithPlanet = true;
    for (int frame = 0; frame < 15; ++frame)
    {
        s.h.RunFrames(1);
        heard = heard || no->IsPlaying();
        ASSERT_NE(g->SelectionEffect(), nullptr) << "the planet was put down, frame " << frame;
        RECT planet = g->CellPicture(3, 3)->GetBounds();
        RECT ring = g->SelectionEffect()->Picture()->GetBounds();
        int dx = (planet.left + planet.right) / 2 - CellCentreX(3);
        widest = std::max(widest, std::abs(dx));
        ringWithPlanet = ringWithPlanet && (ring.left + ring.right) / 2 - CellCentreX(3) == dx;
        EXPECT_EQ((planet.top + planet.bottom) / 2, CellCentreY(3));
    }
    EXPECT_TRUE(heard) << "the no sound did not play";
    EXPECT_GE(widest, 1) << "the planet did not shake";
    EXPECT_LE(widest, NO_PATH_SHAKE_PIXELS);
    EXPECT_TRUE(ringWithPlanet) << "the ring did not shake with its planet";
    s.h.RunFor(300);
    EXPECT_FALSE(g->IsShaking());
    EXPECT_EQ(CheckScreenPictures(g), "") << "the planet is not back on its cell";
    EXPECT_TRUE(g->IsSelected());
    EXPECT_EQ(g->SelectedColumn(), 3);
    EXPECT_EQ(g->SelectedRow(), 3);
    EXPECT_NE(g->SelectionEffect(), nullptr);
    EXPECT_TRUE(GetSample(SAMPLE_SELECT_EVEN)->IsPlaying() || GetSample(SAMPLE_SELECT_ODD)->IsPlaying())
        << "the hum of the picked-up planet stopped";
    EXPECT_EQ(g->MovesSinceMission(), moves) << "a turn passed";
    EXPECT_EQ(CPlanetField::Cell(3, 3), 0);

    // Picked up still: a cell with a way to it is reached by one tap.
    g->Clear(4, 3);
    s.TapCell(7, 3);
    s.h.RunFor(1000);
    EXPECT_EQ(CPlanetField::Cell(7, 3), 0);
    EXPECT_FALSE(g->IsSelected());
}
