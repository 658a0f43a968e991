#include "sim/content/resolve.hpp"

#include <algorithm>
#include <set>

#include "sim/content/reader.hpp"

namespace vardeck::content {
namespace {

// Dense content ids are 16-bit positions; a longer table could not be addressed.
constexpr std::size_t kMaxDenseEntries = 65536;

ContentError invalid(std::string message) { return ContentError{ContentError::Invalid{std::move(message)}}; }

ContentError parse_error(std::string_view file, const ReadFault& fault) {
  return ContentError{ContentError::Parse{std::string(file), fault.message()}};
}

// ---- Records as read from the files, before ids are resolved.

using ResourceRow = std::map<std::string, std::string>;

struct RawEquipment {
  std::string id;
  std::string name;
  std::string unit;
  std::uint64_t cost = 0;
  std::map<std::string, std::uint64_t> resources;
  std::uint32_t ai_weight = 0;
  std::uint64_t start_share = 0;
  std::uint64_t start_stock_per_million = 0;
};

struct RawBattalion {
  std::string id;
  std::string name;
  std::uint64_t manpower = 0;
  std::map<std::string, std::uint64_t> equipment;
  std::uint64_t speed = 0;
  std::uint64_t attack = 0;
  std::uint64_t defense = 0;
  std::uint32_t width = 0;
  bool armored = false;
  std::string symbol;
  std::uint64_t supply = 0;
  std::uint64_t fuel = 0;
};

struct RawConstruction {
  std::string id;
  std::string name;
  ConstructionEffect effect = ConstructionEffect::civilian_factory;
  std::uint64_t cost = 0;
};

struct RawTemplate {
  std::string id;
  std::string name;
  TemplateRole role = TemplateRole::custom;
  std::map<std::string, std::uint8_t> battalions;
};

struct RawDeposit {
  std::string id;
  std::string terrain;
  std::string resource;
  std::uint32_t chance = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool south = false;
};

// ---- Field tables: declaration order is the positional order.

constexpr std::array<FieldSpec<RawEquipment>, 8> kEquipmentFields = {{
    field<&RawEquipment::id>("id", true),
    field<&RawEquipment::name>("name", true),
    field<&RawEquipment::unit>("unit", true),
    field<&RawEquipment::cost>("cost", true),
    field<&RawEquipment::resources>("resources", false),
    field<&RawEquipment::ai_weight>("ai_weight", false),
    field<&RawEquipment::start_share>("start_share", false),
    field<&RawEquipment::start_stock_per_million>("start_stock_per_million", false),
}};

constexpr std::array<FieldSpec<RawBattalion>, 12> kBattalionFields = {{
    field<&RawBattalion::id>("id", true),
    field<&RawBattalion::name>("name", true),
    field<&RawBattalion::manpower>("manpower", true),
    field<&RawBattalion::equipment>("equipment", false),
    field<&RawBattalion::speed>("speed", true),
    field<&RawBattalion::attack>("attack", true),
    field<&RawBattalion::defense>("defense", true),
    field<&RawBattalion::width>("width", true),
    field<&RawBattalion::armored>("armored", false),
    field<&RawBattalion::symbol>("symbol", false),
    field<&RawBattalion::supply>("supply", false),
    field<&RawBattalion::fuel>("fuel", false),
}};

constexpr std::array<FieldSpec<RawConstruction>, 4> kConstructionFields = {{
    field<&RawConstruction::id>("id", true),
    field<&RawConstruction::name>("name", true),
    field<&RawConstruction::effect>("effect", true),
    field<&RawConstruction::cost>("cost", true),
}};

constexpr std::array<FieldSpec<RawTemplate>, 4> kTemplateFields = {{
    field<&RawTemplate::id>("id", true),
    field<&RawTemplate::name>("name", true),
    field<&RawTemplate::role>("role", false),
    field<&RawTemplate::battalions>("battalions", true),
}};

constexpr std::array<FieldSpec<TerrainDef>, 5> kTerrainFields = {{
    field<&TerrainDef::id>("id", true),
    field<&TerrainDef::movement>("movement", true),
    field<&TerrainDef::density>("density", true),
    field<&TerrainDef::defense>("defense", true),
    field<&TerrainDef::width>("width", true),
}};

constexpr std::array<FieldSpec<RawDeposit>, 7> kDepositFields = {{
    field<&RawDeposit::id>("id", true),
    field<&RawDeposit::terrain>("terrain", true),
    field<&RawDeposit::resource>("resource", true),
    field<&RawDeposit::chance>("chance", true),
    field<&RawDeposit::min>("min", true),
    field<&RawDeposit::max>("max", true),
    field<&RawDeposit::south>("south", false),
}};

constexpr std::array<FieldSpec<EraDef>, 8> kEraFields = {{
    field<&EraDef::id>("id", true),
    field<&EraDef::name>("name", true),
    field<&EraDef::start>("start", true),
    field<&EraDef::decor>("decor", true),
    field<&EraDef::heading_font>("heading_font", true),
    field<&EraDef::body_font>("body_font", true),
    field<&EraDef::body_size>("body_size", true),
    field<&EraDef::colors>("colors", true),
}};

constexpr std::array<FieldSpec<NewsDef>, 10> kNewsFields = {{
    field<&NewsDef::id>("id", true),
    field<&NewsDef::event>("event", true),
    field<&NewsDef::importance>("importance", false),
    field<&NewsDef::importance_player>("importance_player", false),
    field<&NewsDef::player_only>("player_only", false),
    field<&NewsDef::min>("min", false),
    field<&NewsDef::image>("image", false),
    field<&NewsDef::fallback>("fallback", false),
    field<&NewsDef::headlines>("headlines", false),
    field<&NewsDef::sublines>("sublines", false),
}};

constexpr std::array<FieldSpec<Newspapers>, 2> kNewspaperFields = {{
    field<&Newspapers::names>("names", false),
    field<&Newspapers::world>("world", false),
}};

constexpr std::array<FieldSpec<IllustrationDef>, 6> kIllustrationFields = {{
    field<&IllustrationDef::id>("id", true),
    field<&IllustrationDef::file>("file", true),
    field<&IllustrationDef::tags>("tags", false),
    field<&IllustrationDef::eras>("eras", false),
    field<&IllustrationDef::credit>("credit", false),
    field<&IllustrationDef::license>("license", false),
}};

constexpr std::array<FieldSpec<Rules>, 20> kRulesFields = {{
    field<&Rules::factory_output>("factory_output", true),
    field<&Rules::construction_output>("construction_output", true),
    field<&Rules::max_factories_per_project>("max_factories_per_project", true),
    field<&Rules::consumer_goods_permille>("consumer_goods_permille", true),
    field<&Rules::efficiency_start>("efficiency_start", true),
    field<&Rules::efficiency_cap>("efficiency_cap", true),
    field<&Rules::max_infrastructure>("max_infrastructure", true),
    field<&Rules::max_battalions>("max_battalions", true),
    field<&Rules::training_hours>("training_hours", true),
    field<&Rules::supply_range>("supply_range", true),
    field<&Rules::supply_falloff>("supply_falloff", true),
    field<&Rules::supply_per_infrastructure>("supply_per_infrastructure", true),
    field<&Rules::attrition_below>("attrition_below", true),
    field<&Rules::fuel_resource>("fuel_resource", false),
    field<&Rules::divisions_per_army>("divisions_per_army", true),
    field<&Rules::commander_attack_per_level>("commander_attack_per_level", true),
    field<&Rules::commander_defense_per_level>("commander_defense_per_level", true),
    field<&Rules::commander_logistics_per_level>("commander_logistics_per_level", true),
    field<&Rules::commander_planning_per_level>("commander_planning_per_level", true),
    field<&Rules::commander_experience_per_level>("commander_experience_per_level", true),
}};

constexpr std::array<FieldSpec<Scenario>, 4> kScenarioFields = {{
    field<&Scenario::start_year>("start_year", true),
    field<&Scenario::start_month>("start_month", true),
    field<&Scenario::start_day>("start_day", true),
    field<&Scenario::starting_stockpile_days>("starting_stockpile_days", true),
}};

template <class R>
R value_initialized() {
  return R{};
}

constexpr RecordSpec<RawEquipment> kEquipment{"RawEquipment", kEquipmentFields, value_initialized<RawEquipment>};
constexpr RecordSpec<RawBattalion> kBattalion{"RawBattalion", kBattalionFields, [] {
                                            RawBattalion b;
                                            b.symbol = default_symbol();
                                            return b;
                                          }};
constexpr RecordSpec<RawConstruction> kConstruction{"RawConstruction", kConstructionFields,
                                                value_initialized<RawConstruction>};
constexpr RecordSpec<RawTemplate> kTemplate{"RawTemplate", kTemplateFields, value_initialized<RawTemplate>};
constexpr RecordSpec<TerrainDef> kTerrain{"TerrainDef", kTerrainFields, value_initialized<TerrainDef>};
constexpr RecordSpec<RawDeposit> kDeposit{"RawDeposit", kDepositFields, value_initialized<RawDeposit>};
constexpr RecordSpec<EraDef> kEra{"EraDef", kEraFields, value_initialized<EraDef>};
constexpr RecordSpec<NewsDef> kNews{"NewsDef", kNewsFields, [] {
                                  NewsDef n;
                                  n.image = default_image();
                                  n.fallback = default_image();
                                  return n;
                                }};
constexpr RecordSpec<Newspapers> kNewspapers{"Newspapers", kNewspaperFields, value_initialized<Newspapers>};
constexpr RecordSpec<IllustrationDef> kIllustration{"IllustrationDef", kIllustrationFields,
                                                value_initialized<IllustrationDef>};
constexpr RecordSpec<Rules> kRules{"Rules", kRulesFields, value_initialized<Rules>};
constexpr RecordSpec<Scenario> kScenario{"Scenario", kScenarioFields, value_initialized<Scenario>};

// ---- The generic operations.

const Value* find_value(const MergedTables& merged, std::string_view file, std::string_view key) {
  const auto table = merged.find(std::string(file));
  if (table == merged.end()) return nullptr;
  const auto value = table->second.find(std::string(key));
  if (value == table->second.end()) return nullptr;
  return &value->second;
}

// The list of records of one file; an absent file or key is an empty list.
template <class R>
Result<std::vector<R>, ContentError> entries(const MergedTables& merged, std::string_view file,
                                             std::string_view key, const RecordSpec<R>& spec) {
  const Value* v = find_value(merged, file, key);
  if (v == nullptr) return std::vector<R>{};
  auto records = read_records(*v, spec);
  if (!records) return err(parse_error(file, records.error()));
  return std::move(records).value();
}

// A section of pack.toml read as one record.
template <class R>
Result<R, ContentError> section(const MergedTables& merged, std::string_view name, const RecordSpec<R>& spec) {
  const Value* v = find_value(merged, "pack.toml", name);
  if (v == nullptr) return err(invalid(concat({"pack.toml has no [", name, "] section"})));
  auto record = read_record(*v, spec);
  if (!record) return err(parse_error("pack.toml", record.error()));
  return std::move(record).value();
}

template <class R>
std::vector<std::string> ids_of(const std::vector<R>& records) {
  std::vector<std::string> ids;
  ids.reserve(records.size());
  for (const R& r : records) ids.push_back(r.id);
  return ids;
}

Result<Unit, ContentError> check_dense_size(const std::vector<std::string>& ids, std::string_view kind) {
  if (ids.size() > kMaxDenseEntries) {
    return err(invalid(concat({"more than ", std::to_string(kMaxDenseEntries), " ", kind, " entries"})));
  }
  return Unit{};
}

// Checks shared by the three tables addressed by 16-bit ids.
Result<Unit, ContentError> check_dense_ids(const std::vector<std::string>& ids, std::string_view kind) {
  if (auto r = check_unique(ids, kind); !r) return r;
  return check_dense_size(ids, kind);
}

// ---- The steps.

struct Resolver {
  const MergedTables& merged;
  Content content;
  std::vector<std::string> resource_ids;
  std::vector<std::string> equipment_ids;
  std::vector<std::string> battalion_ids;

  Result<Unit, ContentError> resources() {
    // Resource rows are maps of texts rather than records: no positional form, and every
    // value must be text even under keys that are never used.
    const Value* v = find_value(merged, "resources.toml", "resource");
    std::vector<ResourceRow> read;
    if (v != nullptr) {
      const Array* items = v->get_if<Array>();
      if (items == nullptr) return err(parse_error("resources.toml", invalid_type(*v, "a sequence")));
      for (const Value& item : *items) {
        ResourceRow row;
        if (Fault f = read_value(item, row)) return err(parse_error("resources.toml", *f));
        read.push_back(std::move(row));
      }
    }
    for (ResourceRow& row : read) {
      ResourceDef def;
      if (auto it = row.find("id"); it != row.end()) def.id = std::move(it->second);
      if (auto it = row.find("name"); it != row.end()) def.name = std::move(it->second);
      content.resources.push_back(std::move(def));
    }
    resource_ids = ids_of(content.resources);
    return check_dense_ids(resource_ids, "resource");
  }

  Result<Unit, ContentError> equipment() {
    auto raw = entries(merged, "equipment.toml", "equipment", kEquipment);
    if (!raw) return err(std::move(raw.error()));
    equipment_ids = ids_of(raw.value());
    if (auto r = check_dense_ids(equipment_ids, "equipment"); !r) return r;
    for (RawEquipment& e : raw.value()) {
      auto amounts = dense(e.resources, resource_ids, e.id, "resource");
      if (!amounts) return err(std::move(amounts.error()));
      content.equipment.push_back(EquipmentDef{std::move(e.id), std::move(e.name), std::move(e.unit),
                                               std::max<std::uint64_t>(e.cost, 1), std::move(amounts).value(),
                                               e.ai_weight, e.start_share, e.start_stock_per_million});
    }
    return Unit{};
  }

  Result<Unit, ContentError> battalions() {
    auto raw = entries(merged, "battalions.toml", "battalion", kBattalion);
    if (!raw) return err(std::move(raw.error()));
    battalion_ids = ids_of(raw.value());
    if (auto r = check_unique(battalion_ids, "battalion"); !r) return r;
    for (RawBattalion& b : raw.value()) {
      auto amounts = dense(b.equipment, equipment_ids, b.id, "equipment");
      if (!amounts) return err(std::move(amounts.error()));
      content.battalions.push_back(BattalionDef{std::move(b.id), std::move(b.name), b.manpower,
                                                std::move(amounts).value(), b.speed, b.attack, b.defense, b.width,
                                                b.armored, std::move(b.symbol), b.supply, b.fuel});
    }
    return Unit{};
  }

  Result<Unit, ContentError> constructions() {
    auto raw = entries(merged, "constructions.toml", "construction", kConstruction);
    if (!raw) return err(std::move(raw.error()));
    for (RawConstruction& c : raw.value()) {
      content.constructions.push_back(
          ConstructionDef{std::move(c.id), std::move(c.name), c.effect, std::max<std::uint64_t>(c.cost, 1)});
    }
    return check_dense_ids(ids_of(content.constructions), "construction");
  }

  Result<Unit, ContentError> templates() {
    auto raw = entries(merged, "templates.toml", "template", kTemplate);
    if (!raw) return err(std::move(raw.error()));
    // References are tested before uniqueness here, unlike equipment and battalions.
    for (RawTemplate& t : raw.value()) {
      auto counts = dense(t.battalions, battalion_ids, t.id, "battalion");
      if (!counts) return err(std::move(counts.error()));
      content.templates.push_back(TemplateDef{std::move(t.id), std::move(t.name), t.role, std::move(counts).value()});
    }
    return check_unique(ids_of(content.templates), "template");
  }

  Result<Unit, ContentError> terrain() {
    auto raw = entries(merged, "terrain.toml", "terrain", kTerrain);
    if (!raw) return err(std::move(raw.error()));
    for (const auto& entry : kTerrainIds) {
      // A named copy: clang 14 cannot capture a structured binding in the lambda below.
      const auto& id = entry.first;
      const auto& list = raw.value();
      const auto found = std::find_if(list.begin(), list.end(), [&](const TerrainDef& t) { return t.id == id; });
      if (found == list.end()) return err(invalid(concat({"terrain '", id, "' is not defined"})));
      content.terrain.push_back(*found);
    }
    return Unit{};
  }

  Result<Unit, ContentError> deposits() {
    auto raw = entries(merged, "deposits.toml", "deposit", kDeposit);
    if (!raw) return err(std::move(raw.error()));
    for (RawDeposit& d : raw.value()) {
      const auto terrain = std::find_if(kTerrainIds.begin(), kTerrainIds.end(),
                                        [&](const auto& row) { return row.first == d.terrain; });
      if (terrain == kTerrainIds.end()) {
        return err(invalid(concat({"deposit '", d.id, "' has unknown terrain '", d.terrain, "'"})));
      }
      const auto resource = std::find(resource_ids.begin(), resource_ids.end(), d.resource);
      if (resource == resource_ids.end()) {
        return err(invalid(concat({"deposit '", d.id, "' has unknown resource '", d.resource, "'"})));
      }
      if (d.min > d.max) return err(invalid(concat({"deposit '", d.id, "' has min > max"})));
      const auto position = static_cast<std::uint16_t>(resource - resource_ids.begin());
      content.deposits.push_back(
          DepositRule{std::move(d.id), terrain->second, ResourceId{position}, d.chance, d.min, d.max, d.south});
    }
    return Unit{};
  }

  Result<Unit, ContentError> eras() {
    auto raw = entries(merged, "eras.toml", "era", kEra);
    if (!raw) return err(std::move(raw.error()));
    content.eras = std::move(raw).value();
    std::stable_sort(content.eras.begin(), content.eras.end(),
                     [](const EraDef& a, const EraDef& b) { return a.start < b.start; });
    return Unit{};
  }

  Result<Unit, ContentError> usable_template() {
    for (const TemplateDef& t : content.templates) {
      for (const std::uint8_t count : t.battalions) {
        if (count > 0) return Unit{};
      }
    }
    return err(invalid("no usable division template"));
  }

  Result<Unit, ContentError> rules() {
    auto rules = section(merged, "rules", kRules);
    if (!rules) return err(std::move(rules.error()));
    content.rules = std::move(rules).value();
    const std::string& fuel = content.rules.fuel_resource;
    if (fuel.empty()) return Unit{};
    const auto found = std::find(resource_ids.begin(), resource_ids.end(), fuel);
    if (found == resource_ids.end()) return err(invalid(concat({"fuel resource '", fuel, "' is not defined"})));
    content.fuel = ResourceId{static_cast<std::uint16_t>(found - resource_ids.begin())};
    return Unit{};
  }

  Result<Unit, ContentError> scenario() {
    auto scenario = section(merged, "scenario", kScenario);
    if (!scenario) return err(std::move(scenario.error()));
    content.scenario = scenario.value();
    return Unit{};
  }

  Result<Unit, ContentError> news() {
    auto raw = entries(merged, "news.toml", "news", kNews);
    if (!raw) return err(std::move(raw.error()));
    content.news = std::move(raw).value();
    return Unit{};
  }

  Result<Unit, ContentError> newspapers() {
    const Value* v = find_value(merged, "news.toml", "newspapers");
    if (v == nullptr) return Unit{};
    auto papers = read_record(*v, kNewspapers);
    if (!papers) return err(parse_error("news.toml", papers.error()));
    content.newspapers = std::move(papers).value();
    return Unit{};
  }

  Result<Unit, ContentError> illustrations() {
    auto raw = entries(merged, "illustrations.toml", "illustration", kIllustration);
    if (!raw) return err(std::move(raw.error()));
    content.illustrations = std::move(raw).value();
    return Unit{};
  }
};

}  // namespace

std::string default_symbol() { return "infantry"; }
std::string default_image() { return "flags"; }

Result<Unit, ContentError> check_unique(const std::vector<std::string>& ids, std::string_view kind) {
  if (ids.empty()) return err(invalid(concat({"no ", kind, " defined"})));
  std::set<std::string_view> seen;
  for (const std::string& id : ids) {
    if (!seen.insert(id).second) {
      return err(invalid(concat({"duplicate ", kind, " id '", id, "'"})));
    }
  }
  return Unit{};
}

Result<Content, ContentError> resolve(const MergedTables& merged, std::vector<PackInfo> packs) {
  Resolver r{merged, {}, {}, {}, {}};
  using Step = Result<Unit, ContentError> (Resolver::*)();
  // The order decides which fault is reported when several are present.
  static constexpr std::array<Step, 14> kSteps = {
      &Resolver::resources, &Resolver::equipment,  &Resolver::battalions, &Resolver::constructions,
      &Resolver::templates, &Resolver::terrain,    &Resolver::deposits,   &Resolver::eras,
      &Resolver::usable_template, &Resolver::rules, &Resolver::scenario, &Resolver::news,
      &Resolver::newspapers, &Resolver::illustrations};
  for (const Step step : kSteps) {
    auto result = (r.*step)();
    if (!result) return err(std::move(result.error()));
  }
  r.content.packs = std::move(packs);
  r.content.fingerprint = 0;
  return std::move(r.content);
}

}  // namespace vardeck::content
