// The class library's dates and time spans: parts, day offsets, differences, spans from seconds and the
// clock tests can fix.

#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "Platform/Vantor/CoreLibrary/DateTime.h"

namespace vtest
{
namespace
{
class DateTimeTest : public VantorTest
{
protected:
    // The fixed clock is shared by the whole process. Clearing it here covers a test that ends
    // early on a fatal check, so the next one reads the real clock again.
    void TearDown() override
    {
        DateTime::ClearTestNow();
        VantorTest::TearDown();
    }
};

// Gives the raised class's name without its namespace. A null becomes readable text, so a missing
// raise shows up as a failed comparison instead of a read through null.
std::string RaisedName(Object* exception)
{
    return exception == nullptr ? "(nothing raised)" : exception->klass->name;
}

TEST_F(DateTimeTest, PartsRoundTripThroughTicks)
{
    struct Case
    {
        int32_t year, month, day, hour, minute, second;
        int64_t days; // since 0001-01-01
        const char* text;
    };
    // The day numbers pin the leap rule: 1900-03-01 is 59 days after 1900-01-01 (31 + 28), so that
    // February had no 29th. The first and last rows are the ends of the supported range.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, "01/01/0001 00:00:00"},
        {1900, 1, 1, 0, 0, 0, 693595, "01/01/1900 00:00:00"},
        {1900, 3, 1, 12, 30, 15, 693654, "03/01/1900 12:30:15"},
        {2000, 2, 29, 23, 59, 59, 730178, "02/29/2000 23:59:59"},
        {2000, 12, 31, 1, 2, 3, 730484, "12/31/2000 01:02:03"},
        {2026, 12, 28, 10, 22, 30, 739977, "12/28/2026 10:22:30"},
        {9999, 12, 31, 23, 59, 59, 3652058, "12/31/9999 23:59:59"},
    };
    for (const Case& c : cases)
    {
        const DateTime date = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // The integer division drops the time of day and leaves whole days.
        EXPECT_EQ(date.GetTicks() / kTicksPerDay, c.days) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(date.GetYear(), c.year);
        EXPECT_EQ(date.GetMonth(), c.month);
        EXPECT_EQ(date.GetDay(), c.day);
        EXPECT_EQ(date.GetHour(), c.hour);
        EXPECT_EQ(date.GetMinute(), c.minute);
        EXPECT_EQ(date.GetSecond(), c.second);
        EXPECT_EQ(Utf8(date.ToString()), c.text);
    }
    // 1900 is no leap year, 2000 is.
    for (const auto& bad : {std::array<int32_t, 3>{1900, 2, 29}, {2001, 2, 29}, {2000, 13, 1}, {0, 1, 1},
                            {10000, 1, 1}, {2000, 4, 31}, {2000, 1, 0}})
        EXPECT_EQ(RaisedName(CatchManaged([&] { DateTime::FromParts(bad[0], bad[1], bad[2]); })),
                  "ArgumentOutOfRangeException")
            << bad[0] << "-" << bad[1] << "-" << bad[2];
    // Hours run from 0 to 23, so 24 is not taken as the next midnight.
    EXPECT_EQ(RaisedName(CatchManaged([] { DateTime::FromParts(2000, 1, 1, 24, 0, 0); })),
              "ArgumentOutOfRangeException");
}

TEST_F(DateTimeTest, AddDaysAndDifferences)
{
    const DateTime epoch = DateTime::FromParts(1900, 1, 1);
    // A hundred years of 365 days plus the 24 leap days from 1904 to 1996 make 36524.
    const DateTime later = epoch.AddDays(36524);
    EXPECT_EQ(later.GetYear(), 2000);
    EXPECT_EQ(later.GetMonth(), 1);
    EXPECT_EQ(later.GetDay(), 1);
    EXPECT_EQ(later.Subtract(epoch).GetTotalDays(), 36524.0);
    // Fractions of a day, rounded to milliseconds; a negative offset goes back.
    EXPECT_EQ(epoch.AddDays(0.5).GetHour(), 12);
    // One second before midnight falls on the day before, at 23:59:59.
    EXPECT_EQ(later.AddDays(-1.0 / 86400.0).GetSecond(), 59);
    const TimeSpan back = epoch.Subtract(later);
    EXPECT_EQ(back.GetDays(), -36524);
    // The epoch is day 693595, so a million days back falls before day 0, and ten million forward
    // passes the last day, 3652058.
    for (double bad : {1e7, -1e6, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(RaisedName(CatchManaged([&] { epoch.AddDays(bad); })), "ArgumentOutOfRangeException") << bad;
    EXPECT_EQ(RaisedName(CatchManaged([] { DateTime::FromTicks(-1); })), "ArgumentOutOfRangeException");
}

TEST_F(DateTimeTest, SpansFromSecondsRoundToMillisecondsAndSplitIntoParts)
{
    struct Case
    {
        double seconds;
        int32_t days, hours, minutes, whole;
    };
    // Parts are cut, not rounded: 3725.9 is 1 h 2 min 5.9 s and gives 5. Rounding to milliseconds
    // comes first, so 59.9996 becomes 60000 ms, a full minute. In a negative span the non-zero
    // parts are all negative.
    const Case cases[] = {
        {3725.9, 0, 1, 2, 5},   {90000, 1, 1, 0, 0}, {59.9996, 0, 0, 1, 0},
        {-1, 0, 0, 0, -1},      {-3725, 0, -1, -2, -5}, {0.0004, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TimeSpan span = TimeSpan::FromSeconds(c.seconds);
        EXPECT_EQ(span.GetDays(), c.days) << c.seconds;
        EXPECT_EQ(span.GetHours(), c.hours) << c.seconds;
        EXPECT_EQ(span.GetMinutes(), c.minutes) << c.seconds;
        EXPECT_EQ(span.GetSeconds(), c.whole) << c.seconds;
    }
    // Half a millisecond rounds away from zero (each product below is an exact half).
    EXPECT_EQ(TimeSpan::FromSeconds(0.0625).GetTicks(), 63 * kTicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(-0.0625).GetTicks(), -63 * kTicksPerMillisecond);
    // 2.5 ms tells the rounding rules apart: rounding halves to even would give 2.
    EXPECT_EQ(TimeSpan::FromSeconds(0.0025).GetTicks(), 3 * kTicksPerMillisecond);
    EXPECT_EQ(RaisedName(CatchManaged([] { TimeSpan::FromSeconds(std::nan("")); })), "ArgumentException");
    // 9.3e14 seconds still fit a 64-bit count as milliseconds but not as ticks, so the range check
    // has to cover the scaling to ticks.
    for (double huge : {1e30, -1e30, std::numeric_limits<double>::infinity(), 9.3e14})
        EXPECT_EQ(RaisedName(CatchManaged([&] { TimeSpan::FromSeconds(huge); })), "OverflowException") << huge;
    // Close to the top of the range: 9.2e11 / 86400 is 10648148.1 days.
    EXPECT_EQ(TimeSpan::FromSeconds(9.2e11).GetDays(), 10648148);
}

TEST_F(DateTimeTest, NowReadsTheLocalClockUnlessATestFixedIt)
{
    const DateTime system = DateTime::GetNow();
    EXPECT_GE(system.GetYear(), 2020);
    const DateTime fixed = DateTime::FromParts(1999, 12, 31, 23, 59, 0);
    DateTime::SetTestNow(fixed);
    EXPECT_EQ(DateTime::GetNow().GetTicks(), fixed.GetTicks());
    DateTime::ClearTestNow();
    // The fixed time lies in 1999, so a clock that was still fixed would fail this comparison.
    EXPECT_GE(DateTime::GetNow().GetTicks(), system.GetTicks());
}
} // namespace
} // namespace vtest
