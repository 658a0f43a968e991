// A running game into a save record and back: the load checks in their order, the bounds on
// the map parameters and the checks of the loaded world against the map and the content.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/forces.hpp"
#include "sim/mapgen.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"

namespace vardeck {
namespace save {
namespace {

// Ids taken from a counter: each at most once, all below the counter's next value.
template <class Item>
bool counted(const std::vector<Item>& items, std::uint32_t next) {
  std::vector<std::uint32_t> ids;
  ids.reserve(items.size());
  for (const Item& item : items) {
    if (item.id.value >= next) return false;
    ids.push_back(item.id.value);
  }
  std::sort(ids.begin(), ids.end());
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

bool fits_content(const Template& t, const Content& content) {
  return t.battalions.size() == content.battalions.size() && t.stats.equipment.size() == content.equipment.size();
}

// Every template is made from its battalions, and so is every division's copy: statistics of
// their own would let battles and supply run on numbers no design gives.
bool derived(const Template& t, const Content& content) {
  return Template::create(content, std::string(), t.role, t.battalions).stats == t.stats;
}

bool neighbours(const Geography& geo, ProvinceId a, ProvinceId b) {
  const std::vector<ProvinceId>& near = geo.province(a).neighbors;
  return std::binary_search(near.begin(), near.end(), b);
}

class WorldCheck {
 public:
  WorldCheck(const Geography& geo, const Content& content, const WorldState& world)
      : geo_(geo),
        content_(content),
        world_(world),
        divisions_(world.divisions),
        armies_(world.armies),
        commanders_(world.commanders) {}

  std::optional<std::string> run() const {
    // Beyond the clock's range the calendar leaves its year type and the hour count could
    // overflow; every date a game reaches is inside it.
    if (!world_.date.in_range()) return "the date is outside the game clock";
    if (world_.states.size() != geo_.states.size()) return "the states do not match the map";
    if (world_.supply.size() != geo_.provinces.size()) return "the supply list does not match the map";
    for (std::size_t i = 0; i < world_.provinces.size(); ++i) {
      const ProvinceState& p = world_.provinces[i];
      if (!country(p.owner) || !country(p.controller)) return "a province names a country that does not exist";
      if (geo_.provinces[i].sea && (p.owner || p.controller)) return "a sea province has an owner";
    }
    for (const std::uint16_t s : world_.supply) {
      if (s > 1000) return "a province's supply is above 1000";
    }
    for (const StateData& s : world_.states) {
      if (s.deposits.size() != content_.resources.size()) return "a state's deposits do not match the content";
    }
    for (std::size_t i = 0; i < world_.countries.size(); ++i) {
      if (auto fault = check_country(world_.countries[i], i)) return fault;
    }
    if (auto fault = check_divisions()) return fault;
    if (auto fault = check_armies()) return fault;
    if (auto fault = check_commanders()) return fault;
    for (const War& w : world_.wars) {
      if (!world_.has_country(w.attacker) || !world_.has_country(w.defender)) {
        return "a war names a country that does not exist";
      }
      if (w.attacker == w.defender) return "a war's attacker is its defender";
    }
    for (const Battle& b : world_.battles) {
      if (!geo_.has_province(b.province)) return "a battle is fought in no province";
      for (const auto* side : {&b.attackers, &b.defenders}) {
        // The battles of the last hour may name divisions destroyed or disbanded with their
        // country in that hour (resolving a battle drops such ids), but never one not raised.
        for (const DivisionId id : *side) {
          if (id.value >= world_.next_division) return "a battle names a division that does not exist";
        }
      }
    }
    return std::nullopt;
  }

 private:
  bool country(const std::optional<CountryId>& id) const { return !id || world_.has_country(*id); }
  bool land(ProvinceId p) const { return geo_.has_province(p) && !geo_.province(p).sea; }
  // Links are looked up through indexes, so an edited save with very many armies and
  // commanders is checked in n log n, not n squared.
  const Army* army(ArmyId id) const {
    const auto at = armies_.find(id);
    return at ? &world_.armies[*at] : nullptr;
  }
  const Commander* commander(CommanderId id) const {
    const auto at = commanders_.find(id);
    return at ? &world_.commanders[*at] : nullptr;
  }

  std::optional<std::string> check_country(const Country& c, std::size_t index) const {
    if (c.id.index() != index) return "a country's id is not its place in the list";
    if (!land(c.capital)) return "a country's capital is not a land province";
    const Economy& e = c.economy;
    const std::size_t resources = content_.resources.size();
    const std::size_t equipment = content_.equipment.size();
    if (e.stockpile.size() != resources || e.income.size() != resources || e.demand.size() != resources ||
        (!e.short_.empty() && e.short_.size() != resources) || e.equipment.size() != equipment ||
        e.lines.size() != equipment) {
      return "a country's economy does not match the content";
    }
    for (const ConstructionProject& p : e.construction) {
      if (p.kind.index() >= content_.constructions.size()) return "a construction names no construction of the content";
      if (!geo_.has_state(p.state)) return "a construction names no state";
    }
    for (const Template& t : c.military.templates) {
      if (!fits_content(t, content_)) return "a template does not match the content";
      if (!derived(t, content_)) return "a template's statistics do not follow from its battalions";
    }
    return std::nullopt;
  }

  std::optional<std::string> check_divisions() const {
    if (!counted(world_.divisions, world_.next_division)) return "division ids repeat or are not below next_division";
    for (const Division& d : world_.divisions) {
      if (!world_.has_country(d.owner)) return "a division's owner does not exist";
      if (!land(d.location)) return "a division stands in no land province";
      if (!fits_content(d.template_, content_)) return "a division's template does not match the content";
      if (!derived(d.template_, content_)) return "a division's statistics do not follow from its battalions";
      if (d.strength > 1000 || d.organization > 1000) return "a division's strength or organization is above 1000";
      // Supply is worked out for trained divisions only, so a training one keeps what it was
      // raised with until then; reinforcement scales with it.
      if (d.supply > 1000) return "a division's supply is above 1000";
      if (d.movement) {
        if (d.movement->path.empty()) return "a division moves along an empty path";
        for (const ProvinceId p : d.movement->path) {
          if (!geo_.has_province(p)) return "a division's path leaves the map";
        }
        // A path is found from where the division stands and walked a step at a time.
        ProvinceId from = d.location;
        for (const ProvinceId p : d.movement->path) {
          if (!neighbours(geo_, from, p)) return "a division's path steps between provinces that are not neighbours";
          from = p;
        }
      }
      // An army pruned with its dead country may still be named; a living one must be its own.
      // An id never issued would be given to the next army raised, of any country.
      if (d.army) {
        if (d.army->value >= world_.next_army) return "a division's army is not below next_army";
        const Army* army = this->army(*d.army);
        if (army && army->owner != d.owner) return "a division is in another country's army";
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> check_armies() const {
    if (!counted(world_.armies, world_.next_army)) return "army ids repeat or are not below next_army";
    for (const Army& a : world_.armies) {
      if (!world_.has_country(a.owner)) return "an army's owner does not exist";
      if (a.commander) {
        const Commander* leader = commander(*a.commander);
        if (!leader || leader->army != a.id) return "an army's commander does not lead it";
        // Pruned with his own country, he would leave the army naming nobody.
        if (leader->owner != a.owner) return "an army's commander serves another country";
      }
      if (a.order) {
        const bool ok = std::visit(
            [&](const auto& o) {
              using T = std::decay_t<decltype(o)>;
              if constexpr (std::is_same_v<T, Hold>) {
                return !o.provinces.empty() && std::all_of(o.provinces.begin(), o.provinces.end(),
                                                           [&](ProvinceId p) { return geo_.has_province(p); });
              } else if constexpr (std::is_same_v<T, Advance>) {
                return geo_.has_province(o.target);
              } else {
                return geo_.has_province(o.province);
              }
            },
            *a.order);
        if (!ok) return "an army's order names no province";
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> check_commanders() const {
    if (!counted(world_.commanders, world_.next_commander)) {
      return "commander ids repeat or are not below next_commander";
    }
    for (const Commander& c : world_.commanders) {
      if (!world_.has_country(c.owner)) return "a commander's owner does not exist";
      for (const std::uint8_t skill : c.skills) {
        if (skill < kMinSkill || skill > kMaxSkill) return "a commander's skill is outside 1 to 5";
      }
      if (c.aggression > kMaxAggression) return "a commander's aggression is above 100";
      if (c.army) {
        const Army* led = army(*c.army);
        if (!led || led->commander != c.id) return "a commander's army is not led by him";
      }
    }
    return std::nullopt;
  }

  const Geography& geo_;
  const Content& content_;
  const WorldState& world_;
  const forces::DivisionIndex divisions_;
  const forces::IdIndex<Army> armies_;
  const forces::IdIndex<Commander> commanders_;
};

}  // namespace

bool regenerable(const MapGenParams& params) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(params.width) * params.height;
  return std::isfinite(params.land_ratio) && pixels <= kMaxMapPixels && params.land_provinces <= kMaxProvinces &&
         params.sea_provinces <= kMaxProvinces;
}

std::optional<std::string> check_world(const Geography& geo, const Content& content, const WorldState& world) {
  return WorldCheck(geo, content, world).run();
}

}  // namespace save

SaveGame Simulation::to_save() const {
  SaveGame save;
  save.version = SAVE_VERSION;
  save.params = geo.params;
  save.content = SavedContent::of(*content);
  save.state = world;
  save.pending = pending;
  return save;
}

Result<Simulation, SaveError> Simulation::from_save(SaveGame save, std::shared_ptr<const Content> content) {
  if (save.version != SAVE_VERSION) return err(SaveError(SaveError::UnsupportedVersion{save.version}));
  if (save.content.fingerprint != content->fingerprint) {
    return err(SaveError(SaveError::ContentMismatch{std::move(save.content.packs), SavedContent::of(*content).packs}));
  }
  // The map is generated only once the cheap checks have passed, and only within bounds.
  if (!save::regenerable(save.params)) return err(SaveError(SaveError::MapMismatch{}));
  Geography geo = mapgen::generate(save.params);
  if (geo.provinces.size() != save.state.provinces.size()) return err(SaveError(SaveError::MapMismatch{}));
  if (auto fault = save::check_world(geo, *content, save.state)) return err(SaveError(SaveError::Invalid{*fault}));
  Simulation sim = from_parts(std::move(geo), std::move(save.state), std::move(content));
  sim.pending = std::move(save.pending);
  return sim;
}

}  // namespace vardeck
