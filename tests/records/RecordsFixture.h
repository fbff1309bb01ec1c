// Registry fixtures for the high-score tests: a registry file in the test's
// scratch folder, written as text and loaded, so that any content (including
// what the program itself would never write) can be set up in one step.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "support/RegKey.h"
#include "support/RegistryLayout.h"
#include "support/WideString.h"

namespace records_fixture {

inline std::string ScratchFile(const char* name)
{
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    std::string dir = scratch ? scratch : "/tmp";
    return dir + "/" + name;
}

// The text of a registry file holding the given key sections.
inline std::string RegistryFileText(const std::string& sections)
{
    return "REGEDIT4\n\n" + sections;
}

// "[HKEY_CURRENT_USER\Software\...\Tournaments\0\<name>]" followed by lines.
inline std::string RecordSection(const std::string& subkey, const std::string& lines)
{
    return "[HKEY_CURRENT_USER\\" TOURNAMENT_KEY_TEXT "\\" + subkey + "]\n" + lines + "\n";
}

inline std::string TournamentSection()
{
    return "[HKEY_CURRENT_USER\\" SETTINGS_KEY_TEXT "]\n\n"
           "[HKEY_CURRENT_USER\\" TOURNAMENTS_KEY_TEXT "]\n\n"
           "[HKEY_CURRENT_USER\\" TOURNAMENT_KEY_TEXT "]\n\n";
}

inline std::string Dword(const char* name, unsigned value)
{
    char line[96];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, value);
    return line;
}

inline std::string Text(const char* name, const std::string& utf8)
{
    return "\"" + std::string(name) + "\"=\"" + utf8 + "\"\n";
}

// A record's three values.
inline std::string Record(unsigned score, const std::string& name, unsigned date = 212000000u)
{
    return Dword("RECORD_SCORE", score) + Dword("RECORD_FINISH_DATE", date) + Text("PLAYER_NAME", name);
}

// Writes a registry file of the sections at path; false when it cannot.
inline bool WriteRegistryFile(const std::string& path, const std::string& sections)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::string text = RegistryFileText(sections);
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

// Writes the file and points the registry at it.
inline void UseRegistry(const std::string& file, const std::string& sections)
{
    std::string path = ScratchFile(file.c_str());
    WriteRegistryFile(path, sections);
    TestRegistryUseFile(path);
}

// Number of subkeys of the tournament key as the registry holds them now.
inline int TournamentSubkeys()
{
    CRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH))
        return -1;
    return (int)key.SubKeyCount();
}

inline std::string Utf8(const CWideString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); i++)
    {
        unsigned c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.Length())
            c = 0x10000 + ((c - 0xD800) << 10) + (unsigned)(s[++i] - 0xDC00);
        if (c < 0x80)
            out += (char)c;
        else if (c < 0x800)
            out += {(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {(char)(0xE0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
        else
            out += {(char)(0xF0 | (c >> 18)), (char)(0x80 | ((c >> 12) & 0x3F)),
                    (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
    }
    return out;
}

}  // namespace records_fixture
