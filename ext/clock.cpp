// The clock: advance and date.
#include "ext/clock.hpp"

#include <optional>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include "ext/convert.hpp"
#include "ext/events.hpp"
#include "ext/ids.hpp"
#include "ext/vardeck_game.hpp"
#include "sim/commands.hpp"

namespace vardeck {

namespace ext::clock {

// Speed 7 is read as 4 and gives 240 hours per second; speed -3 is read as 0 and gives 2. Speed 0
// therefore still moves the clock, and only the paused flag of advance stops it.
double hours_per_second(std::int64_t speed) {
  const std::int64_t clamped = speed < 0 ? 0 : (speed > 4 ? 4 : speed);
  return kHoursPerSecond[static_cast<std::size_t>(clamped)];
}

godot::Dictionary advance_result(const std::vector<TickReport>& reports, std::int64_t player) {
  const std::optional<CountryId> player_country = player_arg(player);
  bool borders_changed = false;
  bool new_day = false;
  bool new_month = false;
  godot::Array events;
  godot::Array completed;
  godot::PackedStringArray rejected;
  for (const TickReport& report : reports) {
    // The flags are or-ed over the reports, so a later tick without a change cannot clear what an
    // earlier one set.
    borders_changed = borders_changed || report.borders_changed;
    new_day = new_day || report.new_day;
    new_month = new_month || report.new_month;
    for (const Event& event : report.events) events.push_back(event_dict(event));
    for (const Completed& c : report.completed) completed.push_back(completed_dict(c));
    // Placed after the events and completions, so these are still collected when there is no
    // player.
    if (!player_country) continue;
    for (const Rejected& r : report.rejected) {
      // Both sides are optionals. The player's one holds a value here, so a command without an
      // issuing country cannot match it.
      if (command_country(r.command) == player_country) rejected.push_back(to_godot(r.reason));
    }
  }
  godot::Dictionary result;
  result["borders_changed"] = borders_changed;
  result["new_day"] = new_day;
  result["new_month"] = new_month;
  result["events"] = events;
  result["completed"] = completed;
  result["rejected"] = rejected;
  return result;
}

}  // namespace ext::clock

godot::Dictionary VardeckGame::advance(double delta, bool paused, std::int64_t speed, std::int64_t player) {
  return changing(__func__, [&] {
    std::vector<TickReport> reports;
    // Commands queued during a pause are applied (and reported) on the next call all the same.
    if (!sim_.pending.empty()) reports.push_back(sim_.apply_pending());
    if (paused) {
      // A pause drops the part of an hour gathered so far, so the clock resumes from a full hour.
      hour_accumulator_ = 0.0;
    } else {
      // At speed 2 a frame of 0.016 s owes 0.384 hours. The third such frame brings the sum to
      // 1.152: one tick runs and 0.152 stays for the next call.
      const double owed = delta * ext::clock::hours_per_second(speed);
      hour_accumulator_ += owed;
      std::uint32_t ticks = 0;
      // A value that is not a number is never at least 1: the clock stands until it is reset.
      while (hour_accumulator_ >= 1.0 && ticks < ext::clock::kMaxTicks) {
        hour_accumulator_ -= 1.0;
        reports.push_back(sim_.tick());
        ++ticks;
      }
      // Three seconds at speed 4 owe 720 hours: 480 run and the other 240 are forgotten, so the
      // next call does not start with a backlog.
      if (ticks == ext::clock::kMaxTicks) hour_accumulator_ = 0.0;
    }
    return ext::clock::advance_result(reports, player);
  });
}

godot::PackedInt32Array VardeckGame::date() const {
  return reading(__func__, [&] {
    const CivilDate day = sim_.world.date.ymd();
    godot::PackedInt32Array out;
    out.push_back(day.year);
    out.push_back(static_cast<std::int32_t>(day.month));
    out.push_back(static_cast<std::int32_t>(day.day));
    out.push_back(static_cast<std::int32_t>(sim_.world.date.hour()));
    return out;
  });
}

}  // namespace vardeck
