#include "sim/military.hpp"

#include <algorithm>
#include <utility>

namespace vardeck {

Template Template::create(const Content& content, std::string name, TemplateRole role,
                          std::vector<std::uint8_t> battalions) {
  const std::size_t kinds = content.equipment.size();
  TemplateStats s;
  s.equipment.assign(kinds, 0);
  std::optional<std::uint64_t> slowest;
  std::uint64_t total = 0;
  std::uint64_t armored = 0;

  const std::size_t types = std::min(battalions.size(), content.battalions.size());
  for (std::size_t t = 0; t < types; ++t) {
    const std::uint64_t c = battalions[t];
    // An absent type must not count toward the slowest speed.
    if (c == 0) continue;
    const BattalionDef& b = content.battalions[t];
    s.manpower += c * b.manpower;
    const std::size_t covered = std::min(b.equipment.size(), kinds);
    for (std::size_t e = 0; e < covered; ++e) s.equipment[e] += c * b.equipment[e];
    slowest = slowest ? std::min(*slowest, b.speed) : b.speed;
    s.attack += c * b.attack;
    s.defense += c * b.defense;
    s.width += static_cast<std::uint32_t>(c) * b.width;
    s.supply += c * b.supply;
    s.fuel += c * b.fuel;
    total += c;
    if (b.armored) armored += c;
  }
  s.speed = slowest.value_or(0);
  s.armor_permille = armored * 1000 / std::max<std::uint64_t>(total, 1);

  Template out;
  out.name = std::move(name);
  out.role = role;
  out.battalions = std::move(battalions);
  out.stats = std::move(s);
  return out;
}

std::vector<Template> Template::defaults(const Content& content) {
  std::vector<Template> out;
  out.reserve(content.templates.size());
  for (const TemplateDef& def : content.templates) {
    out.push_back(create(content, def.name, def.role, def.battalions));
  }
  return out;
}

}  // namespace vardeck
