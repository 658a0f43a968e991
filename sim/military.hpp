#pragma once
// Divisions and their templates: designs of battalion counts with statistics derived from the
// content's battalion table, and the divisions raised from them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/command.hpp"
#include "sim/content.hpp"
#include "sim/ids.hpp"

namespace vardeck {

struct TemplateStats {
  std::uint64_t manpower = 0;
  std::vector<std::uint64_t> equipment;  // per EquipmentId, units to raise the division
  std::uint64_t speed = 0;               // milli-pixels per hour, slowest battalion present
  std::uint64_t attack = 0;
  std::uint64_t defense = 0;
  std::uint32_t width = 0;  // frontage in battle
  std::uint64_t armor_permille = 0;
  std::uint64_t supply = 0;  // supply units per day
  std::uint64_t fuel = 0;    // fuel per day
  friend bool operator==(const TemplateStats&, const TemplateStats&) = default;
};

struct Template {
  std::string name;
  TemplateRole role = TemplateRole::custom;
  std::vector<std::uint8_t> battalions;  // one count per battalion type of the content
  TemplateStats stats;

  // Derives the statistics from the content's battalion table. Counts beyond the table are
  // ignored for the statistics (they are still stored), so a malformed list cannot read
  // outside the table.
  static Template create(const Content& content, std::string name, TemplateRole role,
                         std::vector<std::uint8_t> battalions);
  // One template per entry of the content's template table, in table order.
  static std::vector<Template> defaults(const Content& content);

  friend bool operator==(const Template&, const Template&) = default;
};

// A path being walked.
struct Movement {
  std::vector<ProvinceId> path;  // provinces still to enter, the next first
  std::uint64_t progress = 0;    // route cost covered toward the next province
  friend bool operator==(const Movement&, const Movement&) = default;
};

struct Division {
  DivisionId id;
  CountryId owner;
  std::uint32_t number = 0;  // the owner's running number, 1 for its first
  Template template_;        // a copy; saved and shown as "template"
  ProvinceId location;
  std::uint32_t training = 0;  // hours left; 0 is ready
  std::optional<Movement> movement;
  std::uint32_t strength = 1000;      // permille
  std::uint32_t organization = 1000;  // permille
  std::uint32_t supply = 1000;        // permille
  std::optional<ArmyId> army;
  CommandBonus bonus;
  bool cut_off = false;
  friend bool operator==(const Division&, const Division&) = default;
};

struct Military {
  std::uint64_t manpower = 0;
  std::vector<Template> templates;  // a recruit order names a template by position
  std::uint32_t raised = 0;         // divisions raised so far
  friend bool operator==(const Military&, const Military&) = default;
};

}  // namespace vardeck

namespace vardeck {

struct Geography;
struct WorldState;
struct TickReport;

namespace military {

// Positions in a division list by id, built once per step so that looking divisions up by id
// stays linear in their number. Valid only while the list is not changed.
class DivisionIndex {
 public:
  explicit DivisionIndex(const std::vector<Division>& divisions);
  // The position of the first division with the id, or none.
  std::optional<std::size_t> find(DivisionId id) const;

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_id_;  // (id, position), sorted
};

// Route cost of one step from `from` into its neighbour `to`, in terrain- and
// infrastructure-weighted milli-pixels. Only the destination's terrain and infrastructure
// count. Also the cost of one step of a supply route. A province outside the map makes the
// step cost the largest value.
std::uint64_t step_cost(const Geography& geo, const Content& content, const WorldState& world,
                        ProvinceId from, ProvinceId to);

// Whether a division of `country` may enter `province`: land with a controller that is the
// country itself or at war with it. Ids outside the tables are never passable.
bool passable(const Geography& geo, const WorldState& world, CountryId country,
              ProvinceId province);

// The cheapest route for a division of `country` standing in `from`: the provinces to enter,
// the next first, ending with `to`; none when there is no route (also when from == to).
std::optional<std::vector<ProvinceId>> find_path(const Geography& geo, const Content& content,
                                                 const WorldState& world, CountryId country,
                                                 ProvinceId from, ProvinceId to);

// Milli-pixels an hour: a division that burns fuel is slowed by poor supply, down to a quarter.
std::uint64_t effective_speed(const Division& division);

// Whole hours until the division reaches the end of its path; none when it is not moving.
std::optional<std::uint64_t> eta_hours(const Geography& geo, const Content& content,
                                       const WorldState& world, const Division& division);

// One game hour of the military rules: command bonuses, battles found, training, movement with
// capture, commander experience, battles resolved, recovery. Appends the hour's events to the
// report and sets its borders_changed flag when the control of a province changed.
void hourly(const Geography& geo, const Content& content, WorldState& world, TickReport& report);

// Removes every division whose strength is 0, keeping the order of the rest, and appends one
// "division_destroyed" event per removed division, in division order. Shared by the battle
// and attrition rules.
void remove_destroyed(WorldState& world, TickReport& report);

}  // namespace military

}  // namespace vardeck
