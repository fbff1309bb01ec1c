#include "support/Helpers.h"

#include <cstdio>

#include "platform/windows.h"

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
