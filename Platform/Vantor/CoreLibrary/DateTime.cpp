/*
 * Implements calendar arithmetic for DateTime and TimeSpan, both held as one count of
 * 100-nanosecond ticks. Parts are range-checked and folded into ticks counted from 0001-01-01, and
 * the getters and ToString split the day number back into year, month and day. Functions that take
 * outside values raise before an unrepresentable result is stored. The only shared state is the
 * test clock, which replaces the system clock in GetNow while it is set.
 */
#include "Platform/Vantor/CoreLibrary/DateTime.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "Platform/Vantor/VantorException.h"

namespace vantor
{
namespace
{
// Entry m - 1 is the days before month m and entry m the days up to its end, so the thirteenth
// entry closes December.
constexpr int32_t kDaysToMonth365[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
// Days of the 400-, 100- and 4-year cycles.
constexpr int32_t kDaysPer400Years = 146097;
constexpr int32_t kDaysPer100Years = 36524;
constexpr int32_t kDaysPer4Years = 1461;

// A separate flag marks the override, because tick 0 is itself a valid time.
bool s_HasTestNow = false;
int64_t s_TestNowTicks = 0;

bool IsLeapYear(int32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Whole days from 0001-01-01 to January 1 of the year. For 2001, y is 2000: 730000 + 500 - 20 + 5
// = 730485.
int64_t DaysBeforeYear(int32_t year)
{
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Year, month (1-12) and day (1-31) of the day number since 0001-01-01.
void SplitDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    int64_t n = days;
    const int64_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int64_t y100 = n / kDaysPer100Years;
    // The last day of a 400-year cycle would divide into a fifth century, since that cycle is one
    // day longer than four centuries. Day 146096 gives 4 here; held at 3, it comes out as
    // 0400-12-31.
    if (y100 == 4)
        y100 = 3;
    n -= y100 * kDaysPer100Years;
    const int64_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int64_t y1 = n / 365;
    // Likewise, the last day of a leap year ending a 4-year cycle leaves n at 1460, and 1460 / 365
    // is 4.
    if (y1 == 4)
        y1 = 3;
    n -= y1 * 365;
    year = int32_t(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    int32_t m = 1;
    // Ends by December at the latest, because n is below the year's length, which is the table's
    // last entry.
    while (n >= table[m])
        ++m;
    month = m;
    day = int32_t(n - table[m - 1] + 1);
}

[[noreturn]] void RaiseOutOfRange(const char* what)
{
    RaiseArgumentOutOfRangeException("%s", what);
}
} // namespace

TimeSpan TimeSpan::FromSeconds(double seconds)
{
    if (std::isnan(seconds))
        RaiseArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
    const double milliseconds = std::round(seconds * 1000.0);
    // The tick range in milliseconds (2^63 ticks / 10^4), bounds excluded so the product cannot wrap.
    constexpr double kLimit = 922337203685477.0;
    // Checked before the cast, as converting an out-of-range double to an integer is undefined.
    // Infinities are refused here too.
    if (!(milliseconds <= kLimit && milliseconds >= -kLimit))
        RaiseByClass(ClassOf<OverflowException>(), "TimeSpan overflowed because the duration is too long.");
    return {int64_t(milliseconds) * kTicksPerMillisecond};
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second)
{
    // The month must be checked before it indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        RaiseOutOfRange("Year, Month, and Day parameters describe an un-representable DateTime.");
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    if (day < 1 || day > table[month] - table[month - 1])
        RaiseOutOfRange("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        RaiseOutOfRange("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    // For 2000-03-01: 730119 days before the year, plus 60 for January and February, plus 1 - 1,
    // gives 730179.
    const int64_t days = DaysBeforeYear(year) + table[month - 1] + day - 1;
    return {days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond};
}

DateTime DateTime::FromTicks(int64_t ticks)
{
    if (ticks < 0 || ticks > kMaxTicks)
        RaiseOutOfRange("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    return {ticks};
}

DateTime DateTime::GetNow()
{
    if (s_HasTestNow)
        return {s_TestNowTicks};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second can be reported as 60, which FromParts would refuse, so it is held at 59.
    const DateTime whole = FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59);
    return {whole._ticks + now.tv_nsec / 100};
}

void DateTime::SetTestNow(DateTime now)
{
    s_HasTestNow = true;
    s_TestNowTicks = now._ticks;
}

void DateTime::ClearTestNow()
{
    s_HasTestNow = false;
}

int32_t DateTime::GetYear() const
{
    int32_t year, month, day;
    SplitDays(_ticks / kTicksPerDay, year, month, day);
    return year;
}

int32_t DateTime::GetMonth() const
{
    int32_t year, month, day;
    SplitDays(_ticks / kTicksPerDay, year, month, day);
    return month;
}

int32_t DateTime::GetDay() const
{
    int32_t year, month, day;
    SplitDays(_ticks / kTicksPerDay, year, month, day);
    return day;
}

DateTime DateTime::AddDays(double days) const
{
    // Inherits the rounding to whole milliseconds and the range checks; half a day becomes
    // 43,200,000 ms.
    return AddMilliseconds(days * 86'400'000.0);
}

DateTime DateTime::AddMilliseconds(double value) const
{
    // The default rounding mode rounds halves to the even neighbour.
    const double milliseconds = std::nearbyint(value);
    constexpr double kRange = double(kMaxTicks / kTicksPerMillisecond) + 1.0;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused. The
    // bound also keeps the multiplication below from overflowing.
    if (!(milliseconds > -kRange && milliseconds < kRange))
        RaiseOutOfRange("The added or subtracted value results in an un-representable DateTime.");
    const int64_t ticks = _ticks + int64_t(milliseconds) * kTicksPerMillisecond;
    // A permitted offset can still carry this particular time below zero or past the maximum.
    if (ticks < 0 || ticks > kMaxTicks)
        RaiseOutOfRange("The added or subtracted value results in an un-representable DateTime.");
    return {ticks};
}

// Month comes first and the clock has 24 hours, whatever the locale: midnight on 1 March 2000
// reads "03/01/2000 00:00:00". Fractions of a second are dropped.
ManagedString* DateTime::ToString() const
{
    int32_t year, month, day;
    SplitDays(_ticks / kTicksPerDay, year, month, day);
    char text[48]; // room for any int32 the compiler cannot bound
    std::snprintf(text, sizeof(text), "%02" PRId32 "/%02" PRId32 "/%04" PRId32 " %02" PRId32 ":%02" PRId32
                  ":%02" PRId32, month, day, year, GetHour(), GetMinute(), GetSecond());
    return StringNew(text);
}

VANTOR_DESCRIBE_CORE_EXCEPTION(ArithmeticException, "System", SystemException)
VANTOR_DESCRIBE_CORE_EXCEPTION(OverflowException, "System", ArithmeticException)
VANTOR_DESCRIBE_CORE_EXCEPTION(DivideByZeroException, "System", ArithmeticException)

VANTOR_CLASS_BEGIN(TimeSpan, "System", "TimeSpan", ValueType, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(_ticks, kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DateTime, "System", "DateTime", ValueType, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(_ticks, kFieldPrivate)
VANTOR_CLASS_END()
} // namespace vantor
