/*
 * Checks two lookups: the position of a record in a list by its id, and whether a country may pass
 * through a province. The first builds its index straight from a hand-made list. The second
 * changes war and control in a small world, makes a war table from it and runs a table of cases.
 */
#include "sim/forces.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

TEST(IdIndex, FindsTheFirstRecordWithTheIdInListOrder) {
  // A list out of id order with an id given twice, as only a damaged save could hold it.
  std::vector<Army> armies(4);
  const std::vector<std::uint32_t> ids = {7, 3, 7, 5};
  for (std::size_t i = 0; i < armies.size(); ++i) armies[i].id = ArmyId(ids[i]);
  // The ids are 7, 3, 7, 5, so 7 must give position 0 and not 2.
  const forces::IdIndex<Army> index(armies);
  EXPECT_EQ(index.find(ArmyId(7)), std::optional<std::size_t>(0));
  EXPECT_EQ(index.find(ArmyId(3)), std::optional<std::size_t>(1));
  EXPECT_EQ(index.find(ArmyId(5)), std::optional<std::size_t>(3));
  EXPECT_EQ(index.find(ArmyId(4)), std::nullopt);
  // 4 falls between stored ids and 8 lies above them, so both ends of a miss are tried.
  EXPECT_EQ(index.find(ArmyId(8)), std::nullopt);
  EXPECT_EQ(forces::IdIndex<Army>(std::vector<Army>{}).find(ArmyId(0)), std::nullopt);
}

TEST(Passable, OwnOrEnemyLandOnly) {
  fixture::World w = fixture::World::small();
  w.declare_war(kAldoria, kBorvia);
  // Province 4 stays land, so its case fails for want of a controller and not for being sea.
  w.set_controller(prov(4), std::nullopt);
  const forces::WarTable wars(w.world);
  struct Case {
    std::string name;
    CountryId country;
    ProvinceId province;
    bool passable;
  };
  const std::vector<Case> cases = {
      {"own land", kAldoria, prov(1), true},
      {"the enemy's land", kAldoria, prov(2), true},
      {"the enemy's land seen from the other side", kBorvia, prov(1), true},
      {"land of a country at peace", kAldoria, prov(8), false},
      {"land nobody controls", kAldoria, prov(4), false},
      {"sea", kAldoria, prov(10), false},
      {"beyond the map", kAldoria, ProvinceId(12), false},
      {"a country that is not in the world", CountryId(9), prov(1), false},
      {"a country at peace with everyone", kCendra, prov(9), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(forces::passable(w.geo, w.world, wars, c.country, c.province), c.passable) << c.name;
  }
}

}  // namespace
}  // namespace vardeck
