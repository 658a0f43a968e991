#pragma once
// Game time: whole hours since 1 January 1970, 00:00, proleptic Gregorian calendar.
#include <compare>
#include <cstdint>

namespace vardeck {

struct CivilDate {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1 to 12
  std::uint32_t day = 1;    // 1 to 31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct GameDate {
  std::int64_t hours = 0;  // negative before 1970; one tick adds 1

  // 00:00 of the given civil day. Computed in 64 bits throughout, so a month or day far out
  // of range (it may come from content) still gives a defined value: the calendar simply
  // rolls over.
  static GameDate from_ymd(std::int32_t year, std::uint32_t month, std::uint32_t day);

  // The civil date of the day holding this hour.
  CivilDate ymd() const;
  // Hour of the day, 0 to 23, also before 1970.
  std::uint32_t hour() const;

  // The range of the game clock: every hour of the years a CivilDate can name, so that the
  // calendar never has to leave its year type. The clock stops at the last hour: a tick there
  // leaves the world as it is, so no count of ticks can carry the hours past it. A game is
  // never started or loaded outside the range.
  static GameDate first();
  static GameDate last();
  bool in_range() const { return first() <= *this && *this <= last(); }
  // Whole days the clock can still run from this hour: 0 at or after the last hour.
  std::uint64_t days_left() const;
  // The nearest hour of the range: a content's start that rolls over beyond the calendar
  // starts at its edge.
  GameDate clamped() const;

  friend auto operator<=>(const GameDate&, const GameDate&) = default;
  friend bool operator==(const GameDate&, const GameDate&) = default;
};

}  // namespace vardeck
