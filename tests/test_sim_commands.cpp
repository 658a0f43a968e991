/*
 * Applies commands to a small fixture world and checks both outcomes: a refusal with its exact
 * text, or acceptance with the resulting state and events. The refusal tests are tables run
 * through expect_refusals, which builds a fresh world per row and checks that neither world nor
 * report changed. The effect tests mostly go through apply_ok and then read sim.world. In both,
 * the fixture world is set up first, w.simulation() makes the Simulation from it, and commands
 * follow. The last test submits commands to the pending queue and applies them together, where
 * refusals are collected in the report instead of being returned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/military.hpp"
#include "sim/sim.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

// An id that no country of the small world has, so a command naming it meets "no such country"
// unless an earlier check fails first.
constexpr CountryId kNobody{99};

// One row of a command's refusals: the world is set up for the fault and the command made.
// Each row also carries the fault of the next row where it can, so that it shows the earlier
// check winning.
struct Refusal {
  // Serves as the exact error expected and as the trace label that tells which row failed.
  std::string text;
  // Takes the world by reference because a row may edit it, and because ids handed out by
  // add_division or add_army go straight into the returned command.
  std::function<Command(fixture::World&)> make;
};

// Each row starts from a new world, so a killed country or a raised id counter in one row cannot
// reach the next.
void expect_refusals(const std::vector<Refusal>& rows) {
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.text);
    fixture::World w = fixture::World::small();
    // Has to run before w.simulation(), since make puts the fault into the fixture world the
    // simulation is built from.
    const Command command = row.make(w);
    Simulation sim = w.simulation();
    const WorldState before = sim.world;
    TickReport report;
    const Result<Unit, std::string> result = sim.apply(command, report);
    // Stops this helper at the first row that is wrongly accepted, because error() is read next;
    // the rows after it are then not run.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), row.text);
    EXPECT_EQ(sim.world, before);  // a refused command changes nothing
    // Calling apply directly returns the refusal and leaves report.rejected empty; that list is
    // filled when commands go through apply_pending.
    EXPECT_EQ(report, TickReport{});
  }
}

// Clears just the flag. The country keeps its provinces, so the rows using this show that being
// alive is judged by the flag and not by land held.
void kill(fixture::World& w, CountryId country) { w.world.country(country).alive = false; }

// Starts an empty report on each call, so flags and events in the returned one belong to this
// command alone. A failure is recorded with the refusal text, and the calling test carries on.
TickReport apply_ok(Simulation& sim, const Command& command) {
  TickReport report;
  const Result<Unit, std::string> result = sim.apply(command, report);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  return report;
}

TEST(CommandRefusals, SetOwner) {
  expect_refusals({
      {"no such province",
       [](auto&) {
         // Province and country are both wrong here; the province is checked first, then whether
         // it is land, then the country.
         return SetOwner{prov(12), kNobody};
       }},
      {"sea provinces cannot be owned",
       [](auto&) {
         return SetOwner{prov(10), kNobody};
       }},
      {"no such country",
       [](auto&) {
         return SetOwner{prov(0), kNobody};
       }},
  });
}

TEST(CommandRefusals, SetProduction) {
  // Aldoria holds one state with 2 military factories.
  expect_refusals({
      {"no such country",
       [](auto&) {
         return SetProduction{kNobody, EquipmentId(9), 99};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return SetProduction{kAldoria, EquipmentId(9), 99};
       }},
      {"no such equipment",
       [](auto&) {
         // Equipment is numbered 0 to 3 in this content, so 4 is the first id past the end. The 99
         // factories would be refused too, but the equipment check comes first.
         return SetProduction{kAldoria, EquipmentId(4), 99};
       }},
      {"not enough military factories",
       [](auto& w) {
         w.world.country(kAldoria).economy.lines[1].factories = 1;
         return SetProduction{kAldoria, EquipmentId(0), 2};
       }},
      {"not enough military factories",
       [](auto&) {
         // The largest 32-bit count. Read as a signed number it would be -1 and slip under an
         // upper limit, so it must be handled as the huge value it is.
         return SetProduction{kAldoria, EquipmentId(0), 0xffffffffu};
       }},
  });
}

TEST(CommandRefusals, QueueConstruction) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         return QueueConstruction{kNobody, StateId(9), ConstructionId(9)};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return QueueConstruction{kAldoria, StateId(9), ConstructionId(9)};
       }},
      // The construction check's own texts come through unchanged.
      {"no such state",
       [](auto&) {
         return QueueConstruction{kAldoria, StateId(9), ConstructionId(9)};
       }},
      {"state is not owned by this country",
       [](auto&) {
         // Construction 0 is valid and state 1 exists, which leaves ownership as the only fault.
         return QueueConstruction{kAldoria, StateId(1), ConstructionId(0)};
       }},
  });
}

TEST(CommandRefusals, CancelConstruction) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         return CancelConstruction{kNobody, 5};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return CancelConstruction{kAldoria, 5};
       }},
      {"no such construction project",
       [](auto& w) {
         // With one project queued the only valid position is 0, so cancelling position 1 tests
         // the first index past the end.
         w.world.country(kAldoria).economy.construction.push_back({ConstructionId(0), StateId(0), 7});
         return CancelConstruction{kAldoria, 1};
       }},
  });
}

TEST(CommandRefusals, SetTemplate) {
  // One battalion count for each of the four kinds in the content, 6 + 1 = 7 in total, so rows
  // using it can fail only on name or position.
  const std::vector<std::uint8_t> valid = {6, 1, 0, 0};
  expect_refusals({
      {"no such country",
       [](auto&) {
         return SetTemplate{kNobody, 9, " ", {1}};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return SetTemplate{kAldoria, 9, " ", {1}};
       }},
      {"template does not match the loaded content",
       [](auto&) {
         // Three counts where the content has four kinds. The total of 7 would be fine, but the
         // length is checked before the counts are added up.
         return SetTemplate{kAldoria, 9, " ", {6, 1, 0}};
       }},
      {"template needs 1 to 20 battalions",
       [](auto&) {
         return SetTemplate{kAldoria, 9, " ", {0, 0, 0, 0}};
       }},
      {"template needs 1 to 20 battalions",
       [](auto&) {
         // 20 + 1 = 21, one more than allowed, although no single count is above 20. The limit is
         // on the total.
         return SetTemplate{kAldoria, 9, "Big", {20, 1, 0, 0}};
       }},
      {"template needs a name",
       [valid](auto&) {
         return SetTemplate{kAldoria, 9, " \t\n", valid};
       }},
      {"template needs a name",
       [valid](auto&) {
         // Multi-byte characters can be blank as well, not just ASCII spaces, tabs and newlines.
         // The nullopt asks for a new template, so the name rules hold for adding as well as for
         // replacing.
         return SetTemplate{kAldoria, std::nullopt, "\xc2\xa0\xe3\x80\x80", valid};
       }},
      // A name no save could read back.
      {"template name is not valid UTF-8",
       [valid](auto&) {
         // The byte 0xff cannot occur in UTF-8. Position 9 does not exist either, which shows that
         // the name is checked before the position.
         return SetTemplate{kAldoria, 9, "Bad\xff name", valid};
       }},
      {"template name is not valid UTF-8",
       [valid](auto&) {
         return SetTemplate{kAldoria, 9, "\xc0\x80", valid};
       }},
      {"template name is not valid UTF-8",
       [valid](auto&) {
         return SetTemplate{kAldoria, std::nullopt, " \xed\xa0\x80 ", valid};
       }},
      {"no such template",
       [valid](auto&) {
         // A country starts with three templates, at positions 0 to 2, so 3 is the first that
         // cannot be replaced. Adding one takes nullopt, not the next free position.
         return SetTemplate{kAldoria, 3, "Mine", valid};
       }},
  });
}

TEST(CommandRefusals, RecruitDivision) {
  // The infantry template (position 0) needs 6500 people, 620 rifles and 12 guns.
  expect_refusals({
      {"no such country",
       [](auto&) {
         return RecruitDivision{kNobody, 9, prov(12)};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return RecruitDivision{kAldoria, 9, prov(12)};
       }},
      {"no such province",
       [](auto&) {
         return RecruitDivision{kAldoria, 9, prov(12)};
       }},
      {"divisions must be raised in own land provinces",
       [](auto&) {
         return RecruitDivision{kAldoria, 9, prov(2)};
       }},
      {"divisions must be raised in own land provinces",
       [](auto& w) {
         // Aldoria still owns the province, but Borvia controls it. Ownership alone is not enough
         // to raise a division there.
         w.set_controller(prov(1), kBorvia);
         return RecruitDivision{kAldoria, 0, prov(1)};
       }},
      {"divisions must be raised in own land provinces",
       [](auto&) {
         return RecruitDivision{kAldoria, 0, prov(10)};
       }},
      {"no such template",
       [](auto& w) {
         // Zero manpower would also be refused, but the cost is known only once the template is
         // found, so the template comes first.
         w.world.country(kAldoria).military.manpower = 0;
         return RecruitDivision{kAldoria, 3, prov(0)};
       }},
      {"not enough manpower",
       [](auto& w) {
         // One person short of 6500, with no rifles at all; manpower is reported before equipment.
         w.world.country(kAldoria).military.manpower = 6499;
         w.world.country(kAldoria).economy.equipment[0] = 0;
         return RecruitDivision{kAldoria, 0, prov(0)};
       }},
      {"not enough equipment",
       [](auto& w) {
         // One gun short of 12 while the rifles suffice, so each kind of equipment must be
         // covered. The id counter is exhausted as well, but is checked after the stock.
         w.world.country(kAldoria).economy.equipment[1] = 11;
         w.world.next_division = kIdCounterTop;
         return RecruitDivision{kAldoria, 0, prov(0)};
       }},
      {"no division ids left",
       [](auto& w) {
         // The top value itself is never handed out: a counter that has reached it means the ids
         // are used up.
         w.world.next_division = kIdCounterTop;
         return RecruitDivision{kAldoria, 0, prov(0)};
       }},
  });
}

TEST(CommandRefusals, MoveDivision) {
  expect_refusals({
      {"no such division",
       [](auto&) {
         return MoveDivision{kAldoria, DivisionId(99), prov(12)};
       }},
      {"division belongs to another country",
       [](auto& w) {
         // The last argument leaves the division in training, so this row also shows that the
         // owner is checked before training.
         const DivisionId d = w.add_division(kBorvia, prov(2), 0, 5);
         return MoveDivision{kAldoria, d, prov(2)};
       }},
      {"division is still training",
       [](auto& w) {
         const DivisionId d = w.add_division(kAldoria, prov(0), 0, 1);
         return MoveDivision{kAldoria, d, prov(0)};
       }},
      {"no path to target",
       [](auto& w) {
         // Moving to the province the division already stands in is refused, not accepted as a
         // move of no steps.
         return MoveDivision{kAldoria, w.add_division(kAldoria, prov(0)), prov(0)};
       }},
      {"no path to target",
       [](auto& w) {
         // An unknown target province has no text of its own in this command; it is reported as
         // unreachable.
         return MoveDivision{kAldoria, w.add_division(kAldoria, prov(0)), prov(12)};
       }},
      {"no path to target",
       [](auto& w) {
         return MoveDivision{kAldoria, w.add_division(kAldoria, prov(4)), prov(11)};
       }},
      {"no path to target",  // Borvia's land, at peace
       [](auto& w) {
         return MoveDivision{kAldoria, w.add_division(kAldoria, prov(1)), prov(2)};
       }},
  });
}

TEST(CommandRefusals, StopDivision) {
  expect_refusals({
      {"no such division",
       [](auto&) {
         // The division is looked up first, so an unknown country does not show: the country
         // matters only as something to compare the division's owner with.
         return StopDivision{kNobody, DivisionId(99)};
       }},
      {"division belongs to another country",
       [](auto& w) {
         const DivisionId d = w.add_division(kBorvia, prov(2));
         // The division is given a march so that a stop carried out in spite of the refusal would
         // clear it and show up in the comparison of worlds.
         w.division(d).movement = Movement{{prov(3)}, 0};
         return StopDivision{kAldoria, d};
       }},
  });
}

TEST(CommandRefusals, DeclareWar) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         return DeclareWar{kNobody, kNobody};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         // Both checks on the attacker, existing and alive, come before any on the target, so the
         // dead attacker is reported and not the unknown target.
         return DeclareWar{kAldoria, kNobody};
       }},
      {"no such country",
       [](auto&) {
         return DeclareWar{kAldoria, kNobody};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kBorvia);
         return DeclareWar{kAldoria, kBorvia};
       }},
      {"cannot declare war on yourself",
       [](auto&) {
         return DeclareWar{kAldoria, kAldoria};
       }},
      {"already at war",
       [](auto& w) {
         // The war was declared the other way round, by Borvia. A war binds both sides, so Aldoria
         // cannot declare it again.
         w.declare_war(kBorvia, kAldoria);
         return DeclareWar{kAldoria, kBorvia};
       }},
  });
}

TEST(CommandRefusals, SetAiAndCreateArmy) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         // An unknown country is the only refusal listed for SetAi; a dead one is accepted, as
         // DeclareWarAndSetAi shows.
         return SetAi{kNobody, false};
       }},
      {"no such country", [](auto&) { return CreateArmy{kNobody}; }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         w.world.next_army = kIdCounterTop;
         return CreateArmy{kAldoria};
       }},
      {"no army ids left",
       [](auto& w) {
         w.world.next_army = kIdCounterTop;
         return CreateArmy{kAldoria};
       }},
  });
}

TEST(CommandRefusals, DisbandArmy) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         return DisbandArmy{kNobody, ArmyId(99)};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return DisbandArmy{kAldoria, ArmyId(99)};
       }},
      {"no such army",
       [](auto&) {
         return DisbandArmy{kAldoria, ArmyId(99)};
       }},
      {"army belongs to another country",
       [](auto& w) {
         return DisbandArmy{kAldoria, w.add_army(kBorvia)};
       }},
  });
}

TEST(CommandRefusals, AssignToArmy) {
  // The army size is 12, so an army takes up to 24 divisions.
  const auto full_army = [](fixture::World& w) {
    // Fills an army to its limit of 2 * 12 = 24 through the fixture, before the simulation exists,
    // so that the command under test is the first one applied.
    const ArmyId army = w.add_army(kAldoria);
    for (int i = 0; i < 24; ++i) w.assign(army, {w.add_division(kAldoria, prov(0))});
    return army;
  };
  expect_refusals({
      {"no such country",
       [](auto&) {
         return AssignToArmy{kNobody, ArmyId(99), {DivisionId(99)}};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return AssignToArmy{kAldoria, ArmyId(99), {DivisionId(99)}};
       }},
      {"no such army",
       [](auto&) {
         return AssignToArmy{kAldoria, ArmyId(99), {DivisionId(99)}};
       }},
      {"army belongs to another country",
       [](auto& w) {
         return AssignToArmy{kAldoria, w.add_army(kBorvia), {DivisionId(99)}};
       }},
      {"army is full",
       [full_army](auto& w) {
         const ArmyId army = full_army(w);
         // 24 members plus two listed ids is over the limit. The size is checked before the ids
         // are looked up, so the unknown 99 goes unreported.
         return AssignToArmy{kAldoria, army, {w.add_division(kAldoria, prov(1)), DivisionId(99)}};
       }},
      {"army is full",  // an id listed twice counts twice
       [](auto& w) {
         const ArmyId army = w.add_army(kAldoria);
         // 23 members leave one place. The same new division listed twice counts as 2, giving 25,
         // although it would fill only that one place.
         for (int i = 0; i < 23; ++i) w.assign(army, {w.add_division(kAldoria, prov(0))});
         const DivisionId d = w.add_division(kAldoria, prov(1));
         return AssignToArmy{kAldoria, army, {d, d}};
       }},
      {"no such division",
       [](auto& w) {
         // The list is walked in order, and the unknown id stands before Borvia's division, so the
         // unknown id is what gets reported.
         return AssignToArmy{kAldoria, w.add_army(kAldoria), {DivisionId(99), w.add_division(kBorvia, prov(2))}};
       }},
      {"division belongs to another country",
       [](auto& w) {
         return AssignToArmy{kAldoria, w.add_army(kAldoria), {w.add_division(kBorvia, prov(2))}};
       }},
      // Taking divisions out of their armies checks no country, only the divisions.
      {"no such division",
       [](auto&) {
         return AssignToArmy{kNobody, std::nullopt, {DivisionId(99)}};
       }},
      {"division belongs to another country",
       [](auto& w) {
         // The division is put in an army of its own country so that a wrongful removal would be
         // visible in the world.
         const DivisionId d = w.add_division(kBorvia, prov(2));
         w.assign(w.add_army(kBorvia), {d});
         return AssignToArmy{kNobody, std::nullopt, {d}};
       }},
  });
}

TEST(CommandRefusals, AssignCommander) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         return AssignCommander{kNobody, ArmyId(99), CommanderId(99)};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return AssignCommander{kAldoria, ArmyId(99), CommanderId(99)};
       }},
      {"no such army",
       [](auto&) {
         return AssignCommander{kAldoria, ArmyId(99), CommanderId(99)};
       }},
      {"army belongs to another country",
       [](auto& w) {
         return AssignCommander{kAldoria, w.add_army(kBorvia), CommanderId(99)};
       }},
      {"no such commander",
       [](auto& w) {
         return AssignCommander{kAldoria, w.add_army(kAldoria), CommanderId(99)};
       }},
      {"commander serves another country",
       [](auto& w) {
         // Army and commander both exist, so the fault lies in the two belonging to different
         // countries.
         return AssignCommander{kAldoria, w.add_army(kAldoria), w.add_commander(kBorvia)};
       }},
  });
}

TEST(CommandRefusals, SetArmyOrder) {
  expect_refusals({
      {"no such country",
       [](auto&) {
         return SetArmyOrder{kNobody, ArmyId(99), Hold{}};
       }},
      {"country no longer exists",
       [](auto& w) {
         kill(w, kAldoria);
         return SetArmyOrder{kAldoria, ArmyId(99), Hold{}};
       }},
      {"no such army",
       [](auto&) {
         return SetArmyOrder{kAldoria, ArmyId(99), Hold{}};
       }},
      {"army belongs to another country",
       [](auto& w) {
         return SetArmyOrder{kAldoria, w.add_army(kBorvia), Hold{}};
       }},
      // The order check's texts come through unchanged.
      {"a line needs land provinces",
       [](auto& w) {
         // A default Hold has no provinces in its line. The earlier rows pass the same faulty
         // order, which shows that country and army are checked before it.
         return SetArmyOrder{kAldoria, w.add_army(kAldoria), Hold{}};
       }},
      {"the objective must be on land",
       [](auto& w) {
         return SetArmyOrder{kAldoria, w.add_army(kAldoria), Advance{prov(10)}};
       }},
      {"reserves gather in land you hold",
       [](auto& w) {
         return SetArmyOrder{kAldoria, w.add_army(kAldoria), Reserve{prov(2)}};
       }},
  });
}

TEST(CommandEffects, SetOwnerMovesLandAndWhoIsAlive) {
  fixture::World w = fixture::World::small();
  // Aldoria stays the owner while Borvia holds control, the state in which SetOwner to the owner
  // has only control to restore.
  w.set_controller(prov(1), kBorvia);
  Simulation sim = w.simulation();

  // Back to its owner's control: not a change of borders.
  TickReport report = apply_ok(sim, SetOwner{prov(1), kAldoria});
  EXPECT_EQ(sim.world.province(prov(1)).controller, kAldoria);
  EXPECT_FALSE(report.borders_changed);

  // Cendra loses its last province and is out of the game; its first leaves it alive.
  report = apply_ok(sim, SetOwner{prov(8), kBorvia});
  EXPECT_TRUE(report.borders_changed);
  EXPECT_TRUE(sim.world.country(kCendra).alive);
  apply_ok(sim, SetOwner{prov(9), kBorvia});
  EXPECT_FALSE(sim.world.country(kCendra).alive);
  // Owner and controller both pass to Borvia; nothing is left under Cendra's control.
  EXPECT_EQ(sim.world.province(prov(9)), (ProvinceState{kBorvia, kBorvia, 500000}));

  // A province for a dead country brings it back.
  report = apply_ok(sim, SetOwner{prov(9), kCendra});
  EXPECT_TRUE(report.borders_changed);
  EXPECT_TRUE(sim.world.country(kCendra).alive);
  // The returned country needs a capital it holds, and the province it was just given is its only
  // one.
  EXPECT_EQ(sim.world.country(kCendra).capital, prov(9));
}

TEST(CommandEffects, SetProductionAssignsFactoriesWithinTheStatesHeld) {
  fixture::World w = fixture::World::small();
  Simulation sim = w.simulation();
  // Uses both of Aldoria's military factories, the most that fits.
  apply_ok(sim, SetProduction{kAldoria, EquipmentId(1), 2});
  EXPECT_EQ(sim.world.country(kAldoria).economy.lines[1].factories, 2u);
  // Lowering always fits.
  apply_ok(sim, SetProduction{kAldoria, EquipmentId(1), 1});
  apply_ok(sim, SetProduction{kAldoria, EquipmentId(0), 1});
  EXPECT_EQ(sim.world.country(kAldoria).economy.assigned_factories(), 2u);
}

TEST(CommandEffects, ConstructionQueueGrowsAtTheEndAndShrinksWhereCancelled) {
  fixture::World w = fixture::World::small();
  Simulation sim = w.simulation();
  apply_ok(sim, QueueConstruction{kAldoria, StateId(0), ConstructionId(0)});
  apply_ok(sim, QueueConstruction{kAldoria, StateId(0), ConstructionId(2)});
  apply_ok(sim, QueueConstruction{kAldoria, StateId(0), ConstructionId(1)});
  std::vector<ConstructionProject>& queue = sim.world.country(kAldoria).economy.construction;
  // Progress is put on the project about to be cancelled. The projects that remain must still show
  // 0, so it must not pass to the one that moves up into position 1.
  queue[1].progress = 500;
  apply_ok(sim, CancelConstruction{kAldoria, 1});
  EXPECT_EQ(queue,
            (std::vector<ConstructionProject>{{ConstructionId(0), StateId(0), 0}, {ConstructionId(1), StateId(0), 0}}));
}

TEST(CommandEffects, SetTemplateAddsOrReplacesACustomTemplate) {
  fixture::World w = fixture::World::small();
  // Raised before the templates change, to compare with later.
  const DivisionId raised = w.add_division(kAldoria, prov(0));
  Simulation sim = w.simulation();
  // 10 + 5 + 3 + 2 = 20, exactly the largest total allowed.
  const std::vector<std::uint8_t> twenty = {10, 5, 3, 2};
  // The spaces around the name are kept, as the comparison below expects; they matter only when
  // nothing else is in the name.
  apply_ok(sim, SetTemplate{kAldoria, std::nullopt, " Wide ", twenty});
  apply_ok(sim, SetTemplate{kAldoria, 0, "Light", {3, 0, 0, 0}});
  const std::vector<Template>& templates = sim.world.country(kAldoria).military.templates;
  // Three starting templates plus the added one. Replacing position 0 does not change the count,
  // and the size must hold before templates[3] is read.
  ASSERT_EQ(templates.size(), 4u);
  EXPECT_EQ(templates[3], Template::create(*w.content, " Wide ", TemplateRole::custom, twenty));
  EXPECT_EQ(templates[0], Template::create(*w.content, "Light", TemplateRole::custom, {3, 0, 0, 0}));
  // A division keeps the template it was raised from.
  EXPECT_EQ(sim.world.division(raised)->template_.name, "Infantry Division");
}

TEST(CommandEffects, RecruitWithExactlyWhatIsNeededLeavesNothing) {
  fixture::World w = fixture::World::small();
  Country& aldoria = w.world.country(kAldoria);
  aldoria.military.manpower = 6500;
  // Exactly the 620 rifles and 12 guns needed, plus 5 of a kind the template does not use, which
  // must be left alone.
  aldoria.economy.equipment = {620, 12, 5, 0};
  Simulation sim = w.simulation();
  apply_ok(sim, RecruitDivision{kAldoria, 0, prov(4)});
  const Country& after = sim.world.country(kAldoria);
  EXPECT_EQ(after.military.manpower, 0u);
  EXPECT_EQ(after.economy.equipment, (std::vector<std::uint64_t>{0, 0, 5, 0}));
  ASSERT_EQ(sim.world.divisions.size(), 1u);
  const Division& d = sim.world.divisions[0];
  EXPECT_EQ(d.location, prov(4));
  // A recruited division is not ready at once: it starts with 720 of training to go, and
  // MoveDivision refuses a division still in training.
  EXPECT_EQ(d.training, 720u);
  EXPECT_EQ(d.number, 1u);
  EXPECT_EQ(d.owner, kAldoria);
}

TEST(CommandEffects, MoveReplacesThePathAndStopClearsIt) {
  fixture::World w = fixture::World::small();
  // War opens Borvia's land to the march. At peace a move there is refused with "no path to
  // target".
  w.declare_war(kAldoria, kBorvia);
  const DivisionId d = w.add_division(kAldoria, prov(0));
  // An unfinished march with progress 900, so the test can tell whether the new path starts again
  // from 0 or inherits the old progress.
  w.division(d).movement = Movement{{prov(1)}, 900};
  Simulation sim = w.simulation();
  apply_ok(sim, MoveDivision{kAldoria, d, prov(3)});
  // The expected route comes from the same path search run on the simulation's own world, so the
  // test checks that the command stores that result and does not fix a route by hand.
  const std::optional<std::vector<ProvinceId>> path =
      military::find_path(sim.geo, *sim.content, sim.world, kAldoria, prov(0), prov(3));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->back(), prov(3));
  EXPECT_EQ(sim.world.division(d)->movement, (std::optional<Movement>(Movement{*path, 0})));
  apply_ok(sim, StopDivision{kAldoria, d});
  EXPECT_FALSE(sim.world.division(d)->movement);
  apply_ok(sim, StopDivision{kAldoria, d});  // standing still already
}

TEST(CommandEffects, DeclareWarAndSetAi) {
  fixture::World w = fixture::World::small();
  // Moves the date off its starting value, so that a war stamped with the start date instead of
  // the current one would fail.
  w.world.date.hours += 5;
  kill(w, kCendra);
  Simulation sim = w.simulation();
  const TickReport report = apply_ok(sim, DeclareWar{kBorvia, kAldoria});
  EXPECT_EQ(sim.world.wars, (std::vector<War>{{kBorvia, kAldoria, w.world.date}}));
  EXPECT_EQ(report.events, (std::vector<Event>{WarDeclared{kBorvia, kAldoria}}));
  apply_ok(sim, SetAi{kCendra, false});  // works on a dead country too
  EXPECT_FALSE(sim.world.country(kCendra).ai);
}

TEST(CommandEffects, ArmiesAreRaisedAndDisbandedKeepingTheirPeople) {
  fixture::World w = fixture::World::small();
  // Has no army yet, so CreateArmy can put him in charge of the new one without being told to.
  const CommanderId free = w.add_commander(kAldoria);
  const DivisionId d = w.add_division(kAldoria, prov(0));
  Simulation sim = w.simulation();
  apply_ok(sim, CreateArmy{kAldoria});
  ASSERT_EQ(sim.world.armies.size(), 1u);
  // A copy, not a reference: disbanding removes the army from the vector, and its id is still
  // needed for that command and the checks before it.
  const Army army = sim.world.armies[0];
  EXPECT_EQ(army.commander, free);
  // The link is kept on both sides, army to commander and commander to army, and both must agree.
  EXPECT_EQ(sim.world.commander(free)->army, army.id);

  apply_ok(sim, AssignToArmy{kAldoria, army.id, {d}});
  sim.world.division_mut(d)->movement = Movement{{prov(1)}, 0};
  apply_ok(sim, DisbandArmy{kAldoria, army.id});
  EXPECT_TRUE(sim.world.armies.empty());
  EXPECT_FALSE(sim.world.division(d)->army);
  EXPECT_TRUE(sim.world.division(d)->movement);   // keeps marching
  ASSERT_NE(sim.world.commander(free), nullptr);  // stays in service, without an army
  EXPECT_FALSE(sim.world.commander(free)->army);
}

TEST(CommandEffects, AssignToArmyCountsMembersOnceAndKeepsWhatWasDoneBeforeAFault) {
  fixture::World w = fixture::World::small();
  const ArmyId army = w.add_army(kAldoria);
  std::vector<DivisionId> members;
  for (int i = 0; i < 24; ++i) members.push_back(w.add_division(kAldoria, prov(0)));
  // Fills the army to 24. Giving it the same list again must count no one twice: 24 + 24 = 48
  // would be refused as full.
  w.assign(army, members);
  const DivisionId extra = w.add_division(kAldoria, prov(1));
  const ArmyId other = w.add_army(kAldoria);
  Simulation sim = w.simulation();

  // A full army accepts its own divisions again.
  apply_ok(sim, AssignToArmy{kAldoria, army, members});

  // The division before the unknown id is moved to the other army, and stays there.
  TickReport report;
  // Unlike the refusals in the tables, this one leaves a change behind. members[0] is moved, 99
  // stops the walk, and members[1] is never reached, so a caller cannot take a failed AssignToArmy
  // to mean that nothing happened.
  const Result<Unit, std::string> r =
      sim.apply(AssignToArmy{kAldoria, other, {members[0], DivisionId(99), members[1]}}, report);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "no such division");
  EXPECT_EQ(sim.world.division(members[0])->army, other);
  EXPECT_EQ(sim.world.division(members[1])->army, army);

  // Without an army the divisions leave theirs; an empty list does nothing.
  apply_ok(sim, AssignToArmy{kAldoria, std::nullopt, {members[1], extra}});
  EXPECT_FALSE(sim.world.division(members[1])->army);
  // This division was in no army to begin with; taking it out is accepted and changes nothing.
  EXPECT_FALSE(sim.world.division(extra)->army);
  const WorldState before = sim.world;
  // Passes even with an unknown country, because without an army only the listed divisions are
  // checked and here there are none.
  apply_ok(sim, AssignToArmy{kNobody, std::nullopt, {}});
  EXPECT_EQ(sim.world, before);
}

TEST(CommandEffects, AnArmySizeOfZeroCountsAsOne) {
  // Two divisions an army at most, as the army rules count it; a raw 0 would refuse them all.
  auto content = std::make_shared<Content>(*fixture::base_like_content());
  // Changed on a copy of the fixture's content, so the zero stays within this test. Counted as 1,
  // it gives a limit of 2 * 1 = 2 divisions.
  content->rules.divisions_per_army = 0;
  fixture::World w = fixture::World::small(content);
  const ArmyId army = w.add_army(kAldoria);
  const DivisionId a = w.add_division(kAldoria, prov(0));
  const DivisionId b = w.add_division(kAldoria, prov(0));
  const DivisionId c = w.add_division(kAldoria, prov(0));
  Simulation sim = w.simulation();
  apply_ok(sim, AssignToArmy{kAldoria, army, {a, b}});
  TickReport report;
  // The army holds a and b, so c would be the third of at most 2.
  const Result<Unit, std::string> r = sim.apply(AssignToArmy{kAldoria, army, {c}}, report);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "army is full");
}

TEST(CommandEffects, TheLastIdsBeforeTheTopOfTheirCounters) {
  fixture::World w = fixture::World::small();
  // The last id that can still be given out. Using it moves the counter to kIdCounterTop, and from
  // there RecruitDivision and CreateArmy refuse.
  w.world.next_division = kIdCounterTop - 1;
  w.world.next_army = kIdCounterTop - 1;
  Simulation sim = w.simulation();
  apply_ok(sim, RecruitDivision{kAldoria, 0, prov(0)});
  apply_ok(sim, CreateArmy{kAldoria});
  EXPECT_EQ(sim.world.divisions.back().id, DivisionId(kIdCounterTop - 1));
  EXPECT_EQ(sim.world.armies.back().id, ArmyId(kIdCounterTop - 1));
  EXPECT_EQ(sim.world.next_division, kIdCounterTop);
  EXPECT_EQ(sim.world.next_army, kIdCounterTop);
}

TEST(CommandEffects, AssignCommanderMovesHimBetweenArmies) {
  fixture::World w = fixture::World::small();
  const ArmyId first = w.add_army(kAldoria);
  const ArmyId second = w.add_army(kAldoria);
  const CommanderId a = w.add_commander(kAldoria, first);
  const CommanderId b = w.add_commander(kAldoria, second);
  Simulation sim = w.simulation();

  // The same commander again changes nothing.
  const WorldState before = sim.world;
  apply_ok(sim, AssignCommander{kAldoria, first, a});
  EXPECT_EQ(sim.world, before);

  // a takes over the second army: the first is left without, b without an army.
  apply_ok(sim, AssignCommander{kAldoria, second, a});
  EXPECT_FALSE(sim.world.army(first)->commander);
  EXPECT_EQ(sim.world.army(second)->commander, a);
  EXPECT_EQ(sim.world.commander(a)->army, second);
  EXPECT_FALSE(sim.world.commander(b)->army);

  // An empty commander relieves the current one, and his own link to the army must be cleared too.
  apply_ok(sim, AssignCommander{kAldoria, second, std::nullopt});
  EXPECT_FALSE(sim.world.army(second)->commander);
  EXPECT_FALSE(sim.world.commander(a)->army);
}

TEST(CommandEffects, SetArmyOrderSetsAndClears) {
  fixture::World w = fixture::World::small();
  const ArmyId army = w.add_army(kAldoria);
  Simulation sim = w.simulation();
  // This province is Cendra's and no war is on, yet the order is accepted: an objective has to be
  // on land, but not in reach or in enemy hands.
  apply_ok(sim, SetArmyOrder{kAldoria, army, Advance{prov(9)}});
  EXPECT_EQ(sim.world.army(army)->order, std::optional<ArmyOrder>(Advance{prov(9)}));
  apply_ok(sim, SetArmyOrder{kAldoria, army, std::nullopt});
  EXPECT_FALSE(sim.world.army(army)->order);
}

TEST(CommandQueue, RefusalsDoNotStopTheRestAndAreReportedInOrder) {
  fixture::World w = fixture::World::small();
  Simulation sim = w.simulation();
  // Two bad commands around a good one: if a refusal ended the run, the war below would be
  // missing.
  sim.submit(DeclareWar{kAldoria, kAldoria});
  sim.submit(DeclareWar{kAldoria, kBorvia});
  sim.submit(SetOwner{prov(10), kAldoria});
  // One report covers the whole batch, with events from accepted commands and refusals listed
  // beside them.
  const TickReport report = sim.apply_pending();
  // Refused commands leave the queue as well, so they are not tried again on the next run.
  EXPECT_TRUE(sim.pending.empty());
  EXPECT_EQ(sim.world.wars.size(), 1u);
  EXPECT_EQ(report.events, (std::vector<Event>{WarDeclared{kAldoria, kBorvia}}));
  // Each entry pairs the command as submitted with its text, in the order of submission; the
  // accepted one in between leaves no entry.
  EXPECT_EQ(report.rejected, (std::vector<Rejected>{{DeclareWar{kAldoria, kAldoria}, "cannot declare war on yourself"},
                                                    {SetOwner{prov(10), kAldoria}, "sea provinces cannot be owned"}}));
}

}  // namespace
}  // namespace vardeck
