// The demonstrations: the enemy they pick, the war, the orders and moves they give through
// the command queue, the ticks they run and the events they return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/demo.hpp"
#include "support/ext_host.hpp"
#include "support/ext_world.hpp"
#include "support/fixture.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;
using godot::Variant;

std::string text(const Variant& v) { return host::typed_text(v); }

const std::string kBorviaOnAldoria = "{\"kind\": \"war_declared\", \"attacker\": 1, \"defender\": 0}";

class ExtDemo : public test::SmallWorldNode {
 protected:
  // Borvia is the player's: the country AI leaves its divisions to the demonstrations.
  void SetUp() override {
    SmallWorldNode::SetUp();
    w.world.countries[1].ai = false;
  }
  godot::Array run(const std::string& method, const std::vector<Variant>& args) {
    const host::CallResult r = node.call(method, args);
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
    return r.value;
  }
  const WorldState& world() { return node->simulation().world; }
};

TEST_F(ExtDemo, NoPlayerOrNoForeignNeighbourChangesNothing) {
  play();
  const WorldState before = world();
  for (const std::int64_t player : {std::int64_t{-1}, std::int64_t{500}}) {
    EXPECT_EQ(text(run("demo_orders", {Variant(player), Variant(3)})), "[]");
    EXPECT_EQ(text(run("demo_war", {Variant(player)})), "[]");
  }
  EXPECT_TRUE(world() == before);
  // A country that owns nothing has no neighbour either; the queue is left alone too.
  w.give_state(StateId(2), kBorvia);
  play();
  node->simulation().submit(CreateArmy{kBorvia});
  EXPECT_EQ(text(run("demo_war", {Variant(2)})), "[]");
  EXPECT_EQ(node->simulation().pending.size(), 1u);
}

TEST_F(ExtDemo, TheEnemyOwnsTheFirstForeignNeighbourInProvinceOrder) {
  // Borvia's provinces in order are 2, 3, 6, 7. With 1 and 5 owned by nobody (though
  // Aldoria controls 1) the first foreign neighbour is 8, Cendra's, next to 6.
  w.world.provinces[1].owner.reset();
  w.world.provinces[5].owner.reset();
  w.world.provinces[5].controller.reset();
  play();
  EXPECT_EQ(text(run("demo_orders", {Variant(1 + 65536), Variant(0)})),
            "[{\"kind\": \"war_declared\", \"attacker\": 1, \"defender\": 2}]");
  // Ownership counts, not control: Aldoria's province 1, occupied by Borvia, is passed over,
  // and province 4, Cendra's but held by Aldoria, decides.
  SetUp();
  w.set_controller(prov(1), kBorvia);
  w.world.provinces[4].owner = kCendra;
  play();
  EXPECT_EQ(
      text(run("demo_war", {Variant(0)})).rfind("[{\"kind\": \"war_declared\", \"attacker\": 0, \"defender\": 2}", 0),
      0u);
}

TEST_F(ExtDemo, DemoOrdersGivesTheLowestNumberedArmyTheAdvanceAndTheNextTheFront) {
  const ArmyId listed_first = w.add_army(kBorvia);
  const ArmyId listed_second = w.add_army(kBorvia);
  const ArmyId third = w.add_army(kBorvia);
  w.world.armies[0].number = 2;
  w.world.armies[1].number = 1;
  w.assign(listed_first, {w.add_division(kBorvia, prov(7))});
  play();
  const GameDate start = world().date;
  // What the scripts had queued is applied first, before the declaration.
  node->simulation().submit(DeclareWar{kCendra, kAldoria});
  EXPECT_EQ(text(run("demo_orders", {Variant(1), Variant(0)})),
            "[{\"kind\": \"war_declared\", \"attacker\": 2, \"defender\": 0}, " + kBorviaOnAldoria + "]");
  EXPECT_EQ(world().date, start);
  EXPECT_TRUE(node->simulation().pending.empty());
  // The army numbered 1 advances on Aldoria's capital; the one numbered 2 holds the front the
  // suggestion gives once at war: only the border with Aldoria, nearest its division first.
  EXPECT_TRUE(world().army(listed_second)->order == std::optional<ArmyOrder>(Advance{prov(0)}));
  EXPECT_TRUE(world().army(listed_first)->order == std::optional<ArmyOrder>(Hold{{prov(6), prov(2)}}));
  EXPECT_FALSE(world().army(third)->order.has_value());
}

TEST_F(ExtDemo, DemoOrdersRunsTheDaysAndCollectsTheirEvents) {
  w.declare_war(kBorvia, kAldoria);  // already at war: no declaration event
  const ArmyId only = w.add_army(kBorvia);
  w.assign(only, {w.add_division(kBorvia, prov(2))});
  play();
  const GameDate start = world().date;
  const godot::Array events = run("demo_orders", {Variant(1), Variant(1)});
  EXPECT_EQ(world().date.hours, start.hours + 24);
  EXPECT_TRUE(world().army(only)->order == std::optional<ArmyOrder>(Advance{prov(0)}));
  for (std::int64_t i = 0; i < events.size(); ++i) EXPECT_NE(text(events[i]), kBorviaOnAldoria);
  // Negative days run nothing.
  EXPECT_EQ(text(run("demo_orders", {Variant(1), Variant(-3)})), "[]");
  EXPECT_EQ(world().date.hours, start.hours + 24);
}

// On the generated world, with its armies and the country AI playing everyone else.
TEST(ExtDemoDefaultWorld, DemoOrdersOnTheOpeningGame) {
  test::Node node;
  const WorldState& world = node->simulation().world;
  // The first country with two armies, played by the player.
  std::optional<CountryId> player;
  for (const Country& c : world.countries) {
    const auto armies =
        std::count_if(world.armies.begin(), world.armies.end(), [&](const Army& a) { return a.owner == c.id; });
    if (armies >= 2) {
      player = c.id;
      break;
    }
  }
  ASSERT_TRUE(player.has_value());
  node->simulation().world.countries[player->index()].ai = false;
  std::vector<std::pair<std::uint32_t, ArmyId>> armies;
  for (const Army& a : world.armies) {
    if (a.owner == *player) armies.emplace_back(a.number, a.id);
  }
  std::sort(armies.begin(), armies.end());
  const double accumulator = node->hour_accumulator();

  const host::CallResult r = node.call("demo_orders", {Variant(player->value), Variant(2)});
  ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  const godot::Array events = r.value;
  ASSERT_GE(events.size(), 1);
  const godot::Dictionary first = events[0];
  EXPECT_EQ(text(first["kind"]), "\"war_declared\"");
  EXPECT_EQ(static_cast<std::int64_t>(first["attacker"]), player->value);
  const CountryId enemy(static_cast<std::uint16_t>(static_cast<std::int64_t>(first["defender"])));
  EXPECT_TRUE(world.at_war(*player, enemy));
  EXPECT_TRUE(world.army(armies[0].second)->order ==
              std::optional<ArmyOrder>(Advance{world.countries[enemy.index()].capital}));
  ASSERT_TRUE(world.army(armies[1].second)->order.has_value());
  EXPECT_TRUE(std::holds_alternative<Hold>(*world.army(armies[1].second)->order));
  EXPECT_EQ(text(node.call("date").value), "PackedInt32Array[1936, 1, 3, 0]");
  EXPECT_EQ(node->hour_accumulator(), accumulator);
}

TEST(ExtDemoTicks, DaysBecomeTicksAndSaturate) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t days, ticks;
  };
  const std::vector<Case> cases = {
      {-5, 0}, {0, 0}, {1, 24}, {kMax / 24, kMax / 24 * 24}, {kMax / 24 + 1, kMax}, {kMax, kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(ext::demo_ticks(c.days), c.ticks) << c.days;
}

TEST_F(ExtDemo, DemoWarSendsEveryReadyDivisionOnTheCapitalForTwelveDays) {
  const DivisionId ready = w.add_division(kBorvia, prov(6));
  const DivisionId training = w.add_division(kBorvia, prov(3), 0, 1000);
  play();
  const GameDate start = world().date;
  const godot::Array events = run("demo_war", {Variant(1)});
  EXPECT_EQ(world().date.hours, start.hours + 288);
  // Aldoria had no division: its capital falls and it capitulates to Borvia.
  EXPECT_EQ(text(events), "[" + kBorviaOnAldoria +
                              ", {\"kind\": \"capital_fallen\", \"country\": 0, \"by\": 1}, "
                              "{\"kind\": \"capitulated\", \"country\": 0, \"winner\": 1}]");
  // The ready division marched on province 0 across Aldoria's undefended land.
  ASSERT_NE(world().division(ready), nullptr);
  EXPECT_EQ(world().division(ready)->location, prov(0));
  EXPECT_EQ(world().division(training)->location, prov(3));
  EXPECT_FALSE(world().division(training)->movement.has_value());
}

TEST_F(ExtDemo, DemoWarWithTheCapitalOutOfReachKeepsTheMovementsThereWere) {
  const DivisionId marching = w.add_division(kBorvia, prov(2));
  w.division(marching).movement = Movement{{prov(3)}, 0};
  w.world.countries[0].capital = prov(10);  // at sea: no route
  play();
  const godot::Array events = run("demo_war", {Variant(1)});
  EXPECT_EQ(text(events[0]), kBorviaOnAldoria);
  // Its own move was refused without a word; the old one took it to 3.
  EXPECT_EQ(world().division(marching)->location, prov(3));
}

}  // namespace
}  // namespace vardeck
