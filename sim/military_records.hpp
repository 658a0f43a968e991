#pragma once
// Divisions and their templates: designs of battalion counts with statistics derived from the
// content's battalion table, the divisions raised from them and a country's military. The
// template's statistics are derived with the military rules (military.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/army_records.hpp"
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
