// The program's entry: fills the two configuration records, registers the
// screens, runs the application and returns what the run returned.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/GameApp.h"
#include "app/ProgramConfig.h"
#include "app/Screen.h"
#include "platform/windows.h"
#include "sound/SoundSystem.h"

#if defined(ORBISK_HAVE_SCREENS)
#include "screens/ScreenSetup.h"
#endif

namespace
{
// Error texts are kept in 16-bit characters; standard error takes UTF-8.
void PrintError(const WCHAR* text, const char* reason)
{
    std::string line;
    for (const WCHAR* p = text; p && *p; ++p)
    {
        DWORD c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (DWORD)(*++p - 0xDC00);
        if (c == '\n')
            c = ' ';
        if (c < 0x80)
            line += (char)c;
        else if (c < 0x800)
            line += {(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            line += {(char)(0xE0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
        else
            line += {(char)(0xF0 | (c >> 18)), (char)(0x80 | ((c >> 12) & 0x3F)), (char)(0x80 | ((c >> 6) & 0x3F)),
                     (char)(0x80 | (c & 0x3F))};
    }
    std::fprintf(stderr, "orbisk: %s%s\n", line.c_str(), reason);
}

// Why there may be no window at all: nothing names a display to open.
const char* MissingDisplayReason()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return " (no display: neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return "";
}
}  // namespace

int main()
{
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
            PrintError(app.GetErrorText(), MissingDisplayReason());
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
