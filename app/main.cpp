// The program's entry: answers --help and --version, fills the two
// configuration records, registers the screens, runs the application and
// returns what the run returned.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameApp.h"
#include "app/ProgramConfig.h"
#include "app/Screen.h"
#include "platform/windows.h"
#include "sound/SoundSystem.h"
#include "support/Translate.h"

#if defined(ORBISK_HAVE_SCREENS)
#include "screens/ReplayStart.h"
#include "screens/ScreenSetup.h"
#endif

namespace
{
// Error texts are kept in 16-bit characters; standard error takes UTF-8.
void PrintError(const WCHAR* text, const char* reason)
{
    std::string line;
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size > 0)
    {
        line.assign((size_t)size, '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, line.data(), size, nullptr, nullptr);
        line.resize((size_t)size - 1);
    }
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "orbisk: %s%s\n", line.c_str(), reason);
}

// Why there may be no window at all: nothing names a display to open, or
// the desktop's own reason (a display that cannot be opened).
std::string MissingDisplayReason()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        // TRANSLATORS: standard error, after "orbisk: Could not create main window."
        return std::string(" (") + TrText("no display: neither DISPLAY nor WAYLAND_DISPLAY is set") + ")";
    const std::string reason = GetWindowFailureReason();
    return reason.empty() ? std::string() : " (" + reason + ")";
}

// TRANSLATORS: the answer to "orbisk --help" on a terminal; keep the option
// names, the variable names and the file names as they are.
const char kUsage[] = TrNoop(
    "Usage: orbisk [--help | --version | --replay CODE-OR-FILE]\n"
    "Orbisk, a puzzle game: line up planets of five colours before the field fills up.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "  --replay CODE-OR-FILE\n"
    "             check a shared replay code (or a file holding one, as the game\n"
    "             writes to $XDG_DATA_HOME/orbisk/replays/) and watch it\n"
    "\n"
    "Settings and high scores are kept in $XDG_CONFIG_HOME/orbisk/registry.reg\n"
    "(ORBISK_REGISTRY_FILE names another file). The keys are listed in orbisk(6).\n");
}  // namespace

int main(int argc, char** argv)
{
    // These answer without a display, a runtime folder or a sound device;
    // a replay is checked before any window opens.
    bool replay = argc == 3 && std::strcmp(argv[1], "--replay") == 0;
    if (replay)
    {
#if defined(ORBISK_HAVE_SCREENS)
        if (PrepareReplayStart(argv[2]) != 0)
            return 1;
#else
        return 2;
#endif
    }
    if (argc > 1 && !replay)
    {
        InitLanguage(nullptr);
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        {
            std::fputs(TrText(kUsage), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        {
            std::fputs("orbisk " ORBISK_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[1], "--replay") == 0)
            std::fprintf(stderr, "orbisk: %s\n", TrText("--replay takes one code or file"));
        else if (argc > 2)
            std::fprintf(stderr, "orbisk: %s\n", TrText("one option at most"));
        else
            std::fprintf(stderr, "orbisk: %s '%s'\n",
                         argv[1][0] == '-' ? TrText("unknown option") : TrText("unexpected argument"), argv[1]);
        std::fputs(TrText(kUsage), stderr);
        return 2;
    }

    // Before any thread starts: the language lives in the environment.
    InitLanguage(nullptr);

    AppConfig config;
    FillAppConfig(config, GetModuleHandleW(nullptr));
    SoundConfig sound;
    FillSoundConfig(sound);

#if defined(ORBISK_HAVE_SCREENS)
    RegisterProgramScreens();
#endif

    int result;
    {
        CGameApp app(config, sound);
        g_app = &app;
        result = (int)app.Run();
        // A failure that ended the run before any window existed has no
        // error box: say it on standard error.
        if (result != 0 && app.GetErrorText()[0] && !app.WasErrorShown())
            PrintError(app.GetErrorText(), MissingDisplayReason().c_str());
        // An error shown at shutdown ends the run, too, but as a failure.
        if (result == 0 && app.WasErrorShown())
            result = 1;
    }
    // The exit status keeps only the low eight bits: a failure whose low
    // byte is zero must not read as success.
    if (result != 0 && (result & 0xFF) == 0)
        result = 1;
    return result;
}
