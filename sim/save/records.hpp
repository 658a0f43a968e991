/*
 * Gives the save code a compile-time description of each record: a name, and a tuple whose entries
 * pair a key in the file with a pointer to the member holding its value. A third argument of
 * `false` marks an entry that may be left out; six entries in four records have it. Fields
 * describes records, while Tagged gives only a name to ArmyOrder and Command. These are explicit
 * specializations, so they must be declared before code first uses Fields or Tagged with these
 * types, which means including this header ahead of that use.
 */
#pragma once
// The field lists of every saved record: keys in declaration order, which is the order the
// writer puts them in, and which fields may be left out. The save writer and the save reader
// both walk these lists (sim/save/codec.hpp).
#include <tuple>

#include "sim/army_records.hpp"
#include "sim/commands.hpp"
#include "sim/date.hpp"
#include "sim/economy_records.hpp"
#include "sim/fields.hpp"
#include "sim/geo.hpp"
#include "sim/military_records.hpp"
#include "sim/rng.hpp"
#include "sim/save.hpp"
#include "sim/save/codec.hpp"
#include "sim/save/content.hpp"
#include "sim/war_records.hpp"
#include "sim/world.hpp"

namespace vardeck {

// Key and member pointer are independent, here and in the lists below: renaming a C++ member
// changes only the pointer, while changing the quoted string changes what the file holds. The
// static constexpr members are implicitly inline, so several source files may include this header.
template <>
struct Fields<SavedContent> {
  static constexpr std::string_view name = "SavedContent";
  static constexpr auto list = std::tuple{
      field("packs", &SavedContent::packs),
      field("fingerprint", &SavedContent::fingerprint),
  };
};
// Evaluated by the compiler, so a list that lists_every_member rejects stops the build and costs
// nothing at run time. When a record gains a member, its list has to change with it.
static_assert(lists_every_member<SavedContent>());

// None of the seven entries is marked `false`, so none may be left out. A new parameter needs that
// mark if saves without its key are still to be read.
template <>
struct Fields<MapGenParams> {
  static constexpr std::string_view name = "MapGenParams";
  static constexpr auto list = std::tuple{
      field("seed", &MapGenParams::seed),
      field("width", &MapGenParams::width),
      field("height", &MapGenParams::height),
      field("land_ratio", &MapGenParams::land_ratio),
      field("land_provinces", &MapGenParams::land_provinces),
      field("sea_provinces", &MapGenParams::sea_provinces),
      field("countries", &MapGenParams::countries),
  };
};
static_assert(lists_every_member<MapGenParams>());

// Rng is not an aggregate (it has constructors); its one member is its state.
template <>
struct Fields<Rng> {
  // No static_assert follows this list, so a member added to Rng has to be added here by hand; the
  // build will not point it out.
  static constexpr std::string_view name = "Rng";
  static constexpr auto list = std::tuple{field("state", &Rng::state)};
};

// A list of one is still a std::tuple, the same shape as the longer lists, so it can be walked in
// the same way.
template <>
struct Fields<GameDate> {
  static constexpr std::string_view name = "GameDate";
  static constexpr auto list = std::tuple{field("hours", &GameDate::hours)};
};
static_assert(lists_every_member<GameDate>());

template <>
struct Fields<War> {
  static constexpr std::string_view name = "War";
  static constexpr auto list = std::tuple{
      field("attacker", &War::attacker),
      field("defender", &War::defender),
      field("since", &War::since),
  };
};
static_assert(lists_every_member<War>());

// The keys are the plural `attackers` and `defenders`, where War has the singular. A key is plain
// text to the compiler, so a slip between the two forms would still build.
template <>
struct Fields<Battle> {
  static constexpr std::string_view name = "Battle";
  static constexpr auto list = std::tuple{
      field("province", &Battle::province),
      field("attackers", &Battle::attackers),
      field("defenders", &Battle::defenders),
  };
};
static_assert(lists_every_member<Battle>());

// ---- the document

template <>
struct Fields<SaveGame> {
  // Entries set in two columns count row by row: version, params, content, state, pending. Since
  // the writer follows this order, `version` comes out first.
  static constexpr std::string_view name = "SaveGame";
  static constexpr auto list = std::tuple{
      field("version", &SaveGame::version),        field("params", &SaveGame::params),
      field("content", &SaveGame::content),        field("state", &SaveGame::state),
      field("pending", &SaveGame::pending, false),
  };
};
static_assert(lists_every_member<SaveGame>());

// ---- the world

template <>
struct Fields<WorldState> {
  // The order runs across each row, not down the columns: date, provinces, states, countries and
  // so on to rng. `next_division` directly follows `divisions`, but `next_commander` and
  // `next_army` both come after `armies`; tidying them together would change the order in which
  // saves are written.
  static constexpr std::string_view name = "WorldState";
  static constexpr auto list = std::tuple{
      field("date", &WorldState::date),           field("provinces", &WorldState::provinces),
      field("states", &WorldState::states),       field("countries", &WorldState::countries),
      field("divisions", &WorldState::divisions), field("next_division", &WorldState::next_division),
      field("wars", &WorldState::wars),           field("battles", &WorldState::battles),
      field("supply", &WorldState::supply),       field("commanders", &WorldState::commanders),
      field("armies", &WorldState::armies),       field("next_commander", &WorldState::next_commander),
      field("next_army", &WorldState::next_army), field("rng", &WorldState::rng),
  };
};
static_assert(lists_every_member<WorldState>());

template <>
struct Fields<ProvinceState> {
  static constexpr std::string_view name = "ProvinceState";
  static constexpr auto list = std::tuple{
      field("owner", &ProvinceState::owner),
      field("controller", &ProvinceState::controller),
      field("population", &ProvinceState::population),
  };
};
static_assert(lists_every_member<ProvinceState>());

// Like ProvinceState, and unlike Country, Division, Commander and Army, this record has no `id`
// key. Which state it describes must therefore come from where its container keeps it, so that
// placement has to survive a save and a load.
template <>
struct Fields<StateData> {
  static constexpr std::string_view name = "StateData";
  static constexpr auto list = std::tuple{
      field("infrastructure", &StateData::infrastructure),
      field("civilian_factories", &StateData::civilian_factories),
      field("military_factories", &StateData::military_factories),
      field("deposits", &StateData::deposits),
  };
};
static_assert(lists_every_member<StateData>());

// Three entries to a row, read across: id, tag, name, then color, capital, alive, then ai,
// economy, military.
template <>
struct Fields<Country> {
  static constexpr std::string_view name = "Country";
  static constexpr auto list = std::tuple{
      field("id", &Country::id),       field("tag", &Country::tag),         field("name", &Country::name),
      field("color", &Country::color), field("capital", &Country::capital), field("alive", &Country::alive),
      field("ai", &Country::ai),       field("economy", &Country::economy), field("military", &Country::military),
  };
};
static_assert(lists_every_member<Country>());

// The key `short` belongs to the member short_, because `short` is a C++ keyword and cannot name a
// member. Keep the underscore out of the string, or the key in the file changes.
template <>
struct Fields<Economy> {
  static constexpr std::string_view name = "Economy";
  static constexpr auto list = std::tuple{
      field("stockpile", &Economy::stockpile),
      field("income", &Economy::income),
      field("demand", &Economy::demand),
      field("equipment", &Economy::equipment),
      field("lines", &Economy::lines),
      field("construction", &Economy::construction),
      // The daily economy brings it to one flag per resource.
      field("short", &Economy::short_, false),
  };
};
static_assert(lists_every_member<Economy>());

// There is no `equipment` key here, although SetProduction has one, so a line on its own does not
// say what it makes.
template <>
struct Fields<ProductionLine> {
  static constexpr std::string_view name = "ProductionLine";
  static constexpr auto list = std::tuple{
      field("factories", &ProductionLine::factories),     field("efficiency", &ProductionLine::efficiency),
      field("progress", &ProductionLine::progress),       field("supply", &ProductionLine::supply),
      field("last_output", &ProductionLine::last_output),
  };
};
static_assert(lists_every_member<ProductionLine>());

// `kind` stands before `state` here, while QueueConstruction lists `state` before `kind`. Each
// list sets the order for its own record only, so neither can be copied over the other without
// changing what is written.
template <>
struct Fields<ConstructionProject> {
  static constexpr std::string_view name = "ConstructionProject";
  static constexpr auto list = std::tuple{
      field("kind", &ConstructionProject::kind),
      field("state", &ConstructionProject::state),
      field("progress", &ConstructionProject::progress),
  };
};
static_assert(lists_every_member<ConstructionProject>());

// ---- forces

template <>
struct Fields<Military> {
  static constexpr std::string_view name = "Military";
  static constexpr auto list = std::tuple{
      field("manpower", &Military::manpower),
      field("templates", &Military::templates),
      field("raised", &Military::raised),
  };
};
static_assert(lists_every_member<Military>());

// The SetTemplate command shares only `name` and `battalions` with this record; `role` and `stats`
// are saved here and have no key there.
template <>
struct Fields<Template> {
  static constexpr std::string_view name = "Template";
  static constexpr auto list = std::tuple{
      field("name", &Template::name),
      field("role", &Template::role),
      field("battalions", &Template::battalions),
      field("stats", &Template::stats),
  };
};
static_assert(lists_every_member<Template>());

// `manpower`, `equipment` and `supply` are also keys of other records. Keys need to be distinct
// only within one list, as each list belongs to its own type.
template <>
struct Fields<TemplateStats> {
  static constexpr std::string_view name = "TemplateStats";
  static constexpr auto list = std::tuple{
      field("manpower", &TemplateStats::manpower),
      field("equipment", &TemplateStats::equipment),
      field("speed", &TemplateStats::speed),
      field("attack", &TemplateStats::attack),
      field("defense", &TemplateStats::defense),
      field("width", &TemplateStats::width),
      field("armor_permille", &TemplateStats::armor_permille),
      field("supply", &TemplateStats::supply),
      field("fuel", &TemplateStats::fuel),
  };
};
static_assert(lists_every_member<TemplateStats>());

// The key `template` maps to template_, since `template` is a C++ keyword. The entries that may be
// left out are `supply`, `bonus` and `cut_off`; `army` stands between the first two and is not
// marked, so the mark applies to single entries and not to everything after the first one.
template <>
struct Fields<Division> {
  static constexpr std::string_view name = "Division";
  static constexpr auto list = std::tuple{
      field("id", &Division::id),
      field("owner", &Division::owner),
      field("number", &Division::number),
      field("template", &Division::template_),
      field("location", &Division::location),
      field("training", &Division::training),
      field("movement", &Division::movement),
      field("strength", &Division::strength),
      field("organization", &Division::organization),
      field("supply", &Division::supply, false),
      field("army", &Division::army),
      field("bonus", &Division::bonus, false),
      field("cut_off", &Division::cut_off, false),
  };
};
static_assert(lists_every_member<Division>());

template <>
struct Fields<Movement> {
  static constexpr std::string_view name = "Movement";
  static constexpr auto list = std::tuple{
      field("path", &Movement::path),
      field("progress", &Movement::progress),
  };
};
static_assert(lists_every_member<Movement>());

// None of the four entries is marked `false`, so a bonus that is present gives all of them.
template <>
struct Fields<CommandBonus> {
  static constexpr std::string_view name = "CommandBonus";
  static constexpr auto list = std::tuple{
      field("attack", &CommandBonus::attack),
      field("defense", &CommandBonus::defense),
      field("logistics", &CommandBonus::logistics),
      field("planning", &CommandBonus::planning),
  };
};
static_assert(lists_every_member<CommandBonus>());

// Read across the rows, the order is id, owner, name, aggression, skills, experience, army.
// Commander has an `army` key and Army a `commander` key, so code that changes such a pairing has
// two records to keep in step before saving.
template <>
struct Fields<Commander> {
  static constexpr std::string_view name = "Commander";
  static constexpr auto list = std::tuple{
      field("id", &Commander::id),         field("owner", &Commander::owner),
      field("name", &Commander::name),     field("aggression", &Commander::aggression),
      field("skills", &Commander::skills), field("experience", &Commander::experience),
      field("army", &Commander::army),
  };
};
static_assert(lists_every_member<Commander>());

// `order` has to stay the last entry, because an array has no keys and can only be shortened from
// its end. A field added after it would take that place, and one added before it would shift the
// positions of those that follow.
template <>
struct Fields<Army> {
  static constexpr std::string_view name = "Army";
  static constexpr auto list = std::tuple{
      field("id", &Army::id),
      field("owner", &Army::owner),
      field("number", &Army::number),
      field("commander", &Army::commander),
      // The one optional field that may also be left off the end of the array form.
      field("order", &Army::order, false),
  };
};
static_assert(lists_every_member<Army>());

// ---- army orders: each variant's name is its record's name

template <>
struct Fields<Hold> {
  // This string is also the variant's name in the file, so renaming the C++ type must leave it as
  // it is if existing saves are to be read.
  static constexpr std::string_view name = "Hold";
  static constexpr auto list = std::tuple{field("provinces", &Hold::provinces)};
};
static_assert(lists_every_member<Hold>());

// The three orders use different keys for their one field: `provinces` in Hold, `target` here and
// `province` in Reserve. An order's fields can therefore not be read under another order's name.
template <>
struct Fields<Advance> {
  static constexpr std::string_view name = "Advance";
  static constexpr auto list = std::tuple{field("target", &Advance::target)};
};
static_assert(lists_every_member<Advance>());

template <>
struct Fields<Reserve> {
  static constexpr std::string_view name = "Reserve";
  static constexpr auto list = std::tuple{field("province", &Reserve::province)};
};
static_assert(lists_every_member<Reserve>());

// ---- commands

template <>
struct Fields<SetOwner> {
  // The only command whose list does not begin with `country`. Moving `country` to the front to
  // match the others would change the order in which the command is written.
  static constexpr std::string_view name = "SetOwner";
  static constexpr auto list = std::tuple{
      field("province", &SetOwner::province),
      field("country", &SetOwner::country),
  };
};
static_assert(lists_every_member<SetOwner>());

template <>
struct Fields<SetProduction> {
  static constexpr std::string_view name = "SetProduction";
  static constexpr auto list = std::tuple{
      field("country", &SetProduction::country),
      field("equipment", &SetProduction::equipment),
      field("factories", &SetProduction::factories),
  };
};
static_assert(lists_every_member<SetProduction>());

// Names the state and kind to build but has no `progress` key; that one belongs to
// ConstructionProject.
template <>
struct Fields<QueueConstruction> {
  static constexpr std::string_view name = "QueueConstruction";
  static constexpr auto list = std::tuple{
      field("country", &QueueConstruction::country),
      field("state", &QueueConstruction::state),
      field("kind", &QueueConstruction::kind),
  };
};
static_assert(lists_every_member<QueueConstruction>());

// Refers to its target by `index` and not by state and kind, so what it means depends on the order
// of the sequence it counts into.
template <>
struct Fields<CancelConstruction> {
  static constexpr std::string_view name = "CancelConstruction";
  static constexpr auto list = std::tuple{
      field("country", &CancelConstruction::country),
      field("index", &CancelConstruction::index),
  };
};
static_assert(lists_every_member<CancelConstruction>());

// `index` and `name` are separate keys, so a template can be given a new name while `index` still
// says which one is meant.
template <>
struct Fields<SetTemplate> {
  static constexpr std::string_view name = "SetTemplate";
  static constexpr auto list = std::tuple{
      field("country", &SetTemplate::country),
      field("index", &SetTemplate::index),
      field("name", &SetTemplate::name),
      field("battalions", &SetTemplate::battalions),
  };
};
static_assert(lists_every_member<SetTemplate>());

// As in Division, the key is `template` and the member template_, because the bare word is a C++
// keyword.
template <>
struct Fields<RecruitDivision> {
  static constexpr std::string_view name = "RecruitDivision";
  static constexpr auto list = std::tuple{
      field("country", &RecruitDivision::country),
      field("template", &RecruitDivision::template_),
      field("province", &RecruitDivision::province),
  };
};
static_assert(lists_every_member<RecruitDivision>());

// `target` is also a key of DeclareWar and Advance. Each pointer names its own struct's member, so
// the three may have different types under the same key.
template <>
struct Fields<MoveDivision> {
  static constexpr std::string_view name = "MoveDivision";
  static constexpr auto list = std::tuple{
      field("country", &MoveDivision::country),
      field("division", &MoveDivision::division),
      field("target", &MoveDivision::target),
  };
};
static_assert(lists_every_member<MoveDivision>());

template <>
struct Fields<StopDivision> {
  static constexpr std::string_view name = "StopDivision";
  static constexpr auto list = std::tuple{
      field("country", &StopDivision::country),
      field("division", &StopDivision::division),
  };
};
static_assert(lists_every_member<StopDivision>());

template <>
struct Fields<DeclareWar> {
  static constexpr std::string_view name = "DeclareWar";
  static constexpr auto list = std::tuple{
      field("country", &DeclareWar::country),
      field("target", &DeclareWar::target),
  };
};
static_assert(lists_every_member<DeclareWar>());

// The switch is called `enabled` here but `ai` in Country, so the two keys are not
// interchangeable.
template <>
struct Fields<SetAi> {
  static constexpr std::string_view name = "SetAi";
  static constexpr auto list = std::tuple{
      field("country", &SetAi::country),
      field("enabled", &SetAi::enabled),
  };
};
static_assert(lists_every_member<SetAi>());

// Has no `army` key, unlike DisbandArmy, AssignToArmy, AssignCommander and SetArmyOrder, so the
// command cannot say which id the new army gets.
template <>
struct Fields<CreateArmy> {
  static constexpr std::string_view name = "CreateArmy";
  static constexpr auto list = std::tuple{field("country", &CreateArmy::country)};
};
static_assert(lists_every_member<CreateArmy>());

template <>
struct Fields<DisbandArmy> {
  static constexpr std::string_view name = "DisbandArmy";
  static constexpr auto list = std::tuple{
      field("country", &DisbandArmy::country),
      field("army", &DisbandArmy::army),
  };
};
static_assert(lists_every_member<DisbandArmy>());

// The key is the plural `divisions`, where MoveDivision and StopDivision have `division`.
template <>
struct Fields<AssignToArmy> {
  static constexpr std::string_view name = "AssignToArmy";
  static constexpr auto list = std::tuple{
      field("country", &AssignToArmy::country),
      field("army", &AssignToArmy::army),
      field("divisions", &AssignToArmy::divisions),
  };
};
static_assert(lists_every_member<AssignToArmy>());

template <>
struct Fields<AssignCommander> {
  static constexpr std::string_view name = "AssignCommander";
  static constexpr auto list = std::tuple{
      field("country", &AssignCommander::country),
      field("army", &AssignCommander::army),
      field("commander", &AssignCommander::commander),
  };
};
static_assert(lists_every_member<AssignCommander>());

// `order` is not marked `false` here, although the same key in Army is: an army may be saved
// without an order, but this command has to state one.
template <>
struct Fields<SetArmyOrder> {
  static constexpr std::string_view name = "SetArmyOrder";
  static constexpr auto list = std::tuple{
      field("country", &SetArmyOrder::country),
      field("army", &SetArmyOrder::army),
      field("order", &SetArmyOrder::order),
  };
};
static_assert(lists_every_member<SetArmyOrder>());

}  // namespace vardeck

namespace vardeck::save {

// Specialized inside vardeck::save, unlike the Fields entries above, because a specialization has
// to be declared in a namespace that encloses its primary template. It has no field list: the
// fields of each order are in the entries for Hold, Advance and Reserve.
template <>
struct Tagged<ArmyOrder> {
  static constexpr std::string_view name = "ArmyOrder";
};

// Gives a name only, as for ArmyOrder. A new command also needs its own Fields entry above, with
// its keys and its static_assert.
template <>
struct Tagged<Command> {
  static constexpr std::string_view name = "Command";
};

}  // namespace vardeck::save
