#pragma once
// How advance turns real seconds into game hours, and what it returns.
#include <array>
#include <cstdint>
#include <vector>

#include <godot_cpp/variant/dictionary.hpp>

#include "sim/report.hpp"

namespace vardeck::ext::clock {

// Game hours per real second at the speeds 0 to 4; other speeds are clamped to this range.
inline constexpr std::array<double, 5> kHoursPerSecond = {2.0, 6.0, 24.0, 72.0, 240.0};

// One call runs at most this many ticks (20 game days); whatever it owes beyond is dropped.
inline constexpr std::uint32_t kMaxTicks = 480;

double hours_per_second(std::int64_t speed);

// The reports of one call, in the order they were made, folded into advance's result: keys
// "borders_changed", "new_day", "new_month", "events", "completed", "rejected", in this order.
// "rejected" holds the texts of the rejected commands issued by the player's country (player
// narrowed to 16 bits), none when player is negative; SetOwner has no issuing country.
godot::Dictionary advance_result(const std::vector<TickReport>& reports, std::int64_t player);

}  // namespace vardeck::ext::clock
