/*
 * Checks the world's bookkeeping directly, without running a tick: ids and numbers of raised
 * divisions, lookups by id, wars, ownership, and the names taken from the command and event
 * variants. The world tests each start from a fresh small fixture world and change it through
 * fixture helpers or its own fields, so no state passes between them. The last test compares two
 * sets of content part by part, then the worlds built from them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/sim.hpp"
#include "sim/world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

TEST(WorldState, RaisedDivisionIsFreshAndNumberedPerCountry) {
  fixture::World w = fixture::World::small();
  // Ids come from one counter shared by all countries, while numbers count within a country: b1
  // has id 1 and number 1, a2 has id 2 and number 2.
  const DivisionId a1 = w.world.spawn_division(kAldoria, 1, prov(0), 720).value();
  const DivisionId b1 = w.world.spawn_division(kBorvia, 0, prov(3), 0).value();
  const DivisionId a2 = w.world.spawn_division(kAldoria, 0, prov(1), 0).value();
  EXPECT_EQ(a1, DivisionId(0));
  EXPECT_EQ(b1, DivisionId(1));
  EXPECT_EQ(a2, DivisionId(2));
  EXPECT_EQ(w.world.next_division, 3u);
  EXPECT_EQ(w.world.country(kAldoria).military.raised, 2u);
  EXPECT_EQ(w.world.country(kBorvia).military.raised, 1u);

  // Fields not set here keep their defaults, so the whole comparison also fails if raising a
  // division alters any other field.
  Division expected;
  expected.id = a1;
  expected.owner = kAldoria;
  expected.number = 1;
  expected.template_ = w.world.country(kAldoria).military.templates[1];
  expected.location = prov(0);
  expected.training = 720;
  ASSERT_NE(w.world.division(a1), nullptr);
  EXPECT_EQ(*w.world.division(a1), expected);
  EXPECT_EQ(w.world.division(b1)->number, 1u);
  EXPECT_EQ(w.world.division(a2)->number, 2u);
  // Bonuses are in thousandths, so 1000 leaves a value unchanged.
  EXPECT_EQ(w.world.division(a1)->bonus, (CommandBonus{1000, 1000, 1000, 1000}));

  // The division keeps its copy when the country's template changes.
  w.world.country(kAldoria).military.templates[1].name = "Renamed";
  EXPECT_EQ(w.world.division(a1)->template_.name, "Motorized Division");
}

TEST(WorldState, NoDivisionIsRaisedOnceTheCounterIsAtItsTop) {
  fixture::World w = fixture::World::small();
  // The highest id ever given out is kIdCounterTop - 1; handing it out brings the counter to its
  // top, and the next call is refused.
  w.world.next_division = kIdCounterTop - 1;
  EXPECT_EQ(w.world.spawn_division(kAldoria, 0, prov(0), 0), DivisionId(kIdCounterTop - 1));
  // Copied after the successful raise, so the comparison shows that a refused one changes nothing,
  // the country's raised count included.
  const WorldState before = w.world;
  EXPECT_EQ(w.world.spawn_division(kAldoria, 0, prov(0), 0), std::nullopt);
  EXPECT_EQ(w.world, before);
}

TEST(WorldState, DestroyedDivisionIdIsNeverFoundOrReused) {
  fixture::World w = fixture::World::small();
  const DivisionId first = w.add_division(kAldoria, prov(0));
  const DivisionId second = w.add_division(kAldoria, prov(1));
  // Erasing moves the second division to index 0, so a lookup cannot use the id as an index. The
  // counters stay as they were: the next division gets id 2 and number 3 although only one is
  // left.
  w.world.divisions.erase(w.world.divisions.begin());
  EXPECT_EQ(w.world.division(first), nullptr);
  EXPECT_EQ(w.world.division_mut(first), nullptr);
  EXPECT_EQ(w.world.division(second)->id, second);
  const DivisionId third = w.add_division(kAldoria, prov(1));
  EXPECT_EQ(third, DivisionId(2));
  EXPECT_EQ(w.world.division(third)->number, 3u);
}

TEST(WorldState, WarsAreSymmetricAndListEnemiesInWarOrder) {
  fixture::World w = fixture::World::small();
  EXPECT_FALSE(w.world.at_war(kAldoria, kBorvia));
  w.declare_war(kBorvia, kAldoria);
  w.declare_war(kCendra, kBorvia);
  for (CountryId a : {kAldoria, kBorvia, kCendra}) {
    EXPECT_FALSE(w.world.at_war(a, a));
    for (CountryId b : {kAldoria, kBorvia, kCendra}) EXPECT_EQ(w.world.at_war(a, b), w.world.at_war(b, a));
  }
  EXPECT_TRUE(w.world.at_war(kAldoria, kBorvia));
  EXPECT_FALSE(w.world.at_war(kAldoria, kCendra));
  // Borvia is named first in one war and second in the other, so both sides of a war have to be
  // searched.
  EXPECT_EQ(w.world.enemies_of(kBorvia), (std::vector<CountryId>{kAldoria, kCendra}));
  EXPECT_EQ(w.world.enemies_of(kAldoria), (std::vector<CountryId>{kBorvia}));
}

TEST(WorldState, OwnershipAndIdLookups) {
  fixture::World w = fixture::World::small();
  EXPECT_EQ(w.world.owned_by(kCendra), (std::vector<ProvinceId>{prov(8), prov(9)}));
  w.set_owner(prov(6), kCendra);
  // The list goes by province id, not by when the land was gained, so the new province 6 comes
  // first.
  EXPECT_EQ(w.world.owned_by(kCendra), (std::vector<ProvinceId>{prov(6), prov(8), prov(9)}));
  EXPECT_FALSE(w.world.province(prov(10)).owner.has_value());
  EXPECT_TRUE(w.world.has_province(prov(11)));
  EXPECT_FALSE(w.world.has_province(prov(12)));
  EXPECT_FALSE(w.world.has_country(CountryId(3)));

  const ArmyId army = w.add_army(kBorvia);
  // Giving the army here links both ways: the army names its commander and the commander names the
  // army.
  const CommanderId general = w.add_commander(kBorvia, army);
  ASSERT_NE(w.world.army(army), nullptr);
  EXPECT_EQ(w.world.army(army)->commander, general);
  EXPECT_EQ(w.world.commander(general)->army, army);
  EXPECT_EQ(w.world.army(ArmyId(7)), nullptr);
  w.world.army_mut(army)->order = Reserve{prov(3)};
  EXPECT_EQ(w.world.army(army)->order, (ArmyOrder{Reserve{prov(3)}}));
}

TEST(Commands, NamesIssuersAndEventKindsFollowTheVariantOrder) {
  EXPECT_EQ(command_name(Command{SetOwner{prov(1), kBorvia}}), "SetOwner");
  EXPECT_EQ(command_name(Command{SetArmyOrder{kAldoria, ArmyId(0), std::nullopt}}), "SetArmyOrder");
  // The country in SetOwner is the one receiving the province, not an issuer, so the command has
  // none.
  EXPECT_EQ(command_country(Command{SetOwner{prov(1), kBorvia}}), std::nullopt);
  EXPECT_EQ(command_country(Command{DeclareWar{kCendra, kAldoria}}), kCendra);
  // Names follow the position in the variant, so adding or removing an alternative changes this
  // count and fails here.
  EXPECT_EQ(std::variant_size_v<Command>, 15u);
  EXPECT_EQ(event_kind(Event{WarDeclared{kAldoria, kBorvia}}), "war_declared");
  EXPECT_EQ(event_kind(Event{Shortage{kAldoria, ResourceId(0)}}), "shortage");
  EXPECT_EQ(std::variant_size_v<Event>, 8u);
}

// The fixture's hand-built content must stay the base pack, or rule tests written against it
// would check other numbers than the game plays with.
TEST(Fixture, BaseLikeContentMatchesTheLoadedBasePack) {
  const Content& like = *fixture::base_like_content();
  const Content& base = *fixture::base_content();
  EXPECT_EQ(like.packs, base.packs);
  EXPECT_EQ(like.scenario, base.scenario);
  EXPECT_EQ(like.rules, base.rules);
  EXPECT_EQ(like.resources, base.resources);
  EXPECT_EQ(like.equipment, base.equipment);
  EXPECT_EQ(like.battalions, base.battalions);
  EXPECT_EQ(like.constructions, base.constructions);
  EXPECT_EQ(like.templates, base.templates);
  EXPECT_EQ(like.terrain, base.terrain);
  EXPECT_EQ(like.deposits, base.deposits);
  EXPECT_EQ(like.fuel, base.fuel);

  // The starting worlds must match too, which covers whatever building a world takes from its
  // content.
  const fixture::World loaded = fixture::World::small(fixture::base_content());
  const fixture::World built = fixture::World::small();
  EXPECT_EQ(loaded.world, built.world);
}

}  // namespace
}  // namespace vardeck
