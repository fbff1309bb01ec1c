// The tick count, the steady and virtual clocks, and calendar times.

#include <time.h>

#include <chrono>

#include "platform/internal.h"
#include "platform/testcontrol.h"

namespace platform_detail
{

namespace
{

// While this is on, NowMicros answers from g_virtualMicros, so the tick count,
// PlatformSteadyMicroseconds and a local time set by a test all follow the virtual clock.
// GetSystemTime stays on the real clock.
std::atomic<bool> g_virtualOn{false};
std::atomic<int64_t> g_virtualMicros{0};
std::atomic<bool> g_waitsAdvance{true};

// The local calendar clock a test set: its time in 100 ns units since 1601,
// and the clock reading (NowMicros) at which it showed that time.
std::mutex g_localTimeMutex;
// These three fields belong together and are read and written under g_localTimeMutex. The time to
// show is g_localTimeUnits plus ten units for each microsecond since g_localTimeSetAt.
bool g_localTimeSet = false;
uint64_t g_localTimeUnits = 0;
int64_t g_localTimeSetAt = 0;

int64_t SteadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFrom1601(int64_t year, int64_t month, int64_t day)
{
    // Shift the year to start in March so that the leap day comes last.
    year -= month <= 2;
    // Rounds down for negative years too: -1 gives (-1 - 399) / 400 = -1, where plain division
    // would give 0 and leave yoe negative.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    // Counts months from March: March is 0, December 9, January 10, February 11.
    const int64_t mp = (month + 9) % 12;
    // The fraction yields the days before month mp without a table: April (1) gives 155 / 5 = 31,
    // May (2) gives 308 / 5 = 61.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysFrom0000 = era * 146097 + doe; // days since 0000-03-01
    // 1601-01-01 is day 584694 after 0000-03-01.
    return daysFrom0000 - 584694;
}

// The inverse of DaysFrom1601, with the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(int64_t daysSince1601, int64_t* year, int* month, int* day)
{
    const int64_t z = daysSince1601 + 584694;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days so that dividing by 365 cannot run into the next year. On an era's
    // last day, 146096, it gives (146096 - 100 + 4 - 1) / 365 = 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 30 gives 152 / 153 = 0, still March, and day 31 gives 157 /
    // 153 = 1, April.
    const int64_t mp = (5 * doy + 2) / 153;
    *day = (int)(doy - (153 * mp + 2) / 5 + 1);
    *month = (int)(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2);
}

constexpr uint64_t kUnitsPerSecond = 10000000ull;
constexpr uint64_t kUnitsPerDay = kUnitsPerSecond * 86400ull;

uint64_t ToUnits(const FILETIME& time)
{
    return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
}

void FromUnits(uint64_t units, FILETIME* time)
{
    time->dwLowDateTime = (DWORD)units;
    time->dwHighDateTime = (DWORD)(units >> 32);
}

void FromTm(const struct tm& t, long nanoseconds, SYSTEMTIME* out)
{
    out->wYear = (WORD)(t.tm_year + 1900);
    out->wMonth = (WORD)(t.tm_mon + 1);
    out->wDayOfWeek = (WORD)t.tm_wday;
    out->wDay = (WORD)t.tm_mday;
    out->wHour = (WORD)t.tm_hour;
    out->wMinute = (WORD)t.tm_min;
    // A leap second arrives as 60; it is held at 59 because SystemTimeToFileTime refuses anything
    // higher.
    out->wSecond = (WORD)(t.tm_sec > 59 ? 59 : t.tm_sec);
    out->wMilliseconds = (WORD)(nanoseconds / 1000000);
}

} // namespace

int64_t NowMicros()
{
    return g_virtualOn.load() ? g_virtualMicros.load() : SteadyMicros();
}

bool VirtualClockOn()
{
    return g_virtualOn.load();
}

bool VirtualWaitsAdvance()
{
    return g_waitsAdvance.load();
}

// Wakes the waiters after a change of the virtual clock. The clock is not
// guarded by the core lock, so a waiter may have read it just before the
// change and not yet be asleep: taking the lock once waits until it is, and
// the notification then cannot pass it by.
void NotifyClockChange()
{
    // Callers must not hold core.mutex already, as it is not recursive.
    Core& core = GetCore();
    std::lock_guard<std::mutex> lock(core.mutex);
    WakeAllWaiters(core);
    core.changed.notify_all();
}

void AdvanceVirtualMicros(int64_t micros)
{
    // The clock is only moved forwards here; zero or a negative amount still wakes the waiters.
    if (micros > 0)
        g_virtualMicros.fetch_add(micros);
    NotifyClockChange();
}

void AdvanceVirtualTo(int64_t untilMicros)
{
    int64_t now = g_virtualMicros.load();
    // A failed exchange reloads now, so the clock never goes back: if another thread moves it from
    // 5000 to 9000 while this one aims for 8000, the loop ends and 9000 stays.
    while (now < untilMicros && !g_virtualMicros.compare_exchange_weak(now, untilMicros))
    {
    }
    NotifyClockChange();
}

} // namespace platform_detail

using namespace platform_detail;

void TestSetVirtualClock(bool on, DWORD startTick)
{
    // A local calendar clock a test set goes on from where it stands.
    std::lock_guard<std::mutex> lock(g_localTimeMutex);
    if (g_localTimeSet)
    {
        // Must be read before the clock is switched, since g_localTimeSetAt is a reading of the
        // old one. Two seconds elapsed add 2000000 * 10 units.
        int64_t elapsed = NowMicros() - g_localTimeSetAt;
        g_localTimeUnits += (uint64_t)(elapsed > 0 ? elapsed : 0) * 10u;
    }
    // Stored before the switch goes on, so that a reader who sees the virtual clock on also sees
    // its start value.
    g_virtualMicros.store((int64_t)startTick * 1000);
    g_virtualOn.store(on);
    // Taken again from the clock now in force; otherwise the next elapsed time would mix readings
    // of two clocks.
    g_localTimeSetAt = NowMicros();
    if (!on)
        g_waitsAdvance.store(true);
    // Takes the core lock while g_localTimeMutex is held, so code holding the core lock must not
    // call GetLocalTime, or the two could deadlock.
    NotifyClockChange();
}

void TestSetVirtualWaitsAdvanceClock(bool on)
{
    g_waitsAdvance.store(on);
    NotifyClockChange();
}

int TestVirtualClockWaiters()
{
    return GetCore().virtualClockWaiters.load();
}

bool TestVirtualClockOn()
{
    return g_virtualOn.load();
}

void TestAdvanceClock(DWORD milliseconds)
{
    AdvanceVirtualMicros((int64_t)milliseconds * 1000);
}

int64_t PlatformSteadyMicroseconds()
{
    return NowMicros();
}

void PlatformSleepMicroseconds(int64_t microseconds)
{
    if (microseconds <= 0)
        return;
    if (VirtualClockOn())
    {
        // A virtual sleep moves the clock itself and returns at once, whatever VirtualWaitsAdvance
        // says.
        AdvanceVirtualMicros(microseconds);
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

DWORD GetTickCount()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days. Unsigned subtraction still gives the right
    // interval across the wrap: 5 - 0xFFFFFFFB = 10.
    return (DWORD)(uint64_t)(NowMicros() / 1000);
}

void GetSystemTime(LPSYSTEMTIME time)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm t;
    gmtime_r(&now.tv_sec, &t);
    FromTm(t, now.tv_nsec, time);
}

void GetLocalTime(LPSYSTEMTIME time)
{
    {
        std::lock_guard<std::mutex> lock(g_localTimeMutex);
        if (g_localTimeSet)
        {
            int64_t elapsed = NowMicros() - g_localTimeSetAt;
            FILETIME file;
            FromUnits(g_localTimeUnits + (uint64_t)(elapsed > 0 ? elapsed : 0) * 10u, &file);
            FileTimeToSystemTime(&file, time);
            return;
        }
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm t;
    localtime_r(&now.tv_sec, &t);
    FromTm(t, now.tv_nsec, time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, LPFILETIME out)
{
    // The month must be checked here because it indexes kDays below; the day's upper limit waits
    // for the month's length. wDayOfWeek is ignored. Up to year 30827 the result stays below 2^63,
    // which FileTimeToSystemTime can take back.
    if (!in || !out || in->wYear < 1601 || in->wYear > 30827 || in->wMonth < 1 || in->wMonth > 12 || in->wDay < 1 ||
        in->wHour > 23 || in->wMinute > 59 || in->wSecond > 59 || in->wMilliseconds > 999)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // So 1900 has no leap day, while 2000 has one.
    const bool leap = (in->wYear % 4 == 0 && in->wYear % 100 != 0) || in->wYear % 400 == 0;
    const int monthDays = kDays[in->wMonth - 1] + (in->wMonth == 2 && leap ? 1 : 0);
    if (in->wDay > monthDays)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t days = (uint64_t)DaysFrom1601(in->wYear, in->wMonth, in->wDay);
    const uint64_t seconds = (uint64_t)in->wHour * 3600 + (uint64_t)in->wMinute * 60 + in->wSecond;
    FromUnits(days * kUnitsPerDay + seconds * kUnitsPerSecond + (uint64_t)in->wMilliseconds * 10000, out);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, LPSYSTEMTIME out)
{
    if (!in || !out)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t units = ToUnits(*in);
    // Times with the top bit set are refused, so the day count below always fits a signed value.
    if (units >> 63)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t days = units / kUnitsPerDay;
    const uint64_t rest = units % kUnitsPerDay;
    int64_t year;
    int month, day;
    CivilFromDays((int64_t)days, &year, &month, &day);
    out->wYear = (WORD)year;
    out->wMonth = (WORD)month;
    out->wDay = (WORD)day;
    out->wDayOfWeek = (WORD)((days + 1) % 7); // 1601-01-01 was a Monday
    out->wHour = (WORD)(rest / (3600 * kUnitsPerSecond));
    out->wMinute = (WORD)(rest / (60 * kUnitsPerSecond) % 60);
    out->wSecond = (WORD)(rest / kUnitsPerSecond % 60);
    out->wMilliseconds = (WORD)(rest / 10000 % 1000);
    return TRUE;
}

BOOL TestSetLocalTime(const SYSTEMTIME* time)
{
    FILETIME file = {};
    // Converted before anything is changed, so a refused time leaves the earlier setting in place.
    // A null time skips this and switches back to the real calendar clock.
    if (time && !SystemTimeToFileTime(time, &file))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_localTimeMutex);
    g_localTimeSet = time != nullptr;
    g_localTimeUnits = ToUnits(file);
    g_localTimeSetAt = NowMicros();
    return TRUE;
}
