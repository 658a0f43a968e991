#include "sim/date.hpp"

#include <algorithm>
#include <limits>

namespace vardeck {
namespace {

// Division rounding toward negative infinity; the hour count may be negative.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

constexpr std::int64_t kHoursPerDay = 24;
// Days from 1 March of year 0 (the start of the shifted calendar) to 1 January 1970.
constexpr std::int64_t kEpochShift = 719468;
constexpr std::int64_t kDaysPerEra = 146097;

}  // namespace

GameDate GameDate::from_ymd(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  // The year starts in March so that the leap day falls at its end.
  const std::int64_t m = month;
  const std::int64_t d = day;
  const std::int64_t y = static_cast<std::int64_t>(year) - (m <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - 400 * era;
  const std::int64_t shifted_month = m <= 2 ? m + 9 : m - 3;
  const std::int64_t doy = (153 * shifted_month + 2) / 5 + d - 1;
  const std::int64_t doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = kDaysPerEra * era + doe - kEpochShift;
  return GameDate{kHoursPerDay * days};
}

CivilDate GameDate::ymd() const {
  const std::int64_t days = floor_div(hours, kHoursPerDay);
  const std::int64_t z = days + kEpochShift;
  const std::int64_t era = floor_div(z, kDaysPerEra);
  const std::int64_t doe = z - era * kDaysPerEra;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = doy < 306 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{static_cast<std::int32_t>(year), static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day)};
}

std::uint32_t GameDate::hour() const {
  // The floored remainder, taken directly: hours - 24 * floor(hours / 24) would overflow for
  // the lowest hour counts a GameDate can hold.
  std::int64_t r = hours % kHoursPerDay;
  if (r < 0) r += kHoursPerDay;
  return static_cast<std::uint32_t>(r);
}

// Worked out once: every tick compares the date with the end.
GameDate GameDate::first() {
  static const GameDate first = from_ymd(std::numeric_limits<std::int32_t>::min(), 1, 1);
  return first;
}

GameDate GameDate::last() {
  static const GameDate last{from_ymd(std::numeric_limits<std::int32_t>::max(), 12, 31).hours + 23};
  return last;
}

std::uint64_t GameDate::days_left() const {
  const std::int64_t end = last().hours;
  // Far below the range the difference exceeds 63 bits; it is taken unsigned, where it is exact.
  return hours >= end ? 0 : (static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(hours)) / 24;
}

GameDate GameDate::clamped() const { return std::clamp(*this, first(), last()); }

}  // namespace vardeck
