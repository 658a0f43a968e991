#pragma once
// The game's content after loading: every pack's tables merged, checked and resolved from
// string ids into dense index tables. Built once by Content::load, immutable afterwards and
// shared read-only by the rest of the system.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sim/fields.hpp"
#include "sim/id.hpp"
#include "sim/result.hpp"
#include "sim/terrain.hpp"

// Every record below has its field list beside it (sim/fields.hpp): the record reader of the
// content files and the fingerprint's JSON writer both walk it. `required` only matters where
// the record is read from a file; an optional field keeps its default member value.
namespace vardeck {

namespace content {
// Defaults of a battalion's `symbol` and of a news entry's `image` and `fallback`.
std::string default_symbol();
std::string default_image();
}  // namespace content

struct ResourceTag;
struct EquipmentTag;
struct ConstructionTag;
using ResourceId = Id<ResourceTag, std::uint16_t>;
using EquipmentId = Id<EquipmentTag, std::uint16_t>;
using ConstructionId = Id<ConstructionTag, std::uint16_t>;

// What a division template is for; spelled the same in content files and in the JSON text.
enum class TemplateRole : std::uint8_t { line, mobile, armored, custom };

// What finishing a construction yields for its state.
enum class ConstructionEffect : std::uint8_t { civilian_factory, military_factory, infrastructure };

// A pack's manifest. `requires` is a keyword in C++20, hence the trailing underscore.
struct PackInfo {
  std::string id;
  std::string name;
  std::string version;
  std::vector<std::string> requires_;

  friend bool operator==(const PackInfo&, const PackInfo&) = default;
};

template <>
struct Fields<PackInfo> {
  static constexpr std::string_view name = "PackInfo";
  static constexpr auto list = std::tuple{
      field("id", &PackInfo::id),
      field("name", &PackInfo::name),
      field("version", &PackInfo::version),
      field("requires", &PackInfo::requires_, false),
  };
};
static_assert(lists_every_member<PackInfo>());

struct Scenario {
  std::int32_t start_year = 0;
  std::uint32_t start_month = 0;
  std::uint32_t start_day = 0;
  std::uint64_t starting_stockpile_days = 0;

  friend bool operator==(const Scenario&, const Scenario&) = default;
};

template <>
struct Fields<Scenario> {
  static constexpr std::string_view name = "Scenario";
  static constexpr auto list = std::tuple{
      field("start_year", &Scenario::start_year),
      field("start_month", &Scenario::start_month),
      field("start_day", &Scenario::start_day),
      field("starting_stockpile_days", &Scenario::starting_stockpile_days),
  };
};
static_assert(lists_every_member<Scenario>());

struct Rules {
  std::uint64_t factory_output = 0;
  std::uint64_t construction_output = 0;
  std::uint64_t max_factories_per_project = 0;
  std::uint64_t consumer_goods_permille = 0;
  std::uint32_t efficiency_start = 0;
  std::uint32_t efficiency_cap = 0;
  std::uint8_t max_infrastructure = 0;
  std::uint32_t max_battalions = 0;
  std::uint32_t training_hours = 0;
  std::uint64_t supply_range = 0;
  std::uint64_t supply_falloff = 0;
  std::uint64_t supply_per_infrastructure = 0;
  std::uint32_t attrition_below = 0;
  std::string fuel_resource;
  std::uint32_t divisions_per_army = 0;
  std::uint32_t commander_attack_per_level = 0;
  std::uint32_t commander_defense_per_level = 0;
  std::uint32_t commander_logistics_per_level = 0;
  std::uint32_t commander_planning_per_level = 0;
  std::uint32_t commander_experience_per_level = 0;

  friend bool operator==(const Rules&, const Rules&) = default;
};

template <>
struct Fields<Rules> {
  static constexpr std::string_view name = "Rules";
  static constexpr auto list = std::tuple{
      field("factory_output", &Rules::factory_output),
      field("construction_output", &Rules::construction_output),
      field("max_factories_per_project", &Rules::max_factories_per_project),
      field("consumer_goods_permille", &Rules::consumer_goods_permille),
      field("efficiency_start", &Rules::efficiency_start),
      field("efficiency_cap", &Rules::efficiency_cap),
      field("max_infrastructure", &Rules::max_infrastructure),
      field("max_battalions", &Rules::max_battalions),
      field("training_hours", &Rules::training_hours),
      field("supply_range", &Rules::supply_range),
      field("supply_falloff", &Rules::supply_falloff),
      field("supply_per_infrastructure", &Rules::supply_per_infrastructure),
      field("attrition_below", &Rules::attrition_below),
      field("fuel_resource", &Rules::fuel_resource, false),
      field("divisions_per_army", &Rules::divisions_per_army),
      field("commander_attack_per_level", &Rules::commander_attack_per_level),
      field("commander_defense_per_level", &Rules::commander_defense_per_level),
      field("commander_logistics_per_level", &Rules::commander_logistics_per_level),
      field("commander_planning_per_level", &Rules::commander_planning_per_level),
      field("commander_experience_per_level", &Rules::commander_experience_per_level),
  };
};
static_assert(lists_every_member<Rules>());

struct ResourceDef {
  std::string id;
  std::string name;

  friend bool operator==(const ResourceDef&, const ResourceDef&) = default;
};

template <>
struct Fields<ResourceDef> {
  static constexpr std::string_view name = "ResourceDef";
  static constexpr auto list = std::tuple{
      field("id", &ResourceDef::id),
      field("name", &ResourceDef::name),
  };
};
static_assert(lists_every_member<ResourceDef>());

struct EquipmentDef {
  std::string id;
  std::string name;
  std::string unit;
  std::uint64_t cost = 1;                // milli-points per unit, at least 1
  std::vector<std::uint64_t> resources;  // per ResourceId, per assigned factory per day
  std::uint32_t ai_weight = 0;
  std::uint64_t start_share = 0;  // percent of military factories at game start
  std::uint64_t start_stock_per_million = 0;

  friend bool operator==(const EquipmentDef&, const EquipmentDef&) = default;
};

template <>
struct Fields<EquipmentDef> {
  static constexpr std::string_view name = "EquipmentDef";
  static constexpr auto list = std::tuple{
      field("id", &EquipmentDef::id),
      field("name", &EquipmentDef::name),
      field("unit", &EquipmentDef::unit),
      field("cost", &EquipmentDef::cost),
      field("resources", &EquipmentDef::resources),
      field("ai_weight", &EquipmentDef::ai_weight),
      field("start_share", &EquipmentDef::start_share),
      field("start_stock_per_million", &EquipmentDef::start_stock_per_million),
  };
};
static_assert(lists_every_member<EquipmentDef>());

struct BattalionDef {
  std::string id;
  std::string name;
  std::uint64_t manpower = 0;
  std::vector<std::uint64_t> equipment;  // per EquipmentId
  std::uint64_t speed = 0;               // milli-pixels per hour on plains
  std::uint64_t attack = 0;
  std::uint64_t defense = 0;
  std::uint32_t width = 0;
  bool armored = false;
  std::string symbol;
  std::uint64_t supply = 0;
  std::uint64_t fuel = 0;

  friend bool operator==(const BattalionDef&, const BattalionDef&) = default;
};

template <>
struct Fields<BattalionDef> {
  static constexpr std::string_view name = "BattalionDef";
  static constexpr auto list = std::tuple{
      field("id", &BattalionDef::id),
      field("name", &BattalionDef::name),
      field("manpower", &BattalionDef::manpower),
      field("equipment", &BattalionDef::equipment),
      field("speed", &BattalionDef::speed),
      field("attack", &BattalionDef::attack),
      field("defense", &BattalionDef::defense),
      field("width", &BattalionDef::width),
      field("armored", &BattalionDef::armored),
      field("symbol", &BattalionDef::symbol),
      field("supply", &BattalionDef::supply),
      field("fuel", &BattalionDef::fuel),
  };
};
static_assert(lists_every_member<BattalionDef>());

struct ConstructionDef {
  std::string id;
  std::string name;
  ConstructionEffect effect = ConstructionEffect::civilian_factory;
  std::uint64_t cost = 1;  // milli-points, at least 1

  friend bool operator==(const ConstructionDef&, const ConstructionDef&) = default;
};

template <>
struct Fields<ConstructionDef> {
  static constexpr std::string_view name = "ConstructionDef";
  static constexpr auto list = std::tuple{
      field("id", &ConstructionDef::id),
      field("name", &ConstructionDef::name),
      field("effect", &ConstructionDef::effect),
      field("cost", &ConstructionDef::cost),
  };
};
static_assert(lists_every_member<ConstructionDef>());

struct TemplateDef {
  std::string id;
  std::string name;
  TemplateRole role = TemplateRole::custom;
  std::vector<std::uint8_t> battalions;  // count per battalion type, in `battalions` order

  friend bool operator==(const TemplateDef&, const TemplateDef&) = default;
};

template <>
struct Fields<TemplateDef> {
  static constexpr std::string_view name = "TemplateDef";
  static constexpr auto list = std::tuple{
      field("id", &TemplateDef::id),
      field("name", &TemplateDef::name),
      field("role", &TemplateDef::role),
      field("battalions", &TemplateDef::battalions),
  };
};
static_assert(lists_every_member<TemplateDef>());

struct TerrainDef {
  std::string id;
  std::uint32_t movement = 0;  // plains = 10
  std::uint64_t density = 0;   // people per 1000 square pixels
  std::uint64_t defense = 0;   // permille
  std::uint32_t width = 0;

  friend bool operator==(const TerrainDef&, const TerrainDef&) = default;
};

template <>
struct Fields<TerrainDef> {
  static constexpr std::string_view name = "TerrainDef";
  static constexpr auto list = std::tuple{
      field("id", &TerrainDef::id),           field("movement", &TerrainDef::movement),
      field("density", &TerrainDef::density), field("defense", &TerrainDef::defense),
      field("width", &TerrainDef::width),
  };
};
static_assert(lists_every_member<TerrainDef>());

struct DepositRule {
  std::string id;
  Terrain terrain = Terrain::Ocean;
  ResourceId resource;
  std::uint32_t chance = 0;  // percent per province
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool south = false;

  friend bool operator==(const DepositRule&, const DepositRule&) = default;
};

template <>
struct Fields<DepositRule> {
  static constexpr std::string_view name = "DepositRule";
  static constexpr auto list = std::tuple{
      field("id", &DepositRule::id),
      field("terrain", &DepositRule::terrain),
      field("resource", &DepositRule::resource),
      field("chance", &DepositRule::chance),
      field("min", &DepositRule::min),
      field("max", &DepositRule::max),
      field("south", &DepositRule::south),
  };
};
static_assert(lists_every_member<DepositRule>());

struct EraDef {
  std::string id;
  std::string name;
  std::int32_t start = 0;
  std::string decor;
  std::string heading_font;
  std::string body_font;
  std::uint32_t body_size = 0;
  std::map<std::string, std::string> colors;

  friend bool operator==(const EraDef&, const EraDef&) = default;
};

template <>
struct Fields<EraDef> {
  static constexpr std::string_view name = "EraDef";
  static constexpr auto list = std::tuple{
      field("id", &EraDef::id),
      field("name", &EraDef::name),
      field("start", &EraDef::start),
      field("decor", &EraDef::decor),
      field("heading_font", &EraDef::heading_font),
      field("body_font", &EraDef::body_font),
      field("body_size", &EraDef::body_size),
      field("colors", &EraDef::colors),
  };
};
static_assert(lists_every_member<EraDef>());

struct NewsDef {
  std::string id;
  std::string event;
  std::uint8_t importance = 0;
  std::optional<std::uint8_t> importance_player;
  bool player_only = false;
  std::map<std::string, std::int64_t> min;
  std::string image = content::default_image();
  std::string fallback = content::default_image();
  std::vector<std::string> headlines;
  std::vector<std::string> sublines;

  friend bool operator==(const NewsDef&, const NewsDef&) = default;
};

template <>
struct Fields<NewsDef> {
  static constexpr std::string_view name = "NewsDef";
  static constexpr auto list = std::tuple{
      field("id", &NewsDef::id),
      field("event", &NewsDef::event),
      field("importance", &NewsDef::importance, false),
      field("importance_player", &NewsDef::importance_player, false),
      field("player_only", &NewsDef::player_only, false),
      field("min", &NewsDef::min, false),
      field("image", &NewsDef::image, false),
      field("fallback", &NewsDef::fallback, false),
      field("headlines", &NewsDef::headlines, false),
      field("sublines", &NewsDef::sublines, false),
  };
};
static_assert(lists_every_member<NewsDef>());

struct Newspapers {
  std::vector<std::string> names;
  std::string world;

  friend bool operator==(const Newspapers&, const Newspapers&) = default;
};

template <>
struct Fields<Newspapers> {
  static constexpr std::string_view name = "Newspapers";
  static constexpr auto list = std::tuple{
      field("names", &Newspapers::names, false),
      field("world", &Newspapers::world, false),
  };
};
static_assert(lists_every_member<Newspapers>());

struct IllustrationDef {
  std::string id;
  std::string file;
  std::vector<std::string> tags;
  std::vector<std::string> eras;
  std::string credit;
  std::string license;

  friend bool operator==(const IllustrationDef&, const IllustrationDef&) = default;
};

template <>
struct Fields<IllustrationDef> {
  static constexpr std::string_view name = "IllustrationDef";
  static constexpr auto list = std::tuple{
      field("id", &IllustrationDef::id),
      field("file", &IllustrationDef::file),
      field("tags", &IllustrationDef::tags, false),
      field("eras", &IllustrationDef::eras, false),
      field("credit", &IllustrationDef::credit, false),
      field("license", &IllustrationDef::license, false),
  };
};
static_assert(lists_every_member<IllustrationDef>());

// One content pack as handed in: file name -> TOML text, ordered by file name bytes.
using PackSource = std::map<std::string, std::string>;

// Why a load failed. Exactly one is reported per failed load: the first check that fails.
struct ContentError {
  struct Parse {
    std::string file;  // "pack.toml", "{pack id}/{file}" or a bare file name
    std::string message;
    friend bool operator==(const Parse&, const Parse&) = default;
  };
  struct MissingManifest {
    friend bool operator==(const MissingManifest&, const MissingManifest&) = default;
  };
  struct MissingDependency {
    std::string pack;
    std::string requires_;
    friend bool operator==(const MissingDependency&, const MissingDependency&) = default;
  };
  struct DependencyCycle {
    std::vector<std::string> packs;  // every pack not placed, in input order
    friend bool operator==(const DependencyCycle&, const DependencyCycle&) = default;
  };
  struct DuplicatePack {
    std::string pack;
    friend bool operator==(const DuplicatePack&, const DuplicatePack&) = default;
  };
  struct Invalid {
    std::string message;
    friend bool operator==(const Invalid&, const Invalid&) = default;
  };

  using Kind = std::variant<Parse, MissingManifest, MissingDependency, DependencyCycle, DuplicatePack, Invalid>;
  Kind kind;

  // The formatter of clang 14 would join the requires-clause onto the declaration.
  // clang-format off
  template <class V>
    requires std::is_constructible_v<Kind, V&&>
  ContentError(V&& v) : kind(std::forward<V>(v)) {}
  // clang-format on

  // The text the scripts are shown.
  std::string display() const;
  // Variant name and fields, texts quoted and escaped; for fatal diagnostics.
  std::string debug() const;

  friend bool operator==(const ContentError&, const ContentError&) = default;
};

struct Content {
  std::vector<PackInfo> packs;  // load order, dependencies first
  Scenario scenario;
  Rules rules;
  std::vector<ResourceDef> resources;          // position = ResourceId
  std::vector<EquipmentDef> equipment;         // position = EquipmentId
  std::vector<BattalionDef> battalions;        // position = battalion type
  std::vector<ConstructionDef> constructions;  // position = ConstructionId
  std::vector<TemplateDef> templates;
  std::vector<TerrainDef> terrain;  // one per Terrain, in Terrain order
  std::vector<DepositRule> deposits;
  std::vector<EraDef> eras;  // ascending by start
  std::optional<ResourceId> fuel;
  std::vector<NewsDef> news;
  Newspapers newspapers;
  std::vector<IllustrationDef> illustrations;
  std::uint64_t fingerprint = 0;

  // Loads exactly the given packs (the base pack is not added) or reports the first failure.
  static Result<Content, ContentError> load(const std::vector<PackSource>& packs);
  // The built-in base content, loaded once per process and shared.
  static std::shared_ptr<const Content> base();

  // Indexed lookups; the index must be valid for this content (checked by whoever took it
  // from outside).
  const TerrainDef& terrain_def(Terrain t) const { return terrain[terrain_index(t)]; }
  const EquipmentDef& equipment_def(EquipmentId id) const { return equipment[id.index()]; }
  const ConstructionDef& construction_def(ConstructionId id) const { return constructions[id.index()]; }

  friend bool operator==(const Content&, const Content&) = default;
};

template <>
struct Fields<Content> {
  static constexpr std::string_view name = "Content";
  static constexpr auto list = std::tuple{
      field("packs", &Content::packs),
      field("scenario", &Content::scenario),
      field("rules", &Content::rules),
      field("resources", &Content::resources),
      field("equipment", &Content::equipment),
      field("battalions", &Content::battalions),
      field("constructions", &Content::constructions),
      field("templates", &Content::templates),
      field("terrain", &Content::terrain),
      field("deposits", &Content::deposits),
      field("eras", &Content::eras),
      field("fuel", &Content::fuel),
      field("news", &Content::news),
      field("newspapers", &Content::newspapers),
      field("illustrations", &Content::illustrations),
  };
};
// The fingerprint is stamped over the other fields, so it is not one of them.
static_assert(lists_every_member<Content>(1));

}  // namespace vardeck
