#pragma once
// Armies and commanders: who leads which divisions, and the bonuses a commander gives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/ids.hpp"
#include "sim/orders.hpp"

namespace vardeck {

// Permille bonuses a commander gives his army's divisions; 1000 means none.
struct CommandBonus {
  std::uint32_t attack = 1000;
  std::uint32_t defense = 1000;
  std::uint32_t logistics = 1000;
  std::uint32_t planning = 1000;
  friend bool operator==(const CommandBonus&, const CommandBonus&) = default;
};

struct Commander {
  CommanderId id;  // from WorldState::next_commander, never reused
  CountryId owner;
  std::string name;
  std::uint8_t aggression = 0;              // 0 to 100
  std::array<std::uint8_t, 4> skills{};     // attack, defense, logistics, planning; 1 to 5
  std::uint32_t experience = 0;             // battle hours served
  std::optional<ArmyId> army;               // the army he leads
  friend bool operator==(const Commander&, const Commander&) = default;
};

struct Army {
  ArmyId id;  // from WorldState::next_army, never reused
  CountryId owner;
  std::uint32_t number = 0;  // ordinal within its country
  std::optional<CommanderId> commander;
  std::optional<ArmyOrder> order;  // none: the army is left alone
  friend bool operator==(const Army&, const Army&) = default;
};

}  // namespace vardeck

namespace vardeck {

struct Content;
struct Geography;
struct WorldState;
struct TickReport;

namespace command {

// Commissions one commander for the country, drawing his name, aggression and skills from the
// world's generator, and returns his id.
CommanderId commission(WorldState& world, CountryId owner);

// Raises one empty army for the country, led by its first free commander if it has one.
ArmyId raise_army(WorldState& world, CountryId owner);

// Recomputes every division's command bonus from its army's commander.
void refresh_bonuses(const Content& content, WorldState& world);

// One battle hour of experience for the commanders of the armies of the fighting divisions;
// each army gains at most one hour however many of its divisions fight. Appends the
// "commander_improved" events.
void gain_experience(const Content& content, WorldState& world,
                     const std::vector<DivisionId>& fighting, TickReport& report);

// Removes the armies and commanders of countries that are no longer alive.
void prune(WorldState& world);

// The monthly commissioning: a living country gets one commander while it has fewer than one
// per army's worth of divisions plus a spare.
void monthly(const Content& content, WorldState& world);

// Groups all the country's divisions into new armies seated apart from each other, with one
// commander per army and a spare.
void organize(const Geography& geo, const Content& content, WorldState& world,
              CountryId country);

}  // namespace command

}  // namespace vardeck
