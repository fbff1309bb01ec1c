// The real program on machines that let it down: no display, no audio
// device, a configuration folder it cannot write, a full disk, a damaged
// registry file. Each run is the installed binary as a child process on SDL's
// headless drivers, ended the way a desktop session ends it (SIGTERM).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/faults/Program.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

// A player's registry: own settings and one record. SOUND_VOLUME is missing,
// so the program stores its default and has something to save.
const char kStored[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\Software]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n"
    "\"SOUND_ONOFF\"=dword:00000001\n"
    "\"MUSIC_ONOFF\"=dword:00000000\n"
    "\"MUSIC_VOLUME\"=dword:00000011\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0\\0]\n"
    "\"PLAYER_NAME\"=\"Ann\"\n"
    "\"RECORD_SCORE\"=dword:00000456\n"
    "\"RECORD_FINISH_DATE\"=dword:01a2b3c4\n";

std::string Describe(const CProgram& p)
{
    return "exit status " + std::to_string(p.ExitStatus()) + ", standard error:\n" + p.Stderr();
}

// Lets the program run into its opening, then asks it to quit.
void RunAWhileAndQuit(CProgram& p)
{
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.StaysAlive(1500)) << Describe(p);
    ASSERT_TRUE(p.Quit()) << "did not end after SIGTERM";
    ASSERT_TRUE(p.Exited()) << Describe(p);
}

}  // namespace

TEST(ProcessFaults, NoDisplayEndsWithOneLineAndAFailure)
{
    // With the desktop's driver named, and with none named (SDL would then
    // fall back to drawing into memory, where nobody sees the game).
    const char* drivers[] = {"x11", nullptr};
    for (const char* driver : drivers)
    {
        SCOPED_TRACE(driver ? driver : "no driver named");
        std::string dir = Scratch(driver ? "nodisplay-x11" : "nodisplay-any");
        CProgram::Options options;
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        if (driver)
            options.set["SDL_VIDEODRIVER"] = driver;
        else
            options.unset.push_back("SDL_VIDEODRIVER");
        CProgram p(ORBISK_BINARY, dir, options);
        ASSERT_TRUE(p.Wait(30000));
        ASSERT_TRUE(p.Exited()) << Describe(p);
        EXPECT_NE(p.ExitStatus(), 0);
        auto lines = p.StderrLines();
        ASSERT_EQ(lines.size(), 1u) << p.Stderr();
        EXPECT_EQ(lines[0].rfind("orbisk: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("window"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
    }
}

// A display named that cannot be opened: the one line says which, and why.
TEST(ProcessFaults, ADisplayThatCannotBeOpenedIsNamedInTheOneLine)
{
    // A display number no X server of this machine serves.
    int number = 7391;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    const std::string display = ":" + std::to_string(number);
    const char* drivers[] = {"x11", nullptr};
    for (const char* driver : drivers)
    {
        SCOPED_TRACE(driver ? driver : "no driver named");
        std::string dir = Scratch(driver ? "baddisplay-x11" : "baddisplay-any");
        CProgram::Options options;
        options.set["DISPLAY"] = display;
        options.unset = {"WAYLAND_DISPLAY"};
        if (driver)
            options.set["SDL_VIDEODRIVER"] = driver;
        else
            options.unset.push_back("SDL_VIDEODRIVER");
        CProgram p(ORBISK_BINARY, dir, options);
        ASSERT_TRUE(p.Wait(30000));
        ASSERT_TRUE(p.Exited()) << Describe(p);
        EXPECT_NE(p.ExitStatus(), 0);
        auto lines = p.StderrLines();
        ASSERT_EQ(lines.size(), 1u) << p.Stderr();
        EXPECT_NE(lines[0].find("Could not create main window."), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("cannot open the display DISPLAY=" + display), std::string::npos) << lines[0];
    }
}

TEST(ProcessFaults, NoAudioDeviceRunsSilently)
{
    std::string dir = Scratch("noaudio");
    CProgram::Options options;
    options.set["SDL_AUDIODRIVER"] = "no-such-audio-driver";
    CProgram p(ORBISK_BINARY, dir, options);
    RunAWhileAndQuit(p);
    EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
    EXPECT_NE(ReadFile(dir + "/config/orbisk/registry.reg").find("\"MUSIC_VOLUME\"=dword:00000020"),
              std::string::npos);
}

// The configuration folder cannot be made (its place is taken by a file): the
// game runs, says so once, and ends well.
TEST(ProcessFaults, UnwritableConfigurationFolderRunsWithOneLine)
{
    std::string dir = Scratch("unwritable");
    WriteFile(dir + "/config/orbisk", "not a folder\n");
    CProgram p(ORBISK_BINARY, dir, CProgram::Options());
    RunAWhileAndQuit(p);
    EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
    auto lines = p.StderrLines();
    ASSERT_EQ(lines.size(), 1u) << p.Stderr();
    EXPECT_NE(lines[0].find("registry"), std::string::npos) << lines[0];
    EXPECT_EQ(ReadFile(dir + "/config/orbisk"), "not a folder\n");
}

// A full disk: the new file cannot be written whole. The old one stays as it
// was, every setting and record in it.
TEST(ProcessFaults, FullDiskKeepsTheOldFileWhole)
{
    std::string dir = Scratch("full");
    std::string file = dir + "/config/orbisk/registry.reg";
    WriteFile(file, kStored);
    CProgram::Options options;
    options.fileSizeLimit = 300;   // room for a line on standard error, not for the registry
    CProgram p(ORBISK_BINARY, dir, options);
    RunAWhileAndQuit(p);
    EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
    EXPECT_EQ(ReadFile(file), kStored);
    auto lines = p.StderrLines();
    ASSERT_EQ(lines.size(), 1u) << p.Stderr();
    EXPECT_NE(lines[0].find("registry not saved"), std::string::npos) << lines[0];
    for (const auto& entry : fs::directory_iterator(dir + "/config/orbisk"))
        EXPECT_EQ(entry.path().filename(), "registry.reg") << "left behind: " << entry.path();
}

// Damaged files of several kinds are kept aside byte for byte; the game starts
// from its defaults and saves a good file.
TEST(ProcessFaults, DamagedRegistryIsKeptAsideAndDefaultsUsed)
{
    const std::string damaged[] = {
        std::string("\x00\xff\xfe garbage\n", 12),
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n\"SOUND_VOLUME\"=dword:000",
        std::string(kStored).substr(0, sizeof kStored / 2),
    };
    // The three run side by side.
    std::vector<std::string> dirs;
    std::vector<std::unique_ptr<CProgram>> runs;
    for (const std::string& text : damaged)
    {
        dirs.push_back(Scratch("damaged" + std::to_string(dirs.size())));
        WriteFile(dirs.back() + "/config/orbisk/registry.reg", text);
        runs.push_back(std::make_unique<CProgram>(ORBISK_BINARY, dirs.back(), CProgram::Options()));
    }
    for (size_t n = 0; n < runs.size(); ++n)
    {
        SCOPED_TRACE("damaged file " + std::to_string(n));
        CProgram& p = *runs[n];
        RunAWhileAndQuit(p);
        EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(dirs[n] + "/config/orbisk"))
            if (entry.path().filename().string().rfind("registry.reg.bad-", 0) == 0)
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0].string()), damaged[n]);
        std::string fresh = ReadFile(dirs[n] + "/config/orbisk/registry.reg");
        EXPECT_NE(fresh.find("\"SOUND_VOLUME\"=dword:00000020"), std::string::npos) << fresh;
        EXPECT_NE(fresh.find("\"MUSIC_ONOFF\"=dword:00000001"), std::string::npos) << fresh;
        auto lines = p.StderrLines();
        ASSERT_EQ(lines.size(), 1u) << p.Stderr();
        EXPECT_NE(lines[0].find(kept[0].filename().string()), std::string::npos) << lines[0];
    }
}
