#include <cstdio>
#include <cstdlib>

#include "sim/content/resolve.hpp"

namespace vardeck::content {
namespace {

using json::Writer;

std::string_view effect_name(ConstructionEffect e) {
  switch (e) {
    case ConstructionEffect::civilian_factory: return "civilian_factory";
    case ConstructionEffect::military_factory: return "military_factory";
    case ConstructionEffect::infrastructure: return "infrastructure";
  }
  return "civilian_factory";
}

template <class T>
void list_member(Writer& w, std::string_view name, const std::vector<T>& items) {
  w.key(name).begin_array();
  for (const T& item : items) w.value(item);
  w.end_array();
}

template <class T>
void map_member(Writer& w, std::string_view name, const std::map<std::string, T>& items) {
  w.key(name).begin_object();
  for (const auto& [key, value] : items) w.member(key, value);
  w.end_object();
}

template <class T, class F>
void records_member(Writer& w, std::string_view name, const std::vector<T>& records, F write) {
  w.key(name).begin_array();
  for (const T& r : records) {
    w.begin_object();
    write(r);
    w.end_object();
  }
  w.end_array();
}

}  // namespace

void write_json(Writer& w, const Content& c) {
  w.begin_object();
  records_member(w, "packs", c.packs, [&](const PackInfo& p) {
    w.member("id", p.id).member("name", p.name).member("version", p.version);
    list_member(w, "requires", p.requires_);
  });
  w.key("scenario").begin_object();
  w.member("start_year", c.scenario.start_year)
      .member("start_month", c.scenario.start_month)
      .member("start_day", c.scenario.start_day)
      .member("starting_stockpile_days", c.scenario.starting_stockpile_days);
  w.end_object();
  const Rules& r = c.rules;
  w.key("rules").begin_object();
  w.member("factory_output", r.factory_output)
      .member("construction_output", r.construction_output)
      .member("max_factories_per_project", r.max_factories_per_project)
      .member("consumer_goods_permille", r.consumer_goods_permille)
      .member("efficiency_start", r.efficiency_start)
      .member("efficiency_cap", r.efficiency_cap)
      .member("max_infrastructure", r.max_infrastructure)
      .member("max_battalions", r.max_battalions)
      .member("training_hours", r.training_hours)
      .member("supply_range", r.supply_range)
      .member("supply_falloff", r.supply_falloff)
      .member("supply_per_infrastructure", r.supply_per_infrastructure)
      .member("attrition_below", r.attrition_below)
      .member("fuel_resource", r.fuel_resource)
      .member("divisions_per_army", r.divisions_per_army)
      .member("commander_attack_per_level", r.commander_attack_per_level)
      .member("commander_defense_per_level", r.commander_defense_per_level)
      .member("commander_logistics_per_level", r.commander_logistics_per_level)
      .member("commander_planning_per_level", r.commander_planning_per_level)
      .member("commander_experience_per_level", r.commander_experience_per_level);
  w.end_object();
  records_member(w, "resources", c.resources,
                 [&](const ResourceDef& d) { w.member("id", d.id).member("name", d.name); });
  records_member(w, "equipment", c.equipment, [&](const EquipmentDef& d) {
    w.member("id", d.id).member("name", d.name).member("unit", d.unit).member("cost", d.cost);
    list_member(w, "resources", d.resources);
    w.member("ai_weight", d.ai_weight)
        .member("start_share", d.start_share)
        .member("start_stock_per_million", d.start_stock_per_million);
  });
  records_member(w, "battalions", c.battalions, [&](const BattalionDef& d) {
    w.member("id", d.id).member("name", d.name).member("manpower", d.manpower);
    list_member(w, "equipment", d.equipment);
    w.member("speed", d.speed)
        .member("attack", d.attack)
        .member("defense", d.defense)
        .member("width", d.width)
        .member("armored", d.armored)
        .member("symbol", d.symbol)
        .member("supply", d.supply)
        .member("fuel", d.fuel);
  });
  records_member(w, "constructions", c.constructions, [&](const ConstructionDef& d) {
    w.member("id", d.id).member("name", d.name).member("effect", effect_name(d.effect)).member("cost", d.cost);
  });
  records_member(w, "templates", c.templates, [&](const TemplateDef& d) {
    w.member("id", d.id).member("name", d.name).member("role", d.role);
    list_member(w, "battalions", d.battalions);
  });
  records_member(w, "terrain", c.terrain, [&](const TerrainDef& d) {
    w.member("id", d.id)
        .member("movement", d.movement)
        .member("density", d.density)
        .member("defense", d.defense)
        .member("width", d.width);
  });
  records_member(w, "deposits", c.deposits, [&](const DepositRule& d) {
    w.member("id", d.id)
        .member("terrain", terrain_name(d.terrain))
        .member("resource", d.resource)
        .member("chance", d.chance)
        .member("min", d.min)
        .member("max", d.max)
        .member("south", d.south);
  });
  records_member(w, "eras", c.eras, [&](const EraDef& d) {
    w.member("id", d.id)
        .member("name", d.name)
        .member("start", d.start)
        .member("decor", d.decor)
        .member("heading_font", d.heading_font)
        .member("body_font", d.body_font)
        .member("body_size", d.body_size);
    map_member(w, "colors", d.colors);
  });
  w.member("fuel", c.fuel);
  records_member(w, "news", c.news, [&](const NewsDef& d) {
    w.member("id", d.id).member("event", d.event).member("importance", d.importance);
    w.member("importance_player", d.importance_player).member("player_only", d.player_only);
    map_member(w, "min", d.min);
    w.member("image", d.image).member("fallback", d.fallback);
    list_member(w, "headlines", d.headlines);
    list_member(w, "sublines", d.sublines);
  });
  w.key("newspapers").begin_object();
  list_member(w, "names", c.newspapers.names);
  w.member("world", c.newspapers.world);
  w.end_object();
  records_member(w, "illustrations", c.illustrations, [&](const IllustrationDef& d) {
    w.member("id", d.id).member("file", d.file);
    list_member(w, "tags", d.tags);
    list_member(w, "eras", d.eras);
    w.member("credit", d.credit).member("license", d.license);
  });
  w.end_object();
}

std::string fingerprint_text(const Content& content) {
  // Presentation data can change without making saves incompatible.
  Content copy = content;
  copy.eras.clear();
  copy.news.clear();
  copy.illustrations.clear();
  copy.newspapers = Newspapers{};
  for (PackInfo& p : copy.packs) p.name.clear();
  Writer w;
  write_json(w, copy);
  if (!w.ok() || !w.complete()) {
    std::fputs("content serializes\n", stderr);
    std::abort();
  }
  return w.take();
}

std::uint64_t fingerprint(const Content& content) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : fingerprint_text(content)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace vardeck::content
