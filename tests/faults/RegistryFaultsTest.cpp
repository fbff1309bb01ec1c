// The real program against what a player's machine may hold at the registry
// file's place: a pipe, a folder, links of every kind, a file far larger than
// the game writes, folders it may not write; and a close while a large file
// is still being read. The game starts, says what is wrong in one line, ends
// well, and leaves what it may not replace as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/Program.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

// The largest file the registry reads: 16 MB.
const size_t kLimit = 16u * 1024 * 1024;

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file of settings values that takes size bytes.
std::string ValuesOfSize(size_t size)
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n";
    char line[64];
    for (size_t i = 0;; ++i)
    {
        int n = std::snprintf(line, sizeof line, "\"VALUE_%07zu\"=dword:%08zx\n", i, i);
        if (text.size() + (size_t)n > size)
            break;
        text.append(line, (size_t)n);
    }
    text.append(size - text.size(), '\n');
    return text;
}

}  // namespace

// Whatever is no regular file is not read (nothing waits on a pipe for a
// writer), not moved and not replaced: the player may have put it there.
TEST(RegistryFaults, WhatIsNoFileIsLeftAsItIs)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"a link to nothing", [](const std::string& path) { fs::create_symlink("gone/registry.reg", path); }},
        {"a loop of links",
         [](const std::string& path) {
             fs::create_symlink("registry.reg", path);
         }},
        {"a link to a pipe",
         [](const std::string& path) {
             ASSERT_EQ(mkfifo((path + ".pipe").c_str(), 0600), 0);
             fs::create_symlink("registry.reg.pipe", path);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string dir = Scratch("notafile");
        const std::string folder = dir + "/config/orbisk";
        fs::create_directories(folder);
        const std::string path = folder + "/registry.reg";
        c.make(path);
        const auto before = Names(folder);
        const auto type = fs::symlink_status(path).type();
        const std::string link = fs::is_symlink(fs::symlink_status(path)) ? fs::read_symlink(path).string() : "";

        CProgram p(ORBISK_BINARY, dir, CProgram::Options());
        RunAWhileAndQuit(p, 10000);
        auto lines = p.StderrLines();
        ASSERT_EQ(lines.size(), 1u) << p.Stderr();
        EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_EQ(Names(folder), before);
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        if (!link.empty())
        {
            EXPECT_EQ(fs::read_symlink(path).string(), link);
        }
    }
}

// A registry file linked in from elsewhere (as dotfile managers do) is read
// through the link, and each save replaces the file at the link's end: the
// link stays, and no temporary file is left on either side.
TEST(RegistryFaults, ALinkedFileStaysALinkAcrossSaves)
{
    const std::string dir = Scratch("linked");
    const std::string folder = dir + "/config/orbisk";
    const std::string dotfiles = dir + "/dotfiles/orbisk";
    fs::create_directories(folder);
    fs::create_directories(dotfiles);
    WriteFile(dotfiles + "/registry.reg", kRegistryLackingAVolume);
    // A link to a link, relative, as a manager may leave it.
    fs::create_symlink("../dotfiles/orbisk/registry.reg", dir + "/dotfiles/current.reg");
    fs::create_symlink("../../dotfiles/current.reg", folder + "/registry.reg");

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        CProgram p(ORBISK_BINARY, dir, CProgram::Options());
        RunAWhileAndQuit(p, 10000);
        EXPECT_EQ(p.Stderr(), "");
        ASSERT_TRUE(fs::is_symlink(folder + "/registry.reg"));
        EXPECT_EQ(fs::read_symlink(folder + "/registry.reg").string(), "../../dotfiles/current.reg");
        ASSERT_TRUE(fs::is_symlink(dir + "/dotfiles/current.reg"));
        const std::string text = ReadFile(dotfiles + "/registry.reg");
        // What the player had, and what the game added (the sound volume's
        // default), in the linked file.
        EXPECT_NE(text.find("\"RECORD_SCORE\"=dword:00000456"), std::string::npos) << text;
        EXPECT_NE(text.find("\"MUSIC_VOLUME\"=dword:00000011"), std::string::npos) << text;
        EXPECT_NE(text.find("\"SOUND_VOLUME\"=dword:00000020"), std::string::npos) << text;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"registry.reg"});
        EXPECT_EQ(Names(dotfiles), std::vector<std::string>{"registry.reg"});
    }
}

// A file above the largest the registry reads is not read at all: kept aside
// whole like a damaged one, and the game starts from its defaults at once.
TEST(RegistryFaults, AFileAboveTheLimitIsKeptAsideUnread)
{
    const std::string dir = Scratch("oversized");
    const std::string folder = dir + "/config/orbisk";
    const std::string text = ValuesOfSize(kLimit + 1);
    WriteFile(folder + "/registry.reg", text);

    CProgram p(ORBISK_BINARY, dir, CProgram::Options());
    RunAWhileAndQuit(p, 10000);
    std::vector<std::string> kept;
    for (const std::string& name : Names(folder))
        if (name.rfind("registry.reg.bad-", 0) == 0)
            kept.push_back(name);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::file_size(folder + "/" + kept[0]), text.size());
    EXPECT_TRUE(ReadFile(folder + "/" + kept[0]) == text);
    auto lines = p.StderrLines();
    ASSERT_EQ(lines.size(), 1u) << p.Stderr();
    EXPECT_NE(lines[0].find("16 MB"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(kept[0]), std::string::npos) << lines[0];
    const std::string fresh = ReadFile(folder + "/registry.reg");
    EXPECT_NE(fresh.find("\"SOUND_VOLUME\"=dword:00000020"), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("VALUE_"), std::string::npos);
}

// The window closed (here: the session's SIGTERM, which reaches the game as
// the same close) while the largest file the registry reads is still being
// read: the program ends within a second, and writes nothing over the file.
TEST(RegistryFaults, ACloseWhileALargeFileIsReadEndsWithinASecond)
{
    const std::string dir = Scratch("closeload");
    const std::string folder = dir + "/config/orbisk";
    const std::string text = ValuesOfSize(kLimit);
    WriteFile(folder + "/registry.reg", text);

    CProgram p(ORBISK_BINARY, dir, CProgram::Options());
    ASSERT_TRUE(p.Started());
    // The game thread reads the file first of all it does.
    ASSERT_TRUE(p.WaitForThread("orbisk-game", 30000)) << Describe(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto asked = std::chrono::steady_clock::now();
    p.Signal(SIGTERM);
    ASSERT_TRUE(p.Wait(10000)) << "did not end within 10 s of the close";
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(ms, 1000.0) << Describe(p);
    ASSERT_TRUE(p.Exited()) << Describe(p);
    EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
    EXPECT_EQ(p.Stderr(), "");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"registry.reg"});
    EXPECT_TRUE(ReadFile(folder + "/registry.reg") == text) << "the file was written over";
}

// When a save cannot be made, its one line names what failed and the
// system's own reason for it.
TEST(RegistryFaults, ASaveThatFailsSaysTheRealCause)
{
    struct Case
    {
        const char* what;
        bool needsPermissions;
        std::function<void(const std::string& dir)> make;
        const char* says;
    } cases[] = {
        {"a file where the configuration folder would be", false,
         [](const std::string& dir) { WriteFile(dir + "/config", "a file\n"); },
         "cannot create the folder %/config/orbisk: Not a directory"},
        {"a configuration folder the user may not write", true,
         [](const std::string& dir) {
             fs::create_directories(dir + "/config");
             fs::permissions(dir + "/config", fs::perms(0555));
         },
         "cannot create the folder %/config/orbisk: Permission denied"},
        {"a game folder the user may not write", true,
         [](const std::string& dir) {
             fs::create_directories(dir + "/config/orbisk");
             fs::permissions(dir + "/config/orbisk", fs::perms(0555));
         },
         "cannot create a temporary file in %/config/orbisk: Permission denied"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string dir = Scratch("savecause", true);
        c.make(dir);
        CProgram::Options options;
        options.boundByPermissions = c.needsPermissions;
        CProgram p(ORBISK_BINARY, dir, options);
        RunAWhileAndQuit(p, 10000);
        auto lines = p.StderrLines();
        ASSERT_EQ(lines.size(), 1u) << p.Stderr();
        std::string says = c.says;
        says.replace(says.find('%'), 1, dir);
        EXPECT_NE(lines[0].find("registry not saved"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(says), std::string::npos) << lines[0] << "\nwanted: " << says;
        std::error_code ignored;
        fs::permissions(dir + "/config", fs::perms::owner_all, ignored);
        fs::permissions(dir + "/config/orbisk", fs::perms::owner_all, ignored);
    }
}

// A file the user may not read, in a folder the user may not write, can be
// neither read nor moved aside: one line says so, and nothing more is said
// (or written) when the game saves.
TEST(RegistryFaults, AnUnreadableFileInAReadOnlyFolderSaysOneLine)
{
    const std::string dir = Scratch("unreadable", true);
    const std::string folder = dir + "/config/orbisk";
    WriteFile(folder + "/registry.reg", kRegistryLackingAVolume);
    fs::permissions(folder + "/registry.reg", fs::perms::none);
    fs::permissions(folder, fs::perms(0555));
    CProgram::Options options;
    options.boundByPermissions = true;
    CProgram p(ORBISK_BINARY, dir, options);
    RunAWhileAndQuit(p, 10000);
    auto lines = p.StderrLines();
    ASSERT_EQ(lines.size(), 1u) << p.Stderr();
    EXPECT_NE(lines[0].find("could not be read"), std::string::npos) << lines[0];
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(folder + "/registry.reg", fs::perms::owner_read);
    EXPECT_EQ(ReadFile(folder + "/registry.reg"), kRegistryLackingAVolume);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"registry.reg"});
}
