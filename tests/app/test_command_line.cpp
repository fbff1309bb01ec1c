// The program's command line: --help and --version answer on a machine with
// no display, no runtime folder and no sound device, and touch nothing;
// anything else is refused with the usage on standard error and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/faults/Program.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

// What one finished run left behind, copied out so that it can be checked after the process object
// is gone.
struct Outcome
{
    int status;
    std::string out;
    std::string err;
    bool touched;   // a runtime or configuration folder was made
};

// The program on a bare machine: nothing to show a window on, no audio, and a
// runtime and a configuration folder that do not exist yet.
Outcome RunWith(const std::string& name, const std::vector<std::string>& args)
{
    std::string dir = Scratch(name);
    CProgram::Options options;
    options.args = args;
    // With both display variables gone and SDL held to its x11 driver, an attempt to open a window
    // would fail and show in the status or the output.
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.set["SDL_VIDEODRIVER"] = "x11";
    options.set["SDL_AUDIODRIVER"] = "no-such-audio-driver";
    // These folders are only named here, not made, so one that exists after the run came from the
    // program.
    options.set["XDG_RUNTIME_DIR"] = dir + "/run";
    options.set["XDG_CONFIG_HOME"] = dir + "/config";
    options.set["HOME"] = dir + "/home";
    Outcome run{-1, "", "", false};
    {
        // The inner block ends the process object before the folders are looked at.
        CProgram p(ORBISK_BINARY, dir, options);
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
        EXPECT_TRUE(p.Wait(10000)) << "still running";
        run.status = p.ExitStatus();
        run.out = p.Stdout();
        run.err = p.Stderr();
    }
    // The home folder counts as well, so a file put there instead of in the two XDG folders is
    // noticed.
    run.touched = fs::exists(dir + "/run") || fs::exists(dir + "/config") || fs::exists(dir + "/home");
    return run;
}

}  // namespace

TEST(CommandLine, HelpAndVersionAnswerOnABareMachine)
{
    Outcome help = RunWith("help", {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    // rfind with position 0 can only match at the very start, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: orbisk [--help | --version | --replay CODE-OR-FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  --version  "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("  --replay CODE-OR-FILE\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("registry.reg"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_FALSE(help.touched);

    Outcome version = RunWith("version", {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    // The whole output is compared, so any extra line fails; ORBISK_VERSION must be a string
    // literal to join its neighbours.
    EXPECT_EQ(version.out, "orbisk " ORBISK_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_FALSE(version.touched);
}

TEST(CommandLine, AnythingElseIsRefusedWithTheUsage)
{
    // The expected usage is taken from a real --help run, so a refusal has to print the same text
    // and the wording is not repeated here.
    const std::string usage = RunWith("usage", {"--help"}).out;
    // An empty usage would let the cases below pass with the complaint alone, so the test stops
    // here.
    ASSERT_FALSE(usage.empty());
    struct Case
    {
        std::vector<std::string> args;
        const char* complaint;
    };
    // Options must match exactly, an empty argument is still an argument, and two options are
    // refused even when each is valid alone.
    const Case cases[] = {
        {{"--bogus"}, "orbisk: unknown option '--bogus'\n"},
        {{"-h"}, "orbisk: unknown option '-h'\n"},
        {{"--help=yes"}, "orbisk: unknown option '--help=yes'\n"},
        {{"--"}, "orbisk: unknown option '--'\n"},
        {{"scores.reg"}, "orbisk: unexpected argument 'scores.reg'\n"},
        {{""}, "orbisk: unexpected argument ''\n"},
        {{"--help", "--version"}, "orbisk: one option at most\n"},
        {{"--version", "extra"}, "orbisk: one option at most\n"},
        {{"--replay"}, "orbisk: --replay takes one code or file\n"},
        {{"--replay", "a", "b"}, "orbisk: --replay takes one code or file\n"},
    };
    // Numbers the runs, refused0 to refused9, so that each case has its own scratch name.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.complaint);
        Outcome run = RunWith("refused" + std::to_string(n++), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // The complaint comes first and the usage follows directly, with nothing before, between
        // or after them.
        EXPECT_EQ(run.err, c.complaint + usage);
        EXPECT_FALSE(run.touched);
    }
}

TEST(CommandLine, AReplayThatDoesNotAddUpIsRefusedBeforeAnyWindow)
{
    // One code without the expected form, one with a known version but a damaged body, and one
    // whose prefix carries version 7, which the message repeats.
    const struct
    {
        const char* code;
        const char* says;
    } cases[] = {
        {"hello", "orbisk: refused: not a replay code\n"},
        {"ORBISK1-0000", "orbisk: refused: damaged: cut short or changed\n"},
        {"ORBISK7-ABCD", "orbisk: refused: made by another version of Orbisk (code version 7)\n"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        Outcome run = RunWith("replay" + std::to_string(n++), {"--replay", c.code});
        // Status 1, not 2, and no usage text: the command line was well formed and only the code
        // was refused.
        EXPECT_EQ(run.status, 1) << c.code;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.says);
        EXPECT_FALSE(run.touched) << "a refused code changes nothing";
    }
}
