#pragma once
// What a tick reports: the events of the game, the finished constructions and the refused
// commands.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/commands.hpp"
#include "sim/content.hpp"
#include "sim/ids.hpp"

namespace vardeck {

// Events, in the order the engine sets their fields.
struct WarDeclared {
  CountryId attacker;
  CountryId defender;
  friend bool operator==(const WarDeclared&, const WarDeclared&) = default;
};
struct Capitulated {
  CountryId country;
  CountryId winner;
  friend bool operator==(const Capitulated&, const Capitulated&) = default;
};
struct DivisionDestroyed {
  CountryId owner;
  std::uint32_t number = 0;
  std::string template_;  // the template's name; shown as "template"
  ProvinceId province;
  friend bool operator==(const DivisionDestroyed&, const DivisionDestroyed&) = default;
};
struct CommanderImproved {
  CountryId owner;
  std::string name;
  std::uint8_t skill = 0;  // 0 to 3: attack, defense, logistics, planning
  friend bool operator==(const CommanderImproved&, const CommanderImproved&) = default;
};
struct CapitalFallen {
  CountryId country;  // whose capital fell
  CountryId by;
  friend bool operator==(const CapitalFallen&, const CapitalFallen&) = default;
};
struct BattleWon {
  CountryId winner;
  CountryId loser;
  ProvinceId province;
  std::uint32_t defenders = 0;
  std::uint32_t destroyed = 0;
  friend bool operator==(const BattleWon&, const BattleWon&) = default;
};
struct Encircled {
  CountryId owner;
  std::uint32_t divisions = 0;
  ProvinceId province;
  friend bool operator==(const Encircled&, const Encircled&) = default;
};
struct Shortage {
  CountryId country;
  ResourceId resource;
  friend bool operator==(const Shortage&, const Shortage&) = default;
};

// The variant index is the event's number (0 to 7); the order is fixed.
using Event = std::variant<WarDeclared, Capitulated, DivisionDestroyed, CommanderImproved, CapitalFallen, BattleWon,
                           Encircled, Shortage>;

// The kind text, "war_declared" to "shortage".
inline std::string_view event_kind(const Event& event) {
  static constexpr std::array<std::string_view, std::variant_size_v<Event>> kKinds = {
      "war_declared",   "capitulated", "division_destroyed", "commander_improved",
      "capital_fallen", "battle_won",  "encircled",          "shortage"};
  return kKinds[event.index()];
}

// One finished construction.
struct Completed {
  StateId state;
  CountryId country;
  ConstructionId kind;
  friend bool operator==(const Completed&, const Completed&) = default;
};

// A refused command and its fixed reason.
struct Rejected {
  Command command;
  std::string reason;
  friend bool operator==(const Rejected&, const Rejected&) = default;
};

// What one tick (or one application of the pending queue) did.
struct TickReport {
  std::vector<Completed> completed;
  std::vector<Event> events;       // in the order they happened
  std::vector<Rejected> rejected;  // in the order the commands were applied
  bool new_day = false;
  bool new_month = false;
  bool borders_changed = false;
  friend bool operator==(const TickReport&, const TickReport&) = default;
};

}  // namespace vardeck
