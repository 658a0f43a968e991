/*
 * Stress-tests a Simulation with random commands, many of them invalid, and checks the world after
 * each command and each hour. In every round run_hostile() sends the listed attackers' divisions
 * at their enemies, then batch() applies commands built by CommandMaker from the draws of Hostile
 * and lets hours pass. Refused commands are compared with a copy of the world taken before them,
 * and expect_consistent() tests the links between objects. One generator serves the whole run, so
 * adding, removing or reordering a draw changes all that follows for the same seed.
 */
#include "support/hostile.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vardeck::hostile {
namespace {

// Draws ids and values for hostile commands. Every draw comes from the test's own fixed-seed
// generator, so a failure replays exactly.
class Hostile {
 public:
  explicit Hostile(std::uint64_t seed) : rng_(seed) {}

  // An empty range gives 0 without drawing a number, so callers may pass the size of an empty
  // table.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : rng_() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }

  // An index into a table of `size` entries, of an unsigned type of the given maximum:
  // valid, the boundaries, one past them, the type's maximum, or garbage.
  std::uint64_t index(std::uint64_t size, std::uint64_t max) {
    // Cases 0 to 6 take a tenth each and the remaining three tenths are valid entries. With size
    // 12 and max 65535 the fixed cases give 0, 11, 12, 13, 65535 and 65534. The mask in case 6
    // covers the full range only because max has all its low bits set, as the maximum of an
    // unsigned type does.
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
    // Picks a position but returns the id stored there, because these ids do not follow the
    // position in the list. With no objects the chance is not drawn at all.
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
      // This and the next case pass the length explicitly; without it the embedded zero byte below
      // would end the string after "a".
      case 3: return std::string("\xff\xfe\xc0\x80\xe2\x80", 6);  // not UTF-8
      case 4: return std::string("a\0b", 3);
      case 5: return "\xe3\x80\x80\xc2\xa0";  // Unicode white space only
      default: return "Regiment " + std::to_string(below(1000));
    }
  }

  // Four times in five the list has one count per battalion type, so the counts themselves get
  // tested; otherwise its length runs from 0 to types + 2. With 9 types that is 0 to 11 entries,
  // so too short, exact and too long all occur.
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
  // Keeps references only, so the simulation and the generator must outlive it, and each draw sees
  // the world as it is at that moment.
  CommandMaker(Hostile& h, const Simulation& sim) : h_(h), sim_(sim), w_(sim.world) {}

  // Weighted towards existing countries, since a bad issuer would hide the checks behind it. The
  // other quarter goes through dense(), which can still land on a valid one.
  CountryId country() {
    return h_.chance(75) ? CountryId(static_cast<std::uint16_t>(h_.below(w_.countries.size())))
                         : h_.dense<CountryId>(w_.countries.size());
  }
  ProvinceId province() { return h_.dense<ProvinceId>(sim_.geo.provinces.size()); }
  StateId state() { return h_.dense<StateId>(sim_.geo.states.size()); }
  DivisionId division() { return h_.counter<DivisionId>(w_.divisions, w_.next_division); }
  ArmyId army() { return h_.counter<ArmyId>(w_.armies, w_.next_army); }
  CommanderId commander() { return h_.counter<CommanderId>(w_.commanders, w_.next_commander); }

  // The issuer of a command on an object: mostly the object's owner so that deeper checks
  // are reached, sometimes anyone.
  template <class T>
  CountryId owner_of(const T* object) {
    // A failed lookup arrives here as null and falls back to any country, so callers can pass the
    // result unchecked.
    return object && h_.chance(70) ? object->owner : country();
  }

  // Mostly a land province, so that orders pass their check and the daily order routine
  // gets to work on them.
  ProvinceId land_province() {
    if (!h_.chance(85)) return province();
    const std::vector<ProvinceId> land = sim_.geo.land_provinces();
    return land.empty() ? province() : land[h_.below(land.size())];
  }

  // Gives 0 to 5 entries, so an order with an empty list occurs as well as one with repeats.
  std::vector<ProvinceId> provinces() {
    std::vector<ProvinceId> out;
    const std::size_t n = h_.below(6);
    for (std::size_t i = 0; i < n; ++i) {
      if (!out.empty() && h_.chance(25)) {
        out.push_back(out.back());  // a repeat
      } else {
        out.push_back(land_province());
      }
    }
    return out;
  }

  std::optional<ArmyOrder> order() {
    switch (h_.below(4)) {
      case 0: return std::nullopt;
      case 1: return Hold{provinces()};
      case 2: return Advance{land_province()};
      default: return Reserve{land_province()};
    }
  }

  // Builds one command; kind is drawn below the number of alternatives in Command. A kind without
  // its own case ends in the default as an army order, so a new alternative needs a case here to
  // be exercised. The braces matter too: they evaluate their arguments left to right, which keeps
  // the order of draws, and so the replay, the same on every compiler.
  Command make(std::size_t kind) {
    switch (kind) {
      case 0: return SetOwner{province(), country()};
      case 1: {
        const std::uint32_t factories =
            h_.chance(20) ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(h_.below(12));
        return SetProduction{country(), h_.dense<EquipmentId>(sim_.content->equipment.size()), factories};
      }
      case 2:
        return QueueConstruction{country(), state(), h_.dense<ConstructionId>(sim_.content->constructions.size())};
      // The index is drawn as if there were three entries, whatever the country really has: mostly
      // 0 to 4, sometimes huge.
      case 3: return CancelConstruction{country(), static_cast<std::uint32_t>(h_.index(3, 0xffffffffu))};
      case 4: {
        std::optional<std::uint32_t> index;
        if (h_.chance(50)) index = static_cast<std::uint32_t>(h_.index(4, 0xffffffffu));
        return SetTemplate{country(), index, h_.name(), h_.battalions(sim_.content->battalions.size())};
      }
      case 5: return RecruitDivision{country(), static_cast<std::uint32_t>(h_.index(4, 0xffffffffu)), province()};
      case 6: {
        // The id is drawn first because the issuer is looked up from it; the move and the stop
        // both need the same id in both places.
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
        // One time in five there is no target army, and then no owner to take the issuer from.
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

// One batch: hostile commands applied one by one, each refusal checked against the world
// before it, then a run of hours.
void batch(Simulation& sim, Hostile& h, std::size_t commands, std::uint64_t hours, Totals& totals,
           std::size_t provinces, std::size_t states, std::size_t countries) {
  for (std::size_t i = 0; i < commands; ++i) {
    const Command command = CommandMaker(h, sim).make(h.below(std::variant_size_v<Command>));
    // A full copy, taken before the command runs, is what lets a refusal be compared field by
    // field.
    const WorldState before = sim.world;
    TickReport report;
    const Result<Unit, std::string> result = sim.apply(command, report);
    if (result.ok()) {
      ++totals.applied;
      // Counted by the alternative the command actually holds, not by the number drawn for it.
      ++totals.applied_by_kind[command.index()];
      for (const Event& e : report.events) ++totals.events_by_kind[e.index()];
    } else {
      ++totals.refused;
      EXPECT_FALSE(result.error().empty());
      // A refused assignment keeps the divisions handled before the failing id, and only
      // their army changes.
      WorldState expected = before;
      // The size test keeps the loop below within both lists; if a refusal changed the number of
      // divisions, nothing is copied and the comparison fails as it should.
      if (std::holds_alternative<AssignToArmy>(command) && expected.divisions.size() == sim.world.divisions.size()) {
        for (std::size_t d = 0; d < expected.divisions.size(); ++d) {
          expected.divisions[d].army = sim.world.divisions[d].army;
        }
      }
      ASSERT_TRUE(sim.world == expected) << command_name(command) << " refused (" << result.error()
                                         << ") but changed the world";
      ASSERT_EQ(report, TickReport{});
    }
    // A fatal assertion only leaves the function it stands in, so this wrapper is needed to end
    // the batch as well. Both functions return void because such assertions require it, which is
    // why the totals come in by reference.
    ASSERT_NO_FATAL_FAILURE(expect_consistent(sim, provinces, states, countries));
  }
  // Some commands go through the queue as scripts submit them.
  for (std::size_t i = 0; i < commands / 4; ++i) {
    // All are made from the world before the first hour, so their ids may be out of date when they
    // are handled. Their outcome is not added to applied or refused. Fewer than four commands
    // queue none.
    sim.submit(CommandMaker(h, sim).make(h.below(std::variant_size_v<Command>)));
  }
  for (std::uint64_t t = 0; t < hours; ++t) {
    for (const Event& e : sim.tick().events) ++totals.events_by_kind[e.index()];
    // Counts hours with fighting, not battles: three battles in one hour add one.
    if (!sim.world.battles.empty()) ++totals.battle_hours;
    ASSERT_NO_FATAL_FAILURE(expect_consistent(sim, provinces, states, countries));
  }
}

// Sends the country's idle divisions at the enemy's divisions so that battles are fought.
void attack(Simulation& sim, CountryId from, CountryId to) {
  // A province is listed once for each enemy division in it, so crowded provinces draw more
  // attackers.
  std::vector<ProvinceId> targets;
  for (const Division& d : sim.world.divisions) {
    if (d.owner == to) targets.push_back(d.location);
  }
  // With no enemy division left, everyone marches on the capital instead.
  if (targets.empty() && sim.world.has_country(to)) targets.push_back(sim.world.country(to).capital);
  // Hands out targets in turn: five idle divisions and three targets give 0, 1, 2, 0, 1.
  std::size_t next = 0;
  for (const Division& d : sim.world.divisions) {
    if (d.owner != from || d.movement) continue;
    TickReport report;
    (void)sim.apply(MoveDivision{from, d.id, targets[next++ % targets.size()]}, report);
  }
}

}  // namespace

// Returns the first pair of different owners that touch, in province order. On the small fixture
// map P0 has only Aldorian neighbours, and P1 next to P2 gives Aldoria and Borvia.
std::pair<CountryId, CountryId> neighbours(const Simulation& sim) {
  for (const ProvinceGeo& p : sim.geo.provinces) {
    const std::optional<CountryId> a = sim.world.province(p.id).owner;
    if (p.sea || !a) continue;
    for (const ProvinceId n : p.neighbors) {
      const std::optional<CountryId> b = sim.world.province(n).owner;
      if (b && *b != *a) return {*a, *b};
    }
  }
  // With no such border the first two ids are returned, without checking that they exist or touch.
  return {CountryId(0), CountryId(1)};
}

// Stops at the first broken rule. The three sizes are those from before the run, since no command
// or hour may add or remove a province, state or country.
void expect_consistent(const Simulation& sim, std::size_t provinces, std::size_t states, std::size_t countries) {
  const WorldState& w = sim.world;
  ASSERT_EQ(w.provinces.size(), provinces);
  ASSERT_EQ(w.states.size(), states);
  ASSERT_EQ(w.countries.size(), countries);
  // Country ids double as positions in the list, so a defeated country must keep its slot.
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
    // Ids come from a counter, so one at or above the next value would be handed out a second
    // time.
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
      // If two commanders both claim army 3, the army can name only one of them, and the other
      // fails here.
      ASSERT_EQ(led->commander, c.id);
    }
  }
  for (const Division& d : w.divisions) {
    // A division may name an army pruned with its dead country, but never another's army.
    const Army* in = d.army ? w.army(*d.army) : nullptr;
    if (in) {
      ASSERT_EQ(in->owner, d.owner);
    }
  }
  // The same link from the army's side: this catches an army naming a commander whose own entry is
  // empty or points elsewhere, which the loop over commanders would miss.
  for (const Army& a : w.armies) {
    if (!a.commander) continue;
    const Commander* leader = w.commander(*a.commander);
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(leader->army, a.id);
  }
}

Totals run_hostile(Simulation& sim, std::uint64_t seed, int rounds, std::size_t commands, std::uint64_t max_hours,
                   const std::vector<std::pair<CountryId, CountryId>>& wars) {
  const std::size_t provinces = sim.world.provinces.size();
  const std::size_t states = sim.world.states.size();
  const std::size_t countries = sim.world.countries.size();
  Hostile h(seed);
  Totals totals;
  // Checked here because a fatal failure in batch() ends only batch(). The totals then cover just
  // the part that ran.
  for (int round = 0; round < rounds && !testing::Test::HasFatalFailure(); ++round) {
    for (const auto& [attacker, defender] : wars) {
      // Rounds 0, 10, 20 and so on declare the wars again. The report is not read; an accepted
      // declaration adds one to slot 0 directly.
      if (round % 10 == 0) {
        TickReport report;
        if (sim.apply(DeclareWar{attacker, defender}, report)) ++totals.events_by_kind[0];
      }
      attack(sim, attacker, defender);
    }
    // At least one hour passes: a max_hours of 24 gives 1 to 24, and 0 gives 1.
    batch(sim, h, commands, 1 + h.below(max_hours), totals, provinces, states, countries);
  }
  return totals;
}

}  // namespace vardeck::hostile
