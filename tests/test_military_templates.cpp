#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "sim/military.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

// Fields are filled by position, so two swapped numbers of the same type would compile and only
// show up as a wrong expectation.
TemplateStats stats(std::uint64_t manpower, std::vector<std::uint64_t> equipment, std::uint64_t speed,
                    std::uint64_t attack, std::uint64_t defense, std::uint32_t width, std::uint64_t armor,
                    std::uint64_t supply, std::uint64_t fuel) {
  return TemplateStats{manpower, std::move(equipment), speed, attack, defense, width, armor, supply, fuel};
}

TEST(Template, StatisticsFromBattalionCounts) {
  struct Case {
    std::vector<std::uint8_t> battalions;
    TemplateStats expected;
  };
  // Most statistics are sums over the battalions, but speed is that of the slowest one present,
  // and armor is the share of the fourth kind in thousandths, rounded down: 3 of 5 gives 600 and 1
  // of 3 gives 333. No battalions at all give 0 throughout.
  const std::vector<Case> cases = {
      {{6, 1, 0, 0}, stats(6500, {620, 12, 0, 0}, 800, 27, 32, 15, 0, 8, 0)},
      {{0, 0, 4, 0}, stats(4800, {400, 0, 140, 0}, 2000, 16, 20, 8, 0, 8, 4)},
      {{0, 0, 2, 3}, stats(3900, {260, 0, 100, 150}, 1600, 38, 22, 10, 600, 13, 8)},
      // Artillery sets the pace once present; a zero count of it does not.
      {{0, 1, 4, 0}, stats(5300, {420, 12, 140, 0}, 800, 25, 22, 11, 0, 10, 4)},
      {{0, 0, 0, 0}, stats(0, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0)},
      {{0, 0, 2, 1}, stats(2900, {220, 0, 80, 50}, 1600, 18, 14, 6, 333, 7, 4)},
  };
  for (const auto& content : {fixture::base_content(), fixture::base_like_content()}) {
    for (const Case& k : cases) {
      const Template t = Template::create(*content, "T", TemplateRole::custom, k.battalions);
      EXPECT_EQ(t.stats, k.expected);
      EXPECT_EQ(t.battalions, k.battalions);
    }
  }
}

// Values a pack can give (any u64, a 32-bit width) add up past 64 bits, by a count times a
// value or by two values together: each such statistic stops at its top value instead of
// wrapping round to a small number that would raise a division of a handful of men.
TEST(Template, SumsPastTheTopSaturate) {
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  Content c = *fixture::base_content();
  for (const std::size_t t : {0, 1}) {
    BattalionDef& b = c.battalions[t];
    b.manpower = b.attack = b.defense = b.supply = b.fuel = kHalf;
    b.equipment.assign(c.equipment.size(), kHalf);
    b.width = std::uint32_t{1} << 31;
  }
  for (const std::vector<std::uint8_t>& counts : {std::vector<std::uint8_t>{2, 0, 0, 0}, {1, 1, 0, 0}, {6, 1, 0, 0}}) {
    const TemplateStats s = Template::create(c, "T", TemplateRole::custom, counts).stats;
    EXPECT_EQ(s.manpower, kTop);
    EXPECT_EQ(s.equipment, std::vector<std::uint64_t>(c.equipment.size(), kTop));
    EXPECT_EQ(s.attack, kTop);
    EXPECT_EQ(s.defense, kTop);
    EXPECT_EQ(s.width, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(s.supply, kTop);
    EXPECT_EQ(s.fuel, kTop);
  }
}

// A count list of the wrong length (from a command or a hand-made world) must not read past
// the battalion table: extra counts are kept but add nothing, missing ones count as 0.
TEST(Template, CountsBeyondTheBattalionTableAddNothing) {
  const Content& c = *fixture::base_like_content();
  const Template longer = Template::create(c, "L", TemplateRole::custom, {6, 1, 0, 0, 9, 9});
  EXPECT_EQ(longer.stats, Template::create(c, "L", TemplateRole::custom, {6, 1, 0, 0}).stats);
  EXPECT_EQ(longer.battalions.size(), 6u);
  // The one count given is worth 6 * 1000 men, while equipment still gets all four entries, as
  // with a full list.
  const Template shorter = Template::create(c, "S", TemplateRole::custom, {6});
  EXPECT_EQ(shorter.stats.manpower, 6000u);
  EXPECT_EQ(shorter.stats.equipment.size(), 4u);
}

TEST(Template, DefaultsFollowTheContentTable) {
  const Content& c = *fixture::base_content();
  const std::vector<Template> defaults = Template::defaults(c);
  ASSERT_EQ(defaults.size(), 3u);
  EXPECT_EQ(defaults[0].name, "Infantry Division");
  EXPECT_EQ(defaults[1].name, "Motorized Division");
  EXPECT_EQ(defaults[2].name, "Armored Division");
  EXPECT_EQ(defaults[0].role, TemplateRole::line);
  EXPECT_EQ(defaults[1].role, TemplateRole::mobile);
  EXPECT_EQ(defaults[2].role, TemplateRole::armored);
  EXPECT_EQ(defaults[2], Template::create(c, "Armored Division", TemplateRole::armored, {0, 0, 2, 3}));
}

}  // namespace
}  // namespace vardeck
