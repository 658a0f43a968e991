/*
 * Builds one Content from the merged tables of the packs, turning references written as text into
 * positions and terrain values. resolve runs the steps of a Resolver in a fixed order and stops at
 * the first fault. The steps read records through the field lists, check them and fill content.
 * The id lists left by the resource, equipment and battalion steps are what later steps look names
 * up in, so those three must run before their users. Faults in the shape of the data become Parse
 * errors with a file name, faults in its meaning Invalid errors with only a message.
 */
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

// The defaults are what an omitted optional field ends up with, so a missing ai_weight reads as 0.
// The resources map is keyed by resource id until equipment() turns it into the form EquipmentDef
// holds.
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
  std::string symbol = default_symbol();
  std::uint64_t supply = 0;
  std::uint64_t fuel = 0;
};

struct RawConstruction {
  std::string id;
  std::string name;
  ConstructionEffect effect = ConstructionEffect::civilian_factory;
  std::uint64_t cost = 0;
};

// Counts are read as u8, so 256 of one battalion already fails during reading, before its id is
// looked up. A template without a role stays custom.
struct RawTemplate {
  std::string id;
  std::string name;
  TemplateRole role = TemplateRole::custom;
  std::map<std::string, std::uint8_t> battalions;
};

// terrain and resource are still plain text here; deposits() checks both against the known ids and
// replaces them.
struct RawDeposit {
  std::string id;
  std::string terrain;
  std::string resource;
  std::uint32_t chance = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool south = false;
};

}  // namespace
}  // namespace vardeck::content

// ---- Field lists of the records as read: field order is the positional order. Where a
// record as read becomes a resolved record of other member types, both lists name the same
// fields in the same order, which the asserts after them hold to.

namespace vardeck {

// A false as the last argument marks a field that may be left out. The four required fields come
// first, so the array form takes four to eight values.
template <>
struct Fields<content::RawEquipment> {
  using R = content::RawEquipment;
  static constexpr std::string_view name = "RawEquipment";
  static constexpr auto list = std::tuple{
      field("id", &R::id),
      field("name", &R::name),
      field("unit", &R::unit),
      field("cost", &R::cost),
      field("resources", &R::resources, false),
      field("ai_weight", &R::ai_weight, false),
      field("start_share", &R::start_share, false),
      field("start_stock_per_million", &R::start_stock_per_million, false),
  };
};

// equipment is optional by name but stands before required fields. The array form therefore can't
// skip it: width, the last required field, is eighth, so eight to twelve values are accepted.
template <>
struct Fields<content::RawBattalion> {
  using R = content::RawBattalion;
  static constexpr std::string_view name = "RawBattalion";
  static constexpr auto list = std::tuple{
      field("id", &R::id),
      field("name", &R::name),
      field("manpower", &R::manpower),
      field("equipment", &R::equipment, false),
      field("speed", &R::speed),
      field("attack", &R::attack),
      field("defense", &R::defense),
      field("width", &R::width),
      field("armored", &R::armored, false),
      field("symbol", &R::symbol, false),
      field("supply", &R::supply, false),
      field("fuel", &R::fuel, false),
  };
};

template <>
struct Fields<content::RawConstruction> {
  using R = content::RawConstruction;
  static constexpr std::string_view name = "RawConstruction";
  static constexpr auto list = std::tuple{
      field("id", &R::id),
      field("name", &R::name),
      field("effect", &R::effect),
      field("cost", &R::cost),
  };
};

// role may be missing in a table, but battalions follows it and is required, so the array form
// needs all four values.
template <>
struct Fields<content::RawTemplate> {
  using R = content::RawTemplate;
  static constexpr std::string_view name = "RawTemplate";
  static constexpr auto list = std::tuple{
      field("id", &R::id),
      field("name", &R::name),
      field("role", &R::role, false),
      field("battalions", &R::battalions),
  };
};

// Only the trailing south may be left out, so the array form has six or seven values.
template <>
struct Fields<content::RawDeposit> {
  using R = content::RawDeposit;
  static constexpr std::string_view name = "RawDeposit";
  static constexpr auto list = std::tuple{
      field("id", &R::id),
      field("terrain", &R::terrain),
      field("resource", &R::resource),
      field("chance", &R::chance),
      field("min", &R::min),
      field("max", &R::max),
      field("south", &R::south, false),
  };
};

}  // namespace vardeck

namespace vardeck::content {
namespace {

// Compares names and their order, not member types, which differ on purpose: text keys on one
// side, resolved ids on the other. Unequal counts must return early through if constexpr, because
// arrays of different sizes could not be compared and the code would not compile.
template <class A, class B>
constexpr bool same_field_names() {
  if constexpr (field_count<A>() != field_count<B>()) {
    return false;
  } else {
    std::array<std::string_view, field_count<A>()> a{};
    std::array<std::string_view, field_count<B>()> b{};
    std::size_t i = 0;
    for_each_field<A>([&](const auto& f) { a[i++] = f.name; });
    i = 0;
    for_each_field<B>([&](const auto& f) { b[i++] = f.name; });
    return a == b;
  }
}

// A field added to a raw record or its resolved partner, but not to both lists, stops the build
// here. The brace initializers in the steps below still list members by hand and need the same
// care.
static_assert(lists_every_member<RawEquipment>() && same_field_names<RawEquipment, EquipmentDef>());
static_assert(lists_every_member<RawBattalion>() && same_field_names<RawBattalion, BattalionDef>());
static_assert(lists_every_member<RawConstruction>() && same_field_names<RawConstruction, ConstructionDef>());
static_assert(lists_every_member<RawTemplate>() && same_field_names<RawTemplate, TemplateDef>());
static_assert(lists_every_member<RawDeposit>() && same_field_names<RawDeposit, DepositRule>());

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
Result<std::vector<R>, ContentError> entries(const MergedTables& merged, std::string_view file, std::string_view key) {
  const Value* v = find_value(merged, file, key);
  // Absence is no fault at this point. Tables that need at least one record are caught later by
  // check_unique, which rejects an empty list.
  if (v == nullptr) return std::vector<R>{};
  auto records = read_records<R>(*v);
  if (!records) return err(parse_error(file, records.error()));
  return std::move(records).value();
}

// A section of pack.toml read as one record.
template <class R>
Result<R, ContentError> section(const MergedTables& merged, std::string_view name) {
  const Value* v = find_value(merged, "pack.toml", name);
  // Unlike a list of records, a section is mandatory, so its absence is a fault instead of a
  // default.
  if (v == nullptr) return err(invalid(concat({"pack.toml has no [", name, "] section"})));
  auto record = read_record<R>(*v);
  if (!record) return err(parse_error("pack.toml", record.error()));
  return std::move(record).value();
}

// Copies the ids in record order, so index i in the result belongs to record i. The copies let the
// steps move the strings out of the records afterwards.
template <class R>
std::vector<std::string> ids_of(const std::vector<R>& records) {
  std::vector<std::string> ids;
  ids.reserve(records.size());
  for (const R& r : records) ids.push_back(r.id);
  return ids;
}

Result<Unit, ContentError> check_dense_size(const std::vector<std::string>& ids, std::string_view kind) {
  // Exactly 65536 entries still pass, as they occupy positions 0 to 65535; one more is refused.
  if (ids.size() > kMaxDenseEntries) {
    return err(invalid(concat({"more than ", std::to_string(kMaxDenseEntries), " ", kind, " entries"})));
  }
  return Unit{};
}

// Checks shared by the three tables addressed by 16-bit ids.
Result<Unit, ContentError> check_dense_ids(const std::vector<std::string>& ids, std::string_view kind) {
  // Uniqueness is tested first, so a table that is both too long and has a duplicate reports the
  // duplicate. An empty table fails here too.
  if (auto r = check_unique(ids, kind); !r) return r;
  return check_dense_size(ids, kind);
}

// ---- The steps.

struct Resolver {
  // Held by reference, so the tables must outlive the resolver.
  const MergedTables& merged;
  Content content;
  // Positions in this list are the ResourceId values used by deposits() and rules(), so its order
  // must stay that of content.resources.
  std::vector<std::string> resource_ids;
  std::vector<std::string> equipment_ids;
  std::vector<std::string> battalion_ids;

  // All rows are read before any is converted, so one bad value anywhere in the list fails the
  // step before content changes.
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
      // Picks the texts by field name; a field missing from the row keeps its default and other
      // keys are ignored. No key is required, so a row without an id gets the default one and
      // fails only if that repeats. Assigning a string to each field means all listed ResourceDef
      // fields must accept text.
      for_each_field<ResourceDef>([&](const auto& f) {
        if (auto it = row.find(std::string(f.name)); it != row.end()) f.of(def) = std::move(it->second);
      });
      content.resources.push_back(std::move(def));
    }
    resource_ids = ids_of(content.resources);
    return check_dense_ids(resource_ids, "resource");
  }

  Result<Unit, ContentError> equipment() {
    auto raw = entries<RawEquipment>(merged, "equipment.toml", "equipment");
    if (!raw) return err(std::move(raw.error()));
    // Must happen before the loop, which moves e.id away. Checking the ids first also means that a
    // duplicate is reported ahead of an unknown resource.
    equipment_ids = ids_of(raw.value());
    if (auto r = check_dense_ids(equipment_ids, "equipment"); !r) return r;
    for (RawEquipment& e : raw.value()) {
      auto amounts = dense(e.resources, resource_ids, e.id, "resource");
      if (!amounts) return err(std::move(amounts.error()));
      // A cost of 0 is raised to 1, so later code can count on a positive cost. The initializer is
      // positional and must follow the member order of EquipmentDef.
      content.equipment.push_back(EquipmentDef{std::move(e.id), std::move(e.name), std::move(e.unit),
                                               std::max<std::uint64_t>(e.cost, 1), std::move(amounts).value(),
                                               e.ai_weight, e.start_share, e.start_stock_per_million});
    }
    return Unit{};
  }

  Result<Unit, ContentError> battalions() {
    auto raw = entries<RawBattalion>(merged, "battalions.toml", "battalion");
    if (!raw) return err(std::move(raw.error()));
    battalion_ids = ids_of(raw.value());
    // Only an empty list or a duplicate is refused; the 16-bit size limit is not applied to
    // battalions.
    if (auto r = check_unique(battalion_ids, "battalion"); !r) return r;
    for (RawBattalion& b : raw.value()) {
      auto amounts = dense(b.equipment, equipment_ids, b.id, "equipment");
      if (!amounts) return err(std::move(amounts.error()));
      // e.g. cost has no counterpart here, and the numbers are taken over unchanged, zeros
      // included. Several neighbours share a type, so swapping two of them would still compile.
      content.battalions.push_back(BattalionDef{std::move(b.id), std::move(b.name), b.manpower,
                                                std::move(amounts).value(), b.speed, b.attack, b.defense, b.width,
                                                b.armored, std::move(b.symbol), b.supply, b.fuel});
    }
    return Unit{};
  }

  Result<Unit, ContentError> constructions() {
    auto raw = entries<RawConstruction>(merged, "constructions.toml", "construction");
    if (!raw) return err(std::move(raw.error()));
    for (RawConstruction& c : raw.value()) {
      content.constructions.push_back(
          ConstructionDef{std::move(c.id), std::move(c.name), c.effect, std::max<std::uint64_t>(c.cost, 1)});
    }
    // The ids were moved into content by the loop, so they are collected from there and not from
    // the raw records.
    return check_dense_ids(ids_of(content.constructions), "construction");
  }

  Result<Unit, ContentError> templates() {
    auto raw = entries<RawTemplate>(merged, "templates.toml", "template");
    if (!raw) return err(std::move(raw.error()));
    // References are tested before uniqueness here, unlike equipment and battalions.
    for (RawTemplate& t : raw.value()) {
      // t.id must still be intact for this call, so it is moved out only when the definition is
      // built below.
      auto counts = dense(t.battalions, battalion_ids, t.id, "battalion");
      if (!counts) return err(std::move(counts.error()));
      content.templates.push_back(TemplateDef{std::move(t.id), std::move(t.name), t.role, std::move(counts).value()});
    }
    return check_unique(ids_of(content.templates), "template");
  }

  Result<Unit, ContentError> terrain() {
    auto raw = entries<TerrainDef>(merged, "terrain.toml", "terrain");
    if (!raw) return err(std::move(raw.error()));
    // The result follows the order of kTerrainIds, not that of the file, and has one entry for
    // each of its rows. Terrains with other ids are dropped, and of two records with the same id
    // the first counts.
    for (const auto& entry : kTerrainIds) {
      const std::string_view id = entry.first;
      const auto& list = raw.value();
      const auto found = std::find_if(list.begin(), list.end(), [&](const TerrainDef& t) { return t.id == id; });
      if (found == list.end()) return err(invalid(concat({"terrain '", id, "' is not defined"})));
      content.terrain.push_back(*found);
    }
    return Unit{};
  }

  // Deposits are optional and may repeat an id, as no uniqueness check is made. For one record the
  // order of tests is terrain, resource, then range; min equal to max is accepted.
  Result<Unit, ContentError> deposits() {
    auto raw = entries<RawDeposit>(merged, "deposits.toml", "deposit");
    if (!raw) return err(std::move(raw.error()));
    for (RawDeposit& d : raw.value()) {
      const auto terrain =
          std::find_if(kTerrainIds.begin(), kTerrainIds.end(), [&](const auto& row) { return row.first == d.terrain; });
      if (terrain == kTerrainIds.end()) {
        return err(invalid(concat({"deposit '", d.id, "' has unknown terrain '", d.terrain, "'"})));
      }
      const auto resource = std::find(resource_ids.begin(), resource_ids.end(), d.resource);
      if (resource == resource_ids.end()) {
        return err(invalid(concat({"deposit '", d.id, "' has unknown resource '", d.resource, "'"})));
      }
      if (d.min > d.max) return err(invalid(concat({"deposit '", d.id, "' has min > max"})));
      // check_dense_ids held the list to 65536 entries, so the highest position, 65535, still fits
      // in 16 bits.
      const auto position = static_cast<std::uint16_t>(resource - resource_ids.begin());
      content.deposits.push_back(
          DepositRule{std::move(d.id), terrain->second, ResourceId{position}, d.chance, d.min, d.max, d.south});
    }
    return Unit{};
  }

  Result<Unit, ContentError> eras() {
    auto raw = entries<EraDef>(merged, "eras.toml", "era");
    if (!raw) return err(std::move(raw.error()));
    content.eras = std::move(raw).value();
    // The sort is stable, so eras with the same start keep their order from the file and the
    // result does not vary between runs.
    std::stable_sort(content.eras.begin(), content.eras.end(),
                     [](const EraDef& a, const EraDef& b) { return a.start < b.start; });
    return Unit{};
  }

  // Needs templates() to have run. One count above 0 in any template is enough; templates made up
  // of zeros alone are allowed beside it.
  Result<Unit, ContentError> usable_template() {
    for (const TemplateDef& t : content.templates) {
      for (const std::uint8_t count : t.battalions) {
        if (count > 0) return Unit{};
      }
    }
    return err(invalid("no usable division template"));
  }

  Result<Unit, ContentError> rules() {
    auto rules = section<Rules>(merged, "rules");
    if (!rules) return err(std::move(rules.error()));
    content.rules = std::move(rules).value();
    const std::string& fuel = content.rules.fuel_resource;
    // An empty name means that no fuel resource is chosen: the step succeeds and content.fuel
    // keeps its initial value. A name that is given must match a resource id exactly.
    if (fuel.empty()) return Unit{};
    const auto found = std::find(resource_ids.begin(), resource_ids.end(), fuel);
    if (found == resource_ids.end()) return err(invalid(concat({"fuel resource '", fuel, "' is not defined"})));
    content.fuel = ResourceId{static_cast<std::uint16_t>(found - resource_ids.begin())};
    return Unit{};
  }

  Result<Unit, ContentError> scenario() {
    auto scenario = section<Scenario>(merged, "scenario");
    if (!scenario) return err(std::move(scenario.error()));
    content.scenario = scenario.value();
    return Unit{};
  }

  Result<Unit, ContentError> news() {
    auto raw = entries<NewsDef>(merged, "news.toml", "news");
    if (!raw) return err(std::move(raw.error()));
    content.news = std::move(raw).value();
    return Unit{};
  }

  Result<Unit, ContentError> newspapers() {
    const Value* v = find_value(merged, "news.toml", "newspapers");
    // The section is optional, so content.newspapers keeps its defaults without it. When present,
    // it must read as a complete record.
    if (v == nullptr) return Unit{};
    auto papers = read_record<Newspapers>(*v);
    if (!papers) return err(parse_error("news.toml", papers.error()));
    content.newspapers = std::move(papers).value();
    return Unit{};
  }

  // An absent list leaves content.illustrations empty. Ids are not checked for duplicates here,
  // nor are those of the news entries.
  Result<Unit, ContentError> illustrations() {
    auto raw = entries<IllustrationDef>(merged, "illustrations.toml", "illustration");
    if (!raw) return err(std::move(raw.error()));
    content.illustrations = std::move(raw).value();
    return Unit{};
  }
};

}  // namespace

// Gives RawBattalion::symbol its starting value, which stays when a battalion names no symbol.
std::string default_symbol() { return "infantry"; }
std::string default_image() { return "flags"; }

Result<Unit, ContentError> check_unique(const std::vector<std::string>& ids, std::string_view kind) {
  if (ids.empty()) return err(invalid(concat({"no ", kind, " defined"})));
  // The set holds views into ids, which avoids copies but requires that ids stay unchanged during
  // the loop. For a, b, a the third insert fails and a is reported.
  std::set<std::string_view> seen;
  for (const std::string& id : ids) {
    if (!seen.insert(id).second) {
      return err(invalid(concat({"duplicate ", kind, " id '", id, "'"})));
    }
  }
  return Unit{};
}

Result<Content, ContentError> resolve(const MergedTables& merged, std::vector<PackInfo> packs) {
  // The initializers follow the member order: merged, content, then the three id lists, all empty
  // at the start.
  Resolver r{merged, {}, {}, {}, {}};
  using Step = Result<Unit, ContentError> (Resolver::*)();
  // The order decides which fault is reported when several are present.
  static constexpr std::array<Step, 14> kSteps = {
      &Resolver::resources,       &Resolver::equipment,    &Resolver::battalions, &Resolver::constructions,
      &Resolver::templates,       &Resolver::terrain,      &Resolver::deposits,   &Resolver::eras,
      &Resolver::usable_template, &Resolver::rules,        &Resolver::scenario,   &Resolver::news,
      &Resolver::newspapers,      &Resolver::illustrations};
  for (const Step step : kSteps) {
    auto result = (r.*step)();
    if (!result) return err(std::move(result.error()));
  }
  // The pack list is attached only after all steps succeed; on a fault the caller gets the error
  // and no partial content.
  r.content.packs = std::move(packs);
  r.content.fingerprint = 0;
  // content is a member of r, not a local variable, so without std::move it would be copied into
  // the result.
  return std::move(r.content);
}

}  // namespace vardeck::content
