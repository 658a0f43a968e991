/*
 * Checks the conversion between a signed count of hours from 1970-01-01 00:00 and a civil date
 * with an hour of the day. from_ymd turns a date into the hour count of its midnight, while ymd
 * and hour split a count again, so the tests run both ways, against fixed dates and against a
 * calendar counted up day by day. The rest covers the edges: months and days that roll over, the
 * ends of the 64-bit count, and the range from first to last with its days left and clamping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "sim/date.hpp"

namespace vardeck {
namespace {

struct DateCase {
  std::int64_t hours;
  CivilDate date;
  std::uint32_t hour;
};

TEST(GameDate, KnownHoursGiveTheirCivilDate) {
  // Rows sit on both sides of day boundaries. Hour -1 must be 23:00 on 1969-12-31, so day and hour
  // need a division that rounds down, not toward zero.
  const std::vector<DateCase> cases = {
      {0, {1970, 1, 1}, 0},           {-1, {1969, 12, 31}, 23},
      {-24, {1969, 12, 31}, 0},       {-25, {1969, 12, 30}, 23},
      {23, {1970, 1, 1}, 23},         {24 * 59, {1970, 3, 1}, 0},
      {-298056, {1936, 1, 1}, 0},     {-298056 + 24 * 31 + 5, {1936, 2, 1}, 5},
      {24 * 11016, {2000, 2, 29}, 0}, {24 * 11017, {2000, 3, 1}, 0},
      {24 * -25508, {1900, 3, 1}, 0}, {24 * -25509, {1900, 2, 28}, 0},
  };
  for (const DateCase& c : cases) {
    const GameDate d{c.hours};
    EXPECT_EQ(d.ymd(), c.date) << c.hours;
    EXPECT_EQ(d.hour(), c.hour) << c.hours;
    // A date carries no hour, so from_ymd gives the day's midnight: for -25, hour 23, that is -25
    // - 23 = -48.
    EXPECT_EQ(GameDate::from_ymd(c.date.year, c.date.month, c.date.day).hours, c.hours - c.hour) << c.hours;
  }
}

// Walks the calendar day by day with the plain leap-year rule and checks both directions
// against it, across 1900 (no leap day), 1970, 2000 (leap day) and negative hours.
TEST(GameDate, RoundTripsEveryDayFrom1890To2010) {
  const auto leap = [](std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  const std::uint32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int64_t hours = GameDate::from_ymd(1890, 1, 1).hours;
  for (std::int32_t y = 1890; y <= 2010; ++y) {
    for (std::uint32_t m = 1; m <= 12; ++m) {
      const std::uint32_t days = lengths[m - 1] + (m == 2 && leap(y) ? 1 : 0);
      for (std::uint32_t d = 1; d <= days; ++d) {
        ASSERT_EQ(GameDate::from_ymd(y, m, d).hours, hours) << y << "-" << m << "-" << d;
        // 13:00 must still fall on the same day. Midnight of 1969-12-31 is -24, and -24 + 13 = -11
        // would land on 1970-01-01 if the division truncated.
        ASSERT_EQ(GameDate{hours + 13}.ymd(), (CivilDate{y, m, d}));
        hours += 24;
      }
    }
  }
}

TEST(GameDate, LeapDayOnlyInLeapYears) {
  EXPECT_EQ(GameDate::from_ymd(2000, 2, 29).ymd(), (CivilDate{2000, 2, 29}));
  EXPECT_EQ(GameDate::from_ymd(1900, 2, 29).ymd(), (CivilDate{1900, 3, 1}));
  EXPECT_EQ(GameDate::from_ymd(1936, 2, 29).ymd(), (CivilDate{1936, 2, 29}));
}

// Content may give any month or day: the result rolls over without overflowing.
TEST(GameDate, OutOfRangeInputsStayDefined) {
  EXPECT_EQ(GameDate::from_ymd(1936, 13, 1).ymd(), (CivilDate{1937, 1, 1}));
  EXPECT_EQ(GameDate::from_ymd(1936, 1, 0).ymd(), (CivilDate{1935, 12, 31}));
  const GameDate huge =
      GameDate::from_ymd(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
                         std::numeric_limits<std::uint32_t>::max());
  // The surplus months alone add about 358 million years to year 2147483647, so a year summed in
  // 32 bits would turn negative.
  EXPECT_GT(huge.hours, 0);
  // -2^63 = 24 * -384307168202282326 + 16 and 2^63 - 1 = 24 * 384307168202282325 + 7.
  EXPECT_EQ(GameDate{std::numeric_limits<std::int64_t>::min()}.hour(), 16u);
  EXPECT_EQ(GameDate{std::numeric_limits<std::int64_t>::max()}.hour(), 7u);
  for (std::int64_t h : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    const GameDate d{h};
    const CivilDate c = d.ymd();
    EXPECT_GE(c.month, 1u);
    EXPECT_LE(c.month, 12u);
    EXPECT_GE(c.day, 1u);
    EXPECT_LE(c.day, 31u);
  }
}

// The clock's range holds every hour of the years a CivilDate names, no more; the days left
// and the clamp are exact at both ends and beyond them.
TEST(GameDate, TheClockRange) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const GameDate first = GameDate::first();
  const GameDate last = GameDate::last();
  EXPECT_EQ(first.ymd(), (CivilDate{std::numeric_limits<std::int32_t>::min(), 1, 1}));
  EXPECT_EQ(first.hour(), 0u);
  EXPECT_EQ(last.ymd(), (CivilDate{std::numeric_limits<std::int32_t>::max(), 12, 31}));
  EXPECT_EQ(last.hour(), 23u);
  EXPECT_EQ(GameDate{last.hours + 1}.ymd().year, std::numeric_limits<std::int32_t>::min());  // the year type wraps

  struct Case {
    std::int64_t hours;
    bool in_range;
    std::uint64_t days_left;
    std::int64_t clamped;
  };
  // last is at 23:00 and first at 00:00, so 23 hours are left over after the whole days. One hour
  // before first makes that 24, hence span + 1 below.
  const std::uint64_t span = (static_cast<std::uint64_t>(last.hours) - static_cast<std::uint64_t>(first.hours)) / 24;
  // The kMin row needs unsigned subtraction, as last.hours - kMin exceeds the signed maximum. Past
  // last the days left are 0, not a wrapped difference.
  const std::vector<Case> cases = {
      {kMin, false, (static_cast<std::uint64_t>(last.hours) - static_cast<std::uint64_t>(kMin)) / 24, first.hours},
      {first.hours - 1, false, span + 1, first.hours},
      {first.hours, true, span, first.hours},
      {-298056, true, static_cast<std::uint64_t>(last.hours + 298056) / 24, -298056},
      {last.hours - 24, true, 1, last.hours - 24},
      {last.hours - 23, true, 0, last.hours - 23},
      {last.hours, true, 0, last.hours},
      {last.hours + 1, false, 0, last.hours},
      {kMax, false, 0, last.hours},
  };
  for (const Case& c : cases) {
    const GameDate d{c.hours};
    EXPECT_EQ(d.in_range(), c.in_range) << c.hours;
    EXPECT_EQ(d.days_left(), c.days_left) << c.hours;
    EXPECT_EQ(d.clamped().hours, c.clamped) << c.hours;
  }
}

}  // namespace
}  // namespace vardeck
