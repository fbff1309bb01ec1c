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

// No display, or one named that cannot be opened: one line says so, and why.
TEST(ProcessFaults, NoDisplayEndsWithOneLineAndAFailure)
{
    // A display number no X server of this machine serves.
    int number = 7391;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    const std::string unserved = ":" + std::to_string(number);
    struct Case
    {
        const char* what;
        std::string display; // empty: none named
        std::string says;
    } cases[] = {
        {"no display", "", "(no display: neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"a display nobody serves", unserved, "(cannot open the display DISPLAY=" + unserved + ": "},
    };
    // With the desktop's driver named, and with none named (SDL would then
    // fall back to drawing into memory, where nobody sees the game).
    const char* drivers[] = {"x11", nullptr};
    for (const Case& c : cases)
        for (const char* driver : drivers)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + (driver ? driver : "no driver named"));
            std::string dir = Scratch(driver ? "nodisplay-x11" : "nodisplay-any");
            CProgram::Options options;
            options.unset = {"WAYLAND_DISPLAY"};
            if (c.display.empty())
                options.unset.push_back("DISPLAY");
            else
                options.set["DISPLAY"] = c.display;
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
            EXPECT_EQ(lines[0].rfind("orbisk: Could not create main window. ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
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
    WriteFile(file, kRegistryLackingAVolume);
    CProgram::Options options;
    options.fileSizeLimit = 300;   // room for a line on standard error, not for the registry
    CProgram p(ORBISK_BINARY, dir, options);
    RunAWhileAndQuit(p);
    EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
    EXPECT_EQ(ReadFile(file), kRegistryLackingAVolume);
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
        std::string(kRegistryLackingAVolume).substr(0, sizeof kRegistryLackingAVolume / 2),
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
