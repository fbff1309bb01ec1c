// Tick count and calendar conversions: file times count 100 ns since
// 1 January 1601 on the proleptic Gregorian calendar.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace
{

uint64_t Units(const FILETIME& f)
{
    return ((uint64_t)f.dwHighDateTime << 32) | f.dwLowDateTime;
}

FILETIME FromUnits(uint64_t units)
{
    return FILETIME{(DWORD)units, (DWORD)(units >> 32)};
}

constexpr uint64_t kDay = 864000000000ull;

TEST(PlatformTime, CalendarDatesAndFileTimesAgree)
{
    struct Case
    {
        SYSTEMTIME date; // day of week checked on the way back
        uint64_t units;
    } cases[] = {
        // The epoch itself, a Monday.
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1601, 1, 2, 2, 0, 0, 0, 1}, kDay + 10000},
        // 1601..1969: 369 years with 89 leap days.
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 134774ull * kDay},
        // 1900 is not a leap year: 28 February is followed by 1 March.
        {{1900, 2, 3, 28, 23, 59, 59, 999}, 109265ull * kDay + 863999990000ull},
        {{1900, 3, 4, 1, 0, 0, 0, 0}, 109266ull * kDay},
        // 2000 is: 29 February exists.
        {{2000, 2, 2, 29, 12, 0, 0, 0}, 145790ull * kDay + kDay / 2},
        {{2004, 6, 1, 14, 15, 5, 0, 0}, 147357ull * kDay + (15ull * 3600 + 5 * 60) * 10000000ull},
        // Two-digit month, day, hour and minute: "12/31/2026 23:59".
        {{2026, 12, 4, 31, 23, 59, 0, 0}, 155592ull * kDay + (23ull * 3600 + 59 * 60) * 10000000ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.date.wYear) + "-" + std::to_string(c.date.wMonth) + "-" +
                     std::to_string(c.date.wDay));
        FILETIME file{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.date, &file));
        EXPECT_EQ(Units(file), c.units);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&file, &back));
        EXPECT_EQ(back.wYear, c.date.wYear);
        EXPECT_EQ(back.wMonth, c.date.wMonth);
        EXPECT_EQ(back.wDay, c.date.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.date.wDayOfWeek);
        EXPECT_EQ(back.wHour, c.date.wHour);
        EXPECT_EQ(back.wMinute, c.date.wMinute);
        EXPECT_EQ(back.wSecond, c.date.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.date.wMilliseconds);
    }
}

TEST(PlatformTime, TheUnixEpochHasItsWellKnownFileTime)
{
    SYSTEMTIME unix{1970, 1, 0, 1, 0, 0, 0, 0};
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&unix, &file));
    EXPECT_EQ(Units(file), 116444736000000000ull);
}

TEST(PlatformTime, ImpossibleDatesAreRefused)
{
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0}, {1900, 2, 0, 29, 0, 0, 0, 0},
        {2000, 13, 0, 1, 0, 0, 0, 0},  {2000, 0, 0, 1, 0, 0, 0, 0},  {2000, 4, 0, 31, 0, 0, 0, 0},
        {2000, 1, 0, 0, 0, 0, 0, 0},   {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 60, 0, 0},
        {2000, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& date : bad)
    {
        FILETIME file{123, 456};
        EXPECT_FALSE(SystemTimeToFileTime(&date, &file)) << date.wYear << "-" << date.wMonth << "-" << date.wDay;
    }
}

TEST(PlatformTime, EveryDayOfFourCenturiesRoundTrips)
{
    // 1601..2001 holds every pattern of leap years once.
    SYSTEMTIME previous{};
    for (uint64_t day = 0; day < 146097; ++day)
    {
        FILETIME file = FromUnits(day * kDay);
        SYSTEMTIME date{};
        ASSERT_TRUE(FileTimeToSystemTime(&file, &date));
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&date, &back));
        ASSERT_EQ(Units(back), day * kDay);
        ASSERT_EQ(date.wDayOfWeek, (day + 1) % 7);
        if (day > 0)
        {
            ASSERT_TRUE(date.wDay == previous.wDay + 1 || date.wDay == 1) << day;
        }
        previous = date;
    }
}

TEST(PlatformTime, LocalTimeIsTheCalendarOfNow)
{
    setenv("TZ", "XXX-2", 1);
    tzset();
    SYSTEMTIME local{}, universal{};
    GetSystemTime(&universal);
    GetLocalTime(&local);
    FILETIME a{}, b{};
    ASSERT_TRUE(SystemTimeToFileTime(&universal, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
    const int64_t difference = (int64_t)(Units(b) - Units(a)) / 10000000;
    EXPECT_NEAR((double)difference, 7200.0, 5.0);
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    EXPECT_EQ(universal.wYear, utc.tm_year + 1900);
}

TEST(PlatformTime, TheTickCountWrapsOnTheVirtualClock)
{
    TestSetVirtualClock(true, 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    TestAdvanceClock(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    Sleep(1000);
    EXPECT_EQ(GetTickCount(), 0x10u + 1000);
    TestSetVirtualClock(false);
}

TEST(PlatformTime, TheRealTickCountNeverGoesBack)
{
    DWORD last = GetTickCount();
    for (int i = 0; i < 1000; ++i)
    {
        DWORD now = GetTickCount();
        ASSERT_LT(now - last, 0x80000000u); // modular: forwards or equal
        last = now;
    }
    Sleep(5);
    EXPECT_GE(GetTickCount() - last, 5u);
}

} // namespace

// Text reaching file names and standard error: UTF-16 to UTF-8.
TEST(PlatformText, WideCharToMultiByteGivesUtf8AndCountsTheTerminator)
{
    const WCHAR text[] = u"Gr\u00fc\u00df \U0001F600";
    const char expected[] = "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80";
    int need = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(need, (int)sizeof expected);   // with the terminator
    char buffer[32] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr), need);
    EXPECT_STREQ(buffer, expected);
    // A counted length converts just that much, without a terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 2, buffer, sizeof buffer, nullptr, nullptr), 2);
    // A lone surrogate becomes U+FFFD; a short buffer fails.
    const WCHAR lone[] = {0xD800, u'a', 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, buffer, sizeof buffer, nullptr, nullptr), 5);
    EXPECT_STREQ(buffer, "\xef\xbf\xbd" "a");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

// A test sets the local calendar clock; it runs on with the tick count,
// across midnight and across a restart of the virtual clock, until given back.
TEST(PlatformTime, ATestSetsTheLocalClockAndItRunsOn)
{
    SYSTEMTIME set{};
    set.wYear = 2026;
    set.wMonth = 12;
    set.wDay = 31;
    set.wHour = 23;
    set.wMinute = 59;
    set.wSecond = 58;
    TestSetVirtualClock(true, 5000);
    ASSERT_TRUE(TestSetLocalTime(&set));
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2026);
    EXPECT_EQ(now.wDay, 31);
    EXPECT_EQ(now.wSecond, 58);
    TestAdvanceClock(2500);
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2027);
    EXPECT_EQ(now.wMonth, 1);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wSecond, 0);
    EXPECT_EQ(now.wMilliseconds, 500);
    // A new start of the virtual clock does not move the calendar.
    TestSetVirtualClock(true, 4000000000u);
    GetLocalTime(&now);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wSecond, 0);

    SYSTEMTIME bad = set;
    bad.wDay = 32;
    EXPECT_FALSE(TestSetLocalTime(&bad));
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2027) << "a refused time changes nothing";

    ASSERT_TRUE(TestSetLocalTime(nullptr));
    TestSetVirtualClock(false);
    GetLocalTime(&now);
    time_t real = time(nullptr);
    struct tm local;
    localtime_r(&real, &local);
    EXPECT_EQ(now.wYear, local.tm_year + 1900);
}
