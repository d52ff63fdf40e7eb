#pragma once
// System.DateTime and System.TimeSpan as converted code uses them: 100-nanosecond ticks, a date and time
// built from its parts and split into them, the local date and time now, differences and day offsets,
// and time spans from seconds with their parts. A date is a plain local (kind-less) time: the local clock
// gives it and nothing converts between zones. The clock is the system's local time unless a test set a
// fixed one (DateTime::SetTestNow).

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

// System.ArithmeticException, System.OverflowException (a value outside a type's range) and
// System.DivideByZeroException (an integer division or remainder by zero).
VANTOR_CORE_EXCEPTION(ArithmeticException, SystemException);
VANTOR_CORE_EXCEPTION(OverflowException, ArithmeticException);
VANTOR_CORE_EXCEPTION(DivideByZeroException, ArithmeticException);

struct TimeSpan
{
    VANTOR_DECLARE_CLASS(TimeSpan);
    int64_t _ticks;

    // TimeSpan.FromSeconds: rounded to whole milliseconds (half away from zero). NaN raises
    // System.ArgumentException; infinities and spans beyond the 64-bit tick range raise
    // System.OverflowException.
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromTicks(int64_t ticks) { return {ticks}; }

    int64_t GetTicks() const { return _ticks; }
    // The parts carry the span's sign; hours 0-23, minutes and seconds 0-59 in magnitude.
    int32_t GetDays() const { return int32_t(_ticks / kTicksPerDay); }
    int32_t GetHours() const { return int32_t((_ticks / kTicksPerHour) % 24); }
    int32_t GetMinutes() const { return int32_t((_ticks / kTicksPerMinute) % 60); }
    int32_t GetSeconds() const { return int32_t((_ticks / kTicksPerSecond) % 60); }
    double GetTotalDays() const { return double(_ticks) / double(kTicksPerDay); }
    double GetTotalSeconds() const { return double(_ticks) / double(kTicksPerSecond); }
};

struct DateTime
{
    VANTOR_DECLARE_CLASS(DateTime);
    int64_t _ticks; // since 0001-01-01 00:00

    // 0001-01-01 00:00 to 9999-12-31 23:59:59.9999999.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    // new DateTime(year, month, day, hour, minute, second): a part out of range (or a day the month does
    // not have) raises System.ArgumentOutOfRangeException.
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                              int32_t second = 0);
    // Ticks outside the date range raise System.ArgumentOutOfRangeException.
    static DateTime FromTicks(int64_t ticks);
    // DateTime.Now: the local date and time (or the tests' fixed time).
    static DateTime GetNow();
    // A fixed time for GetNow, until ClearTestNow.
    static void SetTestNow(DateTime now);
    static void ClearTestNow();

    int64_t GetTicks() const { return _ticks; }
    int32_t GetYear() const;
    int32_t GetMonth() const;
    int32_t GetDay() const;
    int32_t GetHour() const { return int32_t((_ticks / kTicksPerHour) % 24); }
    int32_t GetMinute() const { return int32_t((_ticks / kTicksPerMinute) % 60); }
    int32_t GetSecond() const { return int32_t((_ticks / kTicksPerSecond) % 60); }

    // DateTime.MinValue: 0001-01-01 00:00:00 (tick 0).
    static DateTime MinValue() { return {0}; }

    // AddDays and AddMilliseconds: rounded to whole milliseconds (half to even); a result outside the date
    // range raises System.ArgumentOutOfRangeException (NaN too).
    DateTime AddDays(double days) const;
    DateTime AddMilliseconds(double milliseconds) const;
    // The default text form in the invariant culture: "MM/dd/yyyy HH:mm:ss".
    ManagedString* ToString() const;
    // The difference of two dates.
    TimeSpan Subtract(DateTime other) const { return TimeSpan::FromTicks(_ticks - other._ticks); }
};
} // namespace vantor
