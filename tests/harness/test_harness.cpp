// The harness itself: a scripted session with its own screens, read back
// through the presented frames and the registry file.
#include <gtest/gtest.h>

#include "app/Screen.h"
#include "gd205/gd205.h"
#include "platform/windows.h"
#include "support/Helpers.h"
#include "support/Settings.h"
#include "tests/harness/Harness.h"

namespace
{
// Paints the whole frame in a colour that each tap moves on; a tap in the top
// left corner minimises; key A goes to screen 2, which ends the program when
// tapped. Counts what reaches it.
class CPaintScreen : public CScreen
{
public:
    explicit CPaintScreen(int id) : CScreen(id, 1, 30, true, false) {}
    int OnCreateResources(CGapiDisplay*, CGapiSurface*) override
    {
        g_settings.SetDword(u"SOUND_ONOFF", 1);
        return 0;
    }
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnUpdate(DWORD) override
    {
        ++frames;
        GetBackBuffer()->FillRect(nullptr, kColours[taps % 3], 0, nullptr);
    }
    void OnStylusDown(int x, int y) override
    {
        ++taps;
        if (GetId() == 2)
            RequestSwitch(SCREEN_NONE);
        else if (x < 20 && y < 20)
            g_app->RequestMinimise();
    }
    void OnResume() override { ++resumes; }
    void OnKeyDown(DWORD key, GDKEYLIST&) override
    {
        if (key == 'A')
            RequestSwitch(2);
    }

    static constexpr DWORD kColours[3] = {0x102030, 0xFF0000, 0x00FF00};
    int frames = 0;
    int taps = 0;
    int resumes = 0;
};
}  // namespace

TEST(Harness, ScriptedSessionOfMinutes)
{
    CHarness h;
    CPaintScreen* first = new CPaintScreen(SCREEN_FIRST);
    CPaintScreen* second = new CPaintScreen(2);
    RegisterScreen(first);
    RegisterScreen(second);
    ASSERT_TRUE(h.Start());

    h.Tap(1000, 120, 160);
    h.Tap(90000, 120, 160);
    ASSERT_TRUE(h.RunUntilTime(2000));
    EXPECT_EQ(first->taps, 1);
    EXPECT_EQ(h.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(h.Pixel(239, 319), 0xFF0000u);

    // A tap that minimises, and the user's return a minute later.
    h.Tap(3000, 5, 5);
    h.Restore(63000);
    ASSERT_TRUE(h.RunUntilTime(10000));
    EXPECT_FALSE(h.App().IsActive());
    int framesWhileAway = first->frames;
    ASSERT_TRUE(h.RunUntilTime(120000));
    EXPECT_TRUE(h.App().IsActive());
    EXPECT_EQ(first->resumes, 1);
    EXPECT_EQ(first->taps, 3);
    EXPECT_EQ(h.Pixel(120, 160), CPaintScreen::kColours[0]);
    EXPECT_GT(first->frames, framesWhileAway + 1000);

    // Four minutes of play in all, then the key that moves on and the tap
    // that ends the program.
    h.Key(200000, 'A');
    h.Tap(240000, 100, 100);
    EXPECT_FALSE(h.RunUntilTime(300000));   // ends at the tap
    EXPECT_TRUE(h.HasEnded());
    EXPECT_GE(h.Elapsed(), 240000u);
    EXPECT_LT(h.Elapsed(), 241000u);
    EXPECT_NE(h.RegistryText().find("\"SOUND_ONOFF\"=dword:00000001"), std::string::npos) << h.RegistryText();
    EXPECT_EQ(ScreenCount(), 0);
}
