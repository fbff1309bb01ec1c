#include "support/Helpers.h"

#include <cstdio>
#include <string>

#include "platform/windows.h"
#include "support/Translate.h"

HINSTANCE g_instance = nullptr;

CWideString LoadResourceString(UINT id)
{
    WCHAR buffer[256] = {0};
    int length = LoadStringW(g_instance, id, buffer, 256);
    if (length <= 0)
        return CWideString();
    if (length > 255)
        length = 255;
    buffer[length] = 0;
    return CWideString(buffer);
}

DWORD GetTicks()
{
    return GetTickCount();
}

DWORD NowAsMinutes()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    FILETIME file = {};
    if (!SystemTimeToFileTime(&now, &file))
        return 0;
    uint64_t units = ((uint64_t)file.dwHighDateTime << 32) | file.dwLowDateTime;
    return (DWORD)(units / 10000000u / 60u);
}

CWideString FormatMinutes(DWORD stamp)
{
    uint64_t units = (uint64_t)stamp * 600000000u;
    FILETIME file;
    file.dwLowDateTime = (DWORD)units;
    file.dwHighDateTime = (DWORD)(units >> 32);
    SYSTEMTIME time = {};
    if (!FileTimeToSystemTime(&file, &time))
        return CWideString();
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%d", time.wMonth, time.wDay, time.wYear, time.wHour, time.wMinute);
    return CWideString::FromAnsi(text);
}

CWideString FormatDate(DWORD stamp)
{
    uint64_t units = (uint64_t)stamp * 600000000u;
    FILETIME file;
    file.dwLowDateTime = (DWORD)units;
    file.dwHighDateTime = (DWORD)(units >> 32);
    SYSTEMTIME time = {};
    if (!FileTimeToSystemTime(&file, &time))
        return CWideString();
    // TRANSLATORS: the order of a date in the hall of fame, the day's table and the
    // daily caption: D day, M month, Y year; DD and MM with a leading zero. Any other
    // character stands as written: "D.M.Y", "DD.MM.Y", "D/M/Y", "Y-MM-DD". At most 10
    // characters once filled in.
    const WCHAR* pattern = Tr(u"M/D/Y");
    char text[64];
    std::string out;
    for (const WCHAR* p = pattern; *p; ++p)
    {
        const bool twice = p[1] == *p;
        switch (*p)
        {
        case u'D':
            std::snprintf(text, sizeof text, twice ? "%02d" : "%d", time.wDay);
            break;
        case u'M':
            std::snprintf(text, sizeof text, twice ? "%02d" : "%d", time.wMonth);
            break;
        case u'Y':
            std::snprintf(text, sizeof text, "%d", time.wYear);
            break;
        default:
            text[0] = *p < 0x80 ? (char)*p : '?';
            text[1] = 0;
            break;
        }
        if ((*p == u'D' || *p == u'M') && twice)
            ++p;
        out += text;
    }
    return CWideString::FromAnsi(out.c_str());
}
