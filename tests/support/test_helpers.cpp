// Resource strings, the tick count and the date stamps.
#include <gtest/gtest.h>

#include <string>

#include "platform/resourcetable.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "support/Helpers.h"

namespace
{
// Copies the text into a standard string, which the test macros can compare and print.
std::u16string Text(const CWideString& s)
{
    return std::u16string(s.CStr());
}

// Works out the expected stamp apart from the code under test. FILETIME counts units of 100 ns
// from the start of 1601, and a minute has 60 * 10,000,000 = 600,000,000 of them. Seconds stay 0,
// so the division is exact.
DWORD StampOf(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    FILETIME file = {};
    EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
    uint64_t units = ((uint64_t)file.dwHighDateTime << 32) | file.dwLowDateTime;
    return (DWORD)(units / 600000000u);
}

// Widens character by character, which is right for ASCII only; the date text has nothing else.
std::u16string Ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}
}  // namespace

TEST(Helpers, LoadResourceStringTakesAtMost255Characters)
{
    // The table holds pointers to this text and to the entries, so all of them are static and
    // outlive the registration.
    static const std::u16string longText(300, u'x');
    static const PLATFORM_STRING strings[] = {
        {302, u"You need to range planets", 25},
        {400, longText.c_str(), (DWORD)longText.size()},
    };
    static const PLATFORM_RESOURCE_TABLE table = {nullptr, 0, strings, 2};
    // The table in force is put back at the end, so other tests in the same program find their
    // resources.
    const PLATFORM_RESOURCE_TABLE* before = PlatformRegisteredResources();
    PlatformRegisterResources(&table);

    EXPECT_EQ(Text(LoadResourceString(302)), u"You need to range planets");
    EXPECT_EQ(Text(LoadResourceString(9999)), u"");
    EXPECT_EQ(Text(LoadResourceString(400)), std::u16string(255, u'x'));

    PlatformRegisterResources(before);
}

TEST(Helpers, FormatMinutes)
{
    struct Case
    {
        DWORD stamp;
        std::u16string want;
    } cases[] = {
        {0, u"1/1/1601 0:0"},
        {StampOf(2004, 6, 14, 15, 5), u"6/14/2004 15:5"},
        {StampOf(2004, 12, 25, 23, 59), u"12/25/2004 23:59"},   // 16 characters, whole
        {StampOf(2026, 2, 28, 0, 0), u"2/28/2026 0:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FormatMinutes(c.stamp)), c.want) << c.stamp;
    // Ten characters of date, a space and five of time: the longest form that a four-digit year
    // can give.
    EXPECT_EQ(FormatMinutes(StampOf(2004, 12, 25, 23, 59)).Length(), 16);
    EXPECT_GT(StampOf(2004, 6, 14, 15, 5), 211000000u);   // 21st-century stamps lie near 212 million
}

TEST(Helpers, NowAsMinutesIsTheLocalTimeWithoutSeconds)
{
    // Read the clock on both sides, so that a minute that turns meanwhile
    // cannot fail the comparison.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        SYSTEMTIME before = {};
        GetLocalTime(&before);
        DWORD stamp = NowAsMinutes();
        SYSTEMTIME after = {};
        GetLocalTime(&after);
        // If the minute changed between the two readings, the stamp may belong to either one, so
        // the attempt is thrown away.
        if (before.wMinute != after.wMinute)
            continue;
        char want[64];
        std::snprintf(want, sizeof want, "%d/%d/%d %d:%d", before.wMonth, before.wDay, before.wYear, before.wHour,
                      before.wMinute);
        EXPECT_EQ(Text(FormatMinutes(stamp)), Ascii(want));
        EXPECT_EQ(stamp, StampOf(before.wYear, before.wMonth, before.wDay, before.wHour, before.wMinute));
        return;
    }
    ADD_FAILURE() << "the minute kept turning";
}

TEST(Helpers, GetTicksWraps)
{
    // The start is 6 below 2^32, so 10 ticks later the 32-bit count has passed zero and stands at
    // 4.
    TestSetVirtualClock(true, 4294967290u);
    EXPECT_EQ(GetTicks(), 4294967290u);
    TestAdvanceClock(10);
    EXPECT_EQ(GetTicks(), 4u);
    // Back to the real clock, or later tests in this process would keep the virtual one.
    TestSetVirtualClock(false);
}
