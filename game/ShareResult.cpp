/*
 * Turns a replay into a line of text with its code, puts that on the clipboard and saves it under
 * a name built from the replay's day or seed. ShareReplay drives the rest: an empty ShareText
 * stops it before the clipboard or a file is touched.
 */
#include "game/ShareResult.h"

#include "game/DailyChallenge.h"
#include "platform/utf8.h"
#include "platform/windows.h"

#include <cstdio>

namespace
{
std::string Utf8(const CWideString& text) { return utf8::FromUtf16(text.CStr(), (size_t)text.Length()); }

// The calendar date of a date stamp (minutes since 1601).
bool DateOf(DWORD stamp, SYSTEMTIME* date)
{
    // FILETIME counts units of 100 ns since 1601, so minutes are multiplied by 60 and by
    // 10,000,000. The stamp is widened first: the largest 32-bit stamp gives about 2.6e18, which
    // fits in 64 bits but not in 32.
    ULONGLONG units = (ULONGLONG)stamp * 60ull * 10000000ull;
    FILETIME time;
    time.dwLowDateTime = (DWORD)units;
    time.dwHighDateTime = (DWORD)(units >> 32);
    return FileTimeToSystemTime(&time, date) != FALSE;
}
}  // namespace

std::string ShareText(const CReplay& replay)
{
    std::string code = EncodeReplayCode(replay);
    if (code.empty())
        return code;
    std::string head = "Orbisk ";
    head += replay.mode ? Utf8(ChallengeCaption(replay.mode)) : "game";
    head += ": " + std::to_string(replay.score) + (replay.score == 1 ? " point" : " points");
    if (!replay.name.empty())
    {
        // The name as typed, without anything that would break the line.
        std::string name = utf8::FromUtf16(replay.name.data(), replay.name.size());
        // The cast keeps UTF-8 bytes from 0x80 up from counting as negative where char is signed;
        // they would become spaces.
        for (char& c : name)
            if ((unsigned char)c < 0x20)
                c = ' ';
        head += " by " + name;
    }
    return head + "\norbisk --replay " + code + "\n";
}

std::string ShareFileName(const CReplay& replay)
{
    char name[64];
    SYSTEMTIME date{};
    // A mode of 0, or a stamp that gives no date, falls to the seed's name.
    if (replay.mode && DateOf(replay.mode, &date))
        std::snprintf(name, sizeof name, "daily-%04u-%02u-%02u-%lu.txt", (unsigned)date.wYear, (unsigned)date.wMonth,
                      (unsigned)date.wDay, (unsigned long)replay.score);
    else
        std::snprintf(name, sizeof name, "game-%08lx-%lu.txt", (unsigned long)replay.seed,
                      (unsigned long)replay.score);
    return name;
}

bool ShareReplay(const CReplay& replay, std::string* path)
{
    std::string text = ShareText(replay);
    if (text.empty())
        return false;
    PlatformSetClipboardText(text);
    return PlatformSaveUserFile("replays", ShareFileName(replay), text, path) != FALSE;
}
