// Hostile command streams: many commands of every kind with ids that are valid, on the edge
// of their tables, or garbage, applied between ticks on a small world and on a generated one.
// Nothing may crash, a refused command must leave the world as it was, and the world's
// tables must stay consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/mapgen.hpp"
#include "sim/sim.hpp"
#include "support/fixture.hpp"
#include "support/packs.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

// Draws ids and values for hostile commands. Every draw comes from the test's own fixed-seed
// generator, so a failure replays exactly.
class Hostile {
 public:
  explicit Hostile(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : rng_() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }

  // An index into a table of `size` entries, of an unsigned type of the given maximum:
  // valid, the boundaries, one past them, the type's maximum, or garbage.
  std::uint64_t index(std::uint64_t size, std::uint64_t max) {
    switch (below(10)) {
      case 0: return 0;
      case 1: return size == 0 ? 0 : size - 1;
      case 2: return size;
      case 3: return size + 1;
      case 4: return max;
      case 5: return max - 1;
      case 6: return rng_() & max;
      default: return size == 0 ? rng_() & max : below(size);
    }
  }

  template <class IdT>
  IdT dense(std::size_t size) {
    using Rep = typename IdT::rep_type;
    return IdT(static_cast<Rep>(index(size, std::numeric_limits<Rep>::max())));
  }

  // A stable counter id: one of the existing objects, the next counter, or garbage.
  template <class IdT, class Objects>
  IdT counter(const Objects& objects, std::uint32_t next) {
    if (!objects.empty() && chance(70)) return objects[below(objects.size())].id;
    switch (below(5)) {
      case 0: return IdT(next);
      case 1: return IdT(next + 1);
      case 2: return IdT(0);
      case 3: return IdT(std::numeric_limits<std::uint32_t>::max());
      default: return IdT(static_cast<std::uint32_t>(rng_()));
    }
  }

  std::string name() {
    switch (below(8)) {
      case 0: return "";
      case 1: return "   \t\n";
      case 2: return std::string(5000, 'x');
      case 3: return std::string("\xff\xfe\xc0\x80\xe2\x80", 6);  // not UTF-8
      case 4: return std::string("a\0b", 3);
      case 5: return "\xe3\x80\x80\xc2\xa0";  // Unicode white space only
      default: return "Regiment " + std::to_string(below(1000));
    }
  }

  std::vector<std::uint8_t> battalions(std::size_t types) {
    std::size_t n = types;
    if (chance(20)) n = below(types + 3);
    std::vector<std::uint8_t> out(n);
    for (std::uint8_t& b : out) {
      switch (below(6)) {
        case 0: b = 0; break;
        case 1: b = 255; break;
        default: b = static_cast<std::uint8_t>(below(8));
      }
    }
    return out;
  }

 private:
  std::mt19937_64 rng_;
};

// Makes hostile commands for a simulation in its current state.
class CommandMaker {
 public:
  CommandMaker(Hostile& h, const Simulation& sim) : h_(h), sim_(sim), w_(sim.world) {}

  CountryId country() { return h_.chance(75) ? CountryId(static_cast<std::uint16_t>(h_.below(w_.countries.size()))) : h_.dense<CountryId>(w_.countries.size()); }
  ProvinceId province() { return h_.dense<ProvinceId>(sim_.geo.provinces.size()); }
  StateId state() { return h_.dense<StateId>(sim_.geo.states.size()); }
  DivisionId division() { return h_.counter<DivisionId>(w_.divisions, w_.next_division); }
  ArmyId army() { return h_.counter<ArmyId>(w_.armies, w_.next_army); }
  CommanderId commander() { return h_.counter<CommanderId>(w_.commanders, w_.next_commander); }

  // The issuer of a command on an object: mostly the object's owner so that deeper checks
  // are reached, sometimes anyone.
  template <class T>
  CountryId owner_of(const T* object) { return object && h_.chance(70) ? object->owner : country(); }

  std::vector<ProvinceId> provinces() {
    std::vector<ProvinceId> out;
    const std::size_t n = h_.below(6);
    for (std::size_t i = 0; i < n; ++i) {
      if (!out.empty() && h_.chance(25)) out.push_back(out.back());  // a repeat
      else out.push_back(province());
    }
    return out;
  }

  std::optional<ArmyOrder> order() {
    switch (h_.below(4)) {
      case 0: return std::nullopt;
      case 1: return Hold{provinces()};
      case 2: return Advance{province()};
      default: return Reserve{province()};
    }
  }

  Command make(std::size_t kind) {
    switch (kind) {
      case 0: return SetOwner{province(), country()};
      case 1: {
        const std::uint32_t factories =
            h_.chance(20) ? std::numeric_limits<std::uint32_t>::max()
                          : static_cast<std::uint32_t>(h_.below(12));
        return SetProduction{country(), h_.dense<EquipmentId>(sim_.content->equipment.size()),
                             factories};
      }
      case 2:
        return QueueConstruction{country(), state(),
                                 h_.dense<ConstructionId>(sim_.content->constructions.size())};
      case 3: return CancelConstruction{country(), static_cast<std::uint32_t>(h_.index(3, 0xffffffffu))};
      case 4: {
        std::optional<std::uint32_t> index;
        if (h_.chance(50)) index = static_cast<std::uint32_t>(h_.index(4, 0xffffffffu));
        return SetTemplate{country(), index, h_.name(), h_.battalions(sim_.content->battalions.size())};
      }
      case 5: return RecruitDivision{country(), static_cast<std::uint32_t>(h_.index(4, 0xffffffffu)), province()};
      case 6: {
        const DivisionId id = division();
        return MoveDivision{owner_of(w_.division(id)), id, province()};
      }
      case 7: {
        const DivisionId id = division();
        return StopDivision{owner_of(w_.division(id)), id};
      }
      case 8: return DeclareWar{country(), country()};
      case 9: return SetAi{country(), h_.chance(50)};
      case 10: return CreateArmy{country()};
      case 11: {
        const ArmyId id = army();
        return DisbandArmy{owner_of(w_.army(id)), id};
      }
      case 12: {
        std::optional<ArmyId> target;
        if (h_.chance(80)) target = army();
        const CountryId issuer = target ? owner_of(w_.army(*target)) : country();
        std::vector<DivisionId> list;
        const std::size_t n = h_.below(6);
        for (std::size_t i = 0; i < n; ++i) {
          if (!list.empty() && h_.chance(20)) list.push_back(list.back());
          else list.push_back(division());
        }
        return AssignToArmy{issuer, target, list};
      }
      case 13: {
        const ArmyId id = army();
        std::optional<CommanderId> who;
        if (h_.chance(80)) who = commander();
        return AssignCommander{owner_of(w_.army(id)), id, who};
      }
      default: {
        const ArmyId id = army();
        return SetArmyOrder{owner_of(w_.army(id)), id, order()};
      }
    }
  }

 private:
  Hostile& h_;
  const Simulation& sim_;
  const WorldState& w_;
};

// The world's tables agree with the map and with each other.
void expect_consistent(const Simulation& sim, std::size_t provinces, std::size_t states,
                       std::size_t countries) {
  const WorldState& w = sim.world;
  ASSERT_EQ(w.provinces.size(), provinces);
  ASSERT_EQ(w.states.size(), states);
  ASSERT_EQ(w.countries.size(), countries);
  for (std::size_t i = 0; i < w.countries.size(); ++i) ASSERT_EQ(w.countries[i].id.index(), i);
  for (const ProvinceState& p : w.provinces) {
    if (p.owner) {
      ASSERT_TRUE(w.has_country(*p.owner));
    }
    if (p.controller) {
      ASSERT_TRUE(w.has_country(*p.controller));
    }
  }
  std::set<DivisionId> division_ids;
  for (const Division& d : w.divisions) {
    ASSERT_TRUE(division_ids.insert(d.id).second) << "division id twice: " << d.id.value;
    ASSERT_LT(d.id.value, w.next_division);
    ASSERT_TRUE(w.has_country(d.owner));
    ASSERT_TRUE(w.has_province(d.location) && sim.geo.has_province(d.location));
    ASSERT_FALSE(sim.geo.province(d.location).sea);
    ASSERT_LE(d.strength, 1000u);
    ASSERT_LE(d.organization, 1000u);
    if (d.movement) {
      for (const ProvinceId p : d.movement->path) ASSERT_TRUE(w.has_province(p));
    }
  }
  std::set<ArmyId> army_ids;
  for (const Army& a : w.armies) {
    ASSERT_TRUE(army_ids.insert(a.id).second) << "army id twice: " << a.id.value;
    ASSERT_LT(a.id.value, w.next_army);
    ASSERT_TRUE(w.has_country(a.owner));
  }
  std::set<CommanderId> commander_ids;
  for (const Commander& c : w.commanders) {
    ASSERT_TRUE(commander_ids.insert(c.id).second) << "commander id twice: " << c.id.value;
    ASSERT_LT(c.id.value, w.next_commander);
    ASSERT_TRUE(w.has_country(c.owner));
    if (c.army) {
      // A commander leads at most one army, and that army names him.
      const Army* led = w.army(*c.army);
      ASSERT_NE(led, nullptr);
      ASSERT_EQ(led->commander, c.id);
    }
  }
  for (const Army& a : w.armies) {
    if (!a.commander) continue;
    const Commander* leader = w.commander(*a.commander);
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(leader->army, a.id);
  }
}

struct Totals {
  std::size_t applied = 0;
  std::size_t refused = 0;
  std::vector<std::size_t> applied_by_kind = std::vector<std::size_t>(std::variant_size_v<Command>);
  std::vector<std::size_t> events_by_kind = std::vector<std::size_t>(std::variant_size_v<Event>);
  std::size_t battle_hours = 0;
};

// One batch: hostile commands applied one by one, each refusal checked against the world
// before it, then a run of hours.
void batch(Simulation& sim, Hostile& h, std::size_t commands, std::uint64_t hours, Totals& totals,
           std::size_t provinces, std::size_t states, std::size_t countries) {
  for (std::size_t i = 0; i < commands; ++i) {
    const Command command = CommandMaker(h, sim).make(h.below(std::variant_size_v<Command>));
    const WorldState before = sim.world;
    TickReport report;
    const Result<Unit, std::string> result = sim.apply(command, report);
    if (result.ok()) {
      ++totals.applied;
      ++totals.applied_by_kind[command.index()];
      for (const Event& e : report.events) ++totals.events_by_kind[e.index()];
    } else {
      ++totals.refused;
      EXPECT_FALSE(result.error().empty());
      // A refused assignment keeps the divisions handled before the failing id, and only
      // their army changes.
      WorldState expected = before;
      if (std::holds_alternative<AssignToArmy>(command) &&
          expected.divisions.size() == sim.world.divisions.size()) {
        for (std::size_t d = 0; d < expected.divisions.size(); ++d) {
          expected.divisions[d].army = sim.world.divisions[d].army;
        }
      }
      ASSERT_TRUE(sim.world == expected)
          << command_name(command) << " refused (" << result.error() << ") but changed the world";
      ASSERT_EQ(report, TickReport{});
    }
    ASSERT_NO_FATAL_FAILURE(expect_consistent(sim, provinces, states, countries));
  }
  // Some commands go through the queue as scripts submit them.
  for (std::size_t i = 0; i < commands / 4; ++i) {
    sim.submit(CommandMaker(h, sim).make(h.below(std::variant_size_v<Command>)));
  }
  for (std::uint64_t t = 0; t < hours; ++t) {
    for (const Event& e : sim.tick().events) ++totals.events_by_kind[e.index()];
    if (!sim.world.battles.empty()) ++totals.battle_hours;
    ASSERT_NO_FATAL_FAILURE(expect_consistent(sim, provinces, states, countries));
  }
}

// Sends the country's idle divisions at the enemy's divisions so that battles are fought.
void attack(Simulation& sim, CountryId from, CountryId to) {
  std::vector<ProvinceId> targets;
  for (const Division& d : sim.world.divisions) {
    if (d.owner == to) targets.push_back(d.location);
  }
  if (targets.empty() && sim.world.has_country(to)) targets.push_back(sim.world.country(to).capital);
  std::size_t next = 0;
  for (const Division& d : sim.world.divisions) {
    if (d.owner != from || d.movement) continue;
    TickReport report;
    (void)sim.apply(MoveDivision{from, d.id, targets[next++ % targets.size()]}, report);
  }
}

// Rounds of hostile batches; before each, the attackers send their idle divisions at the
// enemy, and every tenth round the wars are declared again in case a capitulation ended them.
Totals run_hostile(Simulation& sim, std::uint64_t seed, int rounds, std::size_t commands,
                   std::uint64_t max_hours, const std::vector<std::pair<CountryId, CountryId>>& wars) {
  const std::size_t provinces = sim.world.provinces.size();
  const std::size_t states = sim.world.states.size();
  const std::size_t countries = sim.world.countries.size();
  Hostile h(seed);
  Totals totals;
  for (int round = 0; round < rounds && !testing::Test::HasFatalFailure(); ++round) {
    for (const auto& [attacker, defender] : wars) {
      if (round % 10 == 0) {
        TickReport report;
        if (sim.apply(DeclareWar{attacker, defender}, report)) ++totals.events_by_kind[0];
      }
      attack(sim, attacker, defender);
    }
    batch(sim, h, commands, 1 + h.below(max_hours), totals, provinces, states, countries);
  }
  return totals;
}

TEST(SimRobustness, HostileCommandsOnTheSmallWorld) {
  for (const std::uint64_t seed : {20240611u, 5u, 31337u}) {
    SCOPED_TRACE(seed);
    fixture::World w = fixture::World::small();
    for (int i = 0; i < 3; ++i) {
      w.add_division(kAldoria, prov(1));
      w.add_division(kAldoria, prov(5), 1);
      w.add_division(kBorvia, prov(2));
      w.add_division(kCendra, prov(9));
    }
    const ArmyId army = w.add_army(kAldoria);
    w.add_commander(kAldoria, army);
    w.add_commander(kBorvia);
    Simulation sim = w.simulation();
    const GameDate start = sim.world.date;
    const Totals totals =
        run_hostile(sim, seed, 40, 40, 40, {{kAldoria, kBorvia}, {kCendra, kBorvia}});
    ASSERT_FALSE(HasFatalFailure());
    // The stream must reach past the checks, and the game past day and month boundaries with
    // battles and capitulations on the way.
    EXPECT_GT(totals.events_by_kind[0], 0u);  // war declared
    EXPECT_GT(totals.events_by_kind[1], 0u);  // capitulated
    EXPECT_GT(totals.battle_hours, 0u);
    EXPECT_GT(totals.applied, 100u);
    EXPECT_GT(totals.refused, 100u);
    for (std::size_t k = 0; k < totals.applied_by_kind.size(); ++k) {
      EXPECT_GT(totals.applied_by_kind[k], 0u) << "no command of kind " << k << " was applied";
    }
    EXPECT_GT(sim.world.date.hours - start.hours, 31 * 24);
  }
}

// Content of another shape than the base pack's: one entry per table, no fuel.
TEST(SimRobustness, HostileCommandsOnMinimalContent) {
  Result<Content, ContentError> loaded = Content::load({testing_packs::minimal_pack()});
  ASSERT_TRUE(loaded.ok()) << loaded.error().debug();
  const auto content = std::make_shared<const Content>(std::move(loaded).value());
  fixture::MapSpec spec = fixture::small_map_spec();
  fixture::World w = fixture::World::make(
      content, spec,
      {{"ALD", "Aldoria", {200, 0, 0}, {0}, 0}, {"BOR", "Borvia", {0, 200, 0}, {1}, 3},
       {"CEN", "Cendra", {0, 0, 200}, {2}, 9}});
  for (int i = 0; i < 3; ++i) {
    w.add_division(kAldoria, prov(1));
    w.add_division(kBorvia, prov(2));
    w.add_division(kCendra, prov(9));
  }
  Simulation sim = w.simulation();
  const Totals totals = run_hostile(sim, 8, 30, 40, 40, {{kAldoria, kBorvia}, {kCendra, kBorvia}});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(totals.battle_hours, 0u);
  EXPECT_GT(totals.applied, 100u);
}

// Map parameters come from scripts too: degenerate ones give a small or empty game that must
// still take commands and run.
TEST(SimRobustness, GamesOnDegenerateMapParameters) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t width, height;
    float land_ratio;
    std::uint32_t land, sea, countries;
  };
  const std::vector<Case> cases = {
      {0, 0, 0.4f, 10, 2, 2},      {1, 1, 0.4f, 10, 2, 2},     {2, 1, 0.4f, 1, 1, 1},
      {64, 32, 0.4f, 0, 0, 0},     {64, 32, 0.4f, 1, 0, 5},    {64, 32, 0.4f, 5000, 5000, 3},
      {64, 32, 0.4f, 20, 4, 60},   {64, 32, 0.4f, 20, 4, 0xffffffffu},
      {64, 32, nan, 20, 4, 3},     {64, 32, inf, 20, 4, 3},    {64, 32, -inf, 20, 4, 3},
      {64, 32, -1.0f, 20, 4, 3},   {64, 32, 2.0f, 20, 4, 3},   {4096, 1, 0.4f, 20, 4, 3},
      {1, 4096, 0.4f, 20, 4, 3},   {0xffffffffu, 0xffffffffu, 0.4f, 20, 4, 3},
      {0x10000u, 0x10000u, 0.4f, 20, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " land " << c.land_ratio << " "
                                    << c.land << "/" << c.sea << " countries " << c.countries);
    MapGenParams params = MapGenParams::defaults();
    params.width = c.width;
    params.height = c.height;
    params.land_ratio = c.land_ratio;
    params.land_provinces = c.land;
    params.sea_provinces = c.sea;
    params.countries = c.countries;
    Simulation sim = Simulation::create(params);
    ASSERT_EQ(sim.world.provinces.size(), sim.geo.provinces.size());
    ASSERT_EQ(sim.world.states.size(), sim.geo.states.size());
    std::vector<std::pair<CountryId, CountryId>> wars;
    if (sim.world.countries.size() >= 2) wars.emplace_back(CountryId(0), CountryId(1));
    run_hostile(sim, c.width ^ c.countries, 3, 30, 30, wars);
    ASSERT_FALSE(HasFatalFailure());
  }
}

// A default game, generated once for the suite.
class GeneratedGame : public testing::Test {
 protected:
  static void SetUpTestSuite() { game_ = new Simulation(Simulation::create(MapGenParams::defaults())); }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  static Simulation* game_;
};
Simulation* GeneratedGame::game_ = nullptr;

TEST_F(GeneratedGame, HostileCommandsAcrossAMonthOfWar) {
  Simulation sim = *game_;
  ASSERT_GE(sim.world.countries.size(), 8u);

  // Start late on the last day of a month so that a few days of ticks cross both boundaries.
  const CivilDate today = sim.world.date.ymd();
  const std::uint32_t next_month = today.month == 12 ? 1 : today.month + 1;
  const std::int32_t year = today.month == 12 ? today.year + 1 : today.year;
  sim.world.date.hours = GameDate::from_ymd(year, next_month, 1).hours - 30;

  std::vector<std::pair<CountryId, CountryId>> wars;
  for (std::uint16_t c = 0; c < 8; c += 2) wars.emplace_back(CountryId(c), CountryId(static_cast<std::uint16_t>(c + 1)));
  const Totals totals = run_hostile(sim, 77, 6, 40, 24, wars);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(totals.applied, 20u);
  EXPECT_GT(totals.refused, 20u);
  EXPECT_NE(sim.world.date.ymd().month, today.month);
}

}  // namespace
}  // namespace vardeck
