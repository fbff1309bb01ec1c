// One whole session of the program: every screen of the flow from the first
// screen to EXIT, a game played to its end, the new record typed in and shown
// in the table, and the settings read back after a restart.
#include <gtest/gtest.h>

#include <map>

#include "game/GameScreen.h"
#include "game/PlanetField.h"
#include "screens/HelpScreen.h"
#include "screens/HighScoreScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/OptionsScreen.h"
#include "sound/SoundSystem.h"
#include "tests/screens/FlowFixture.h"
#include "tests/records/RecordsFixture.h"
#include "ui/EditField.h"
#include "ui/ImageButton.h"

using namespace flow;
using namespace records_fixture;

namespace {

// Plays one move: a planet next to a free cell (or a seed) goes there. False
// when no such move exists.
bool PlayOneMove(CHarness& h)
{
    static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int c = 0; c < 8; c++)
    {
        for (int r = 0; r < 8; r++)
        {
            if (!IsGrown(CPlanetField::Cell(c, r)))
                continue;
            for (const auto& s : steps)
            {
                int tc = c + s[0], tr = r + s[1];
                if (tc < 0 || tc > 7 || tr < 0 || tr > 7 || IsGrown(CPlanetField::Cell(tc, tr)))
                    continue;
                TapNow(h, 25 + 26 * c, 53 + 26 * r, 8);
                TapNow(h, 25 + 26 * tc, 53 + 26 * tr, 20);
                return true;
            }
        }
    }
    return false;
}

// Effect voices that are playing. Module players come first among the
// handles, then the effect voices.
int EffectsPlaying()
{
    CSoundSystem* sound = GetSoundSystem();
    int playing = 0;
    for (int v = sound->GetModulePlayerCount(); sound->GetVoice(v); v++)
        playing += sound->GetVoice(v)->IsPlaying() ? 1 : 0;
    return playing;
}

// The test takes the sound output's buffers only when it asks for them, so
// the effects of a whole game are still playing when it ends and may hold
// every voice. Mixes until they have played out.
void MixUntilEffectsEnd(CHarness& h)
{
    std::vector<BYTE> data;
    for (int i = 0; i < 1000 && EffectsPlaying() > 0 && PullOne(h, &data); i++)
    {
    }
}

TEST(ProgramSession, EveryScreenOfTheFlowFromStartToExit)
{
    HarnessOptions options;
    options.registryFile = ScratchFile("session.reg");
    {
        CSession session(options);
    CHarness& h = session.h;
        ASSERT_TRUE(StartToMenu(h));

        // Each front-end screen and back.
        ASSERT_TRUE(GoTo(h, 120, 100, SCREEN_HIGHSCORES));
        ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
        ASSERT_TRUE(GoTo(h, 120, 118, SCREEN_HELP));
        ASSERT_TRUE(GoTo(h, 25, 74, SCREEN_MENU));
        ASSERT_TRUE(GoTo(h, 120, 138, SCREEN_OPTIONS));
        TapNow(h, 192, 197);  // music volume near its top
        DWORD musicVolume = Stored(u"MUSIC_VOLUME");
        EXPECT_GT(musicVolume, 50u);
        ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));

        // A game, played to its end.
        ASSERT_TRUE(GoTo(h, 120, 80, SCREEN_GAME));
        h.RunFrames(120);
        int moves = 0;
        while (CurrentId(h) == SCREEN_GAME && moves < 400 && PlayOneMove(h))
            moves++;
        for (int i = 0; i < 300 && CurrentId(h) == SCREEN_GAME; i++)
            h.RunFrames(1);
        ASSERT_NE(CurrentId(h), SCREEN_GAME) << moves << " moves";
        ASSERT_EQ(CurrentId(h), SCREEN_NAME_ENTRY);
        int finalScore = (int)h.CurrentScreen()->GetEntry().score;
        h.RunFrames(10);
        SaveFrame(h, "session_name_entry");

        MixUntilEffectsEnd(h);
        ASSERT_EQ(EffectsPlaying(), 0);
        // "Ann": Shift, then A, then n twice.
        TapNow(h, 13 + 20, 140 + 30 + 7, 8);   // Shift
        TapNow(h, 13 + 41 + 7, 140 + 30 + 7, 8);  // A
        EXPECT_TRUE(ClickPlaying());
        TapNow(h, 13 + 51 + 75 + 7, 140 + 45 + 7, 8);  // n
        TapNow(h, 13 + 51 + 75 + 7, 140 + 45 + 7, 8);  // n
        auto* entry = dynamic_cast<CNameEntryScreen*>(h.CurrentScreen());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Utf8(entry->GetEditField()->GetText()), "Ann");
        SaveFrame(h, "session_name_typed");

        ASSERT_TRUE(GoTo(h, 195, 248, SCREEN_HIGHSCORES));
        SaveFrame(h, "session_table");
        auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetTable().Count(), 1);
        EXPECT_EQ(Utf8(table->GetTable().At(0)->name), "Ann");
        EXPECT_EQ(table->GetTable().At(0)->score, (DWORD)finalScore);
        EXPECT_EQ(h.Pixel(60, 117), 0xFAFAF0u);
        std::string file = h.RegistryText();
        EXPECT_TRUE(Contains(file, "\"PLAYER_NAME\"=\"Ann\""));
        char score[64];
        std::snprintf(score, sizeof score, "\"RECORD_SCORE\"=dword:%08x", (unsigned)finalScore);
        EXPECT_TRUE(Contains(file, score));

        ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
        EXPECT_TRUE(MusicPlaying());
        EXPECT_TRUE(AudioHeard(h, 8));

        TapNow(h, 120, 195, 20);
        EXPECT_TRUE(h.HasEnded());
        char volume[64];
        std::snprintf(volume, sizeof volume, "\"MUSIC_VOLUME\"=dword:%08x", (unsigned)musicVolume);
        EXPECT_TRUE(Contains(h.RegistryText(), volume));
    }

    // After a restart the options show what was set, and the record stays.
    options.keepRegistry = true;
    CSession session(options);
    CHarness& h = session.h;
    ASSERT_TRUE(StartToMenu(h));
    EXPECT_EQ(GetMusicVolume(), (int)Stored(u"MUSIC_VOLUME"));
    EXPECT_GT(GetMusicVolume(), 50);
    ASSERT_TRUE(GoTo(h, 120, 100, SCREEN_HIGHSCORES));
    auto* table = dynamic_cast<CHighScoreScreen*>(h.CurrentScreen());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetTable().Count(), 1);
    EXPECT_EQ(Utf8(table->GetTable().At(0)->name), "Ann");
}

}  // namespace

namespace {

// How often each screen was left, by id.
std::map<int, int> g_leaves;

template <class T>
class CCountingScreen : public T
{
public:
    void OnDeactivate() override
    {
        g_leaves[this->GetId()]++;
        T::OnDeactivate();
    }
};

}  // namespace

// A screen is left once a visit: at the end of the program the screens
// visited before are not left again (the options would save into a store
// already emptied, the game would start the menu music again).
TEST(ProgramSession, EachVisitLeavesItsScreenOnce)
{
    g_leaves.clear();
    {
        CSession session;
        CHarness& h = session.h;
        RegisterScreen(new CCountingScreen<CFirstScreen>());
        RegisterScreen(new CCountingScreen<CGameScreen>());
        RegisterScreen(new CCountingScreen<CHighScoreScreen>());
        RegisterScreen(new CCountingScreen<CMainMenuScreen>());
        RegisterScreen(new CCountingScreen<COptionsScreen>());
        RegisterScreen(new CCountingScreen<CHelpScreen>());
        RegisterScreen(new CCountingScreen<CNameEntryScreen>());
        ASSERT_TRUE(h.Start());
        for (int i = 0; i < 60 && CurrentId(h) != SCREEN_MENU; i++)
            h.RunFrames(1);
        ASSERT_EQ(CurrentId(h), SCREEN_MENU);
        ASSERT_TRUE(GoTo(h, 120, 138, SCREEN_OPTIONS));
        ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
        ASSERT_TRUE(GoTo(h, 120, 118, SCREEN_HELP));
        ASSERT_TRUE(GoTo(h, 25, 74, SCREEN_MENU));
        ASSERT_TRUE(GoTo(h, 120, 100, SCREEN_HIGHSCORES));
        ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
        ASSERT_TRUE(GoTo(h, 120, 80, SCREEN_GAME));
        ASSERT_TRUE(GoTo(h, 25, 276, SCREEN_MENU));
        TapNow(h, 120, 195, 20);  // EXIT
        EXPECT_TRUE(h.HasEnded());
    }
    EXPECT_EQ(g_leaves, (std::map<int, int>{{SCREEN_FIRST, 1},
                                             {SCREEN_MENU, 5},
                                             {SCREEN_OPTIONS, 1},
                                             {SCREEN_HELP, 1},
                                             {SCREEN_HIGHSCORES, 1},
                                             {SCREEN_GAME, 1}}));
}
