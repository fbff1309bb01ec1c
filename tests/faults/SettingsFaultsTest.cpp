// Settings as a player's file may hold them: a name in another case, a volume
// above its range, a volume stored as text. The whole program on the harness
// plays, shows and saves each of them as the one setting it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "screens/OptionsScreen.h"
#include "sound/SoundSystem.h"
#include "tests/faults/Program.h"
#include "tests/screens/FlowFixture.h"
#include "ui/ImageButton.h"
#include "ui/Slider.h"

using namespace faults;
using namespace flow;

namespace {

const int OPTIONS_X = 120, OPTIONS_Y = 138;
const int OPTIONS_MENU_X = 30, OPTIONS_MENU_Y = 89;
const int SOUND_BOX_X = 110, SOUND_BOX_Y = 125;
const int SOUND_TRACK_END_X = 210, SOUND_TRACK_Y = 146;

std::string SettingsFile(const std::string& values)
{
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n" + values;
}

HarnessOptions Kept(const std::string& file)
{
    HarnessOptions options;
    options.registryFile = file;
    options.keepRegistry = true;
    return options;
}

// This process's standard error goes to a file while one lives.
class CStderrToFile
{
public:
    explicit CStderrToFile(const std::string& path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = dup(2);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~CStderrToFile() { Restore(); }
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    std::vector<std::string> Lines()
    {
        Restore();
        return faults::Lines(ReadFile(m_path));
    }

private:
    std::string m_path;
    int m_saved = -1;
};

}  // namespace

// The file's name is in small letters; the program's in capitals. The stored
// value is the one the program starts with, a change of it in the options
// survives a restart, and the file keeps one value under that name.
TEST(SettingsFaults, ANameInAnotherCaseIsTheSameSetting)
{
    const std::string file = Scratch("settings-case") + "/registry.reg";
    WriteFile(file, SettingsFile("\"sound_onoff\"=dword:00000000\n"));
    {
        CSession session(Kept(file));
        CHarness& h = session.h;
        ASSERT_TRUE(StartToMenu(h));
        EXPECT_FALSE(g_soundOn) << "the stored switch was not read";
        ASSERT_TRUE(GoTo(h, OPTIONS_X, OPTIONS_Y, SCREEN_OPTIONS));
        auto* box = FindWidget<CImageButton>(h, OPTIONS_ID_SOUND_ONOFF);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetState(), 0);
        TapNow(h, SOUND_BOX_X, SOUND_BOX_Y);
        EXPECT_TRUE(g_soundOn);
        ASSERT_TRUE(GoTo(h, OPTIONS_MENU_X, OPTIONS_MENU_Y, SCREEN_MENU));
    }
    const std::string text = ReadFile(file);
    std::string folded = text;
    for (char& c : folded)
        c = (char)std::toupper((unsigned char)c);
    size_t count = 0;
    for (size_t at = folded.find("\"SOUND_ONOFF\"="); at != std::string::npos;
         at = folded.find("\"SOUND_ONOFF\"=", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;

    CSession again(Kept(file));
    ASSERT_TRUE(StartToMenu(again.h));
    EXPECT_TRUE(g_soundOn) << "the change made in the options was lost:\n" << text;
}

// A volume above its range plays at the top and is shown at the top; a
// volume stored as text plays, shows and is saved as the default number,
// and one line says so.
TEST(SettingsFaults, AVolumeOutOfRangeOrOfTheWrongTypeIsShownAsItIsPlayed)
{
    const std::string dir = Scratch("settings-range");
    const std::string file = dir + "/registry.reg";
    WriteFile(file, SettingsFile("\"SOUND_VOLUME\"=dword:00000064\n"
                                 "\"MUSIC_VOLUME\"=\"40\"\n"));
    CStderrToFile err(dir + "/stderr.txt");
    {
        CSession session(Kept(file));
        CHarness& h = session.h;
        ASSERT_TRUE(StartToMenu(h));
        EXPECT_EQ(GetSoundVolume(), 64);
        EXPECT_EQ(GetMusicVolume(), 32) << "a volume stored as text";

        ASSERT_TRUE(GoTo(h, OPTIONS_X, OPTIONS_Y, SCREEN_OPTIONS));
        auto* sound = FindWidget<CSlider>(h, OPTIONS_ID_SOUND_VOLUME);
        auto* music = FindWidget<CSlider>(h, OPTIONS_ID_MUSIC_VOLUME);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(sound->GetValue(), 64u);
        EXPECT_EQ(music->GetValue(), 32u);
        // The knob stands where a drag to the track's end puts it.
        const RECT shown = sound->GetBounds();
        TapNow(h, SOUND_TRACK_END_X, SOUND_TRACK_Y);
        EXPECT_EQ(sound->GetValue(), 64u);
        const RECT end = sound->GetBounds();
        EXPECT_EQ(shown.left, end.left);
        EXPECT_EQ(shown.top, end.top);
        ASSERT_TRUE(GoTo(h, OPTIONS_MENU_X, OPTIONS_MENU_Y, SCREEN_MENU));
    }
    const auto lines = err.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("MUSIC_VOLUME"), std::string::npos) << lines[0];
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("\"MUSIC_VOLUME\"=dword:00000020\n"), std::string::npos) << text;
}
