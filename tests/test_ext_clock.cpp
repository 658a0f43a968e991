// VardeckGame's lifecycle and clock: the game a node starts with, load_content and new_game
// replacing it, and advance turning real seconds into game hours, all through the engine's
// calls as a script makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/convert.hpp"
#include "ext/events.hpp"
#include "sim/base_pack.hpp"
#include "sim/content.hpp"
#include "support/ext_host.hpp"

namespace vardeck {
namespace {

using godot::Variant;

std::string date_of(const test::Node& node) { return host::typed_text(node.call("date").value); }

godot::Dictionary advance(const test::Node& node, double delta, bool paused, std::int64_t speed, std::int64_t player) {
  const host::CallResult r = node.call("advance", {Variant(delta), Variant(paused), Variant(speed), Variant(player)});
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

std::int64_t hours_of(const test::Node& node) { return node->simulation().world.date.hours; }

// The base pack's files as a script hands them over.
godot::Dictionary base_pack_dictionary() {
  godot::Dictionary files;
  for (const auto& [name, text] : base_pack_files()) files[ext::to_godot(name)] = ext::to_godot(text);
  return files;
}

godot::Dictionary addon_pack_dictionary() {
  godot::Dictionary files;
  files["pack.toml"] = "id = 'addon'\nname = 'Add-on'\nversion = '1'\nrequires = ['base']\n";
  return files;
}

TEST(ExtClock, ANewNodeHoldsTheDefaultGame) {
  test::Node node;
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 0]");
  const Simulation& sim = node->simulation();
  EXPECT_EQ(sim.geo.params, MapGenParams::defaults());
  EXPECT_EQ(sim.geo.width, 1600u);
  EXPECT_EQ(sim.geo.height, 800u);
  EXPECT_EQ(sim.content, Content::base());
  EXPECT_EQ(node->hour_accumulator(), 0.0);
}

TEST(ExtClock, RealSecondsBecomeWholeGameHours) {
  test::Node node;
  advance(node, 0.25, false, 0, -1);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 0]");
  EXPECT_EQ(node->hour_accumulator(), 0.5);
  advance(node, 0.25, false, 0, -1);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 1]");
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  // 0.1 s at 24 hours a second owes 2.4 hours: two ticks, about 0.4 hours carried over.
  advance(node, 0.1, false, 2, -1);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 3]");
  EXPECT_NEAR(node->hour_accumulator(), 0.4, 1e-9);
  advance(node, 0.025, false, 2, -1);  // 0.4 + 0.6 = 1.0: one more hour
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 4]");
}

TEST(ExtClock, SpeedsAreClampedAndEachHasItsRate) {
  struct Case {
    std::int64_t speed;
    double delta;
    std::int64_t hours;
  };
  const std::vector<Case> cases = {{-5, 0.5, 1}, {0, 0.5, 1},   {1, 0.5, 3},   {2, 0.5, 12},
                                   {3, 0.5, 36}, {4, 0.5, 120}, {99, 0.5, 120}};
  test::Node node;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    const std::int64_t before = hours_of(node);
    advance(node, c.delta, false, c.speed, -1);
    EXPECT_EQ(hours_of(node) - before, c.hours);
  }
}

TEST(ExtClock, OneCallRunsAtMost480TicksAndDropsTheRest) {
  test::Node node;
  const std::int64_t start = hours_of(node);
  advance(node, 2.0, false, 4, -1);  // exactly 480 hours
  EXPECT_EQ(hours_of(node) - start, 480);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 21, 0]");
  advance(node, 2.5, false, 4, -1);  // 600 hours owed: 480 run, 120 dropped
  EXPECT_EQ(hours_of(node) - start, 960);
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  advance(node, 480.5 / 240.0, false, 4, -1);  // the half hour after the 480th is dropped too
  EXPECT_EQ(hours_of(node) - start, 1440);
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  advance(node, std::numeric_limits<double>::infinity(), false, 0, -1);
  EXPECT_EQ(hours_of(node) - start, 1920);
  EXPECT_EQ(node->hour_accumulator(), 0.0);
}

TEST(ExtClock, APauseResetsTheAccumulator) {
  test::Node node;
  advance(node, 0.25, false, 0, -1);
  EXPECT_EQ(node->hour_accumulator(), 0.5);
  advance(node, 10.0, true, 4, -1);  // paused: no tick whatever the delta
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  advance(node, 0.25, false, 0, -1);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 0]");
}

TEST(ExtClock, NegativeAndNotANumberDeltasHoldTheClock) {
  test::Node node;
  advance(node, -1.0, false, 0, -1);  // owes -2 hours
  EXPECT_EQ(node->hour_accumulator(), -2.0);
  advance(node, 1.0, false, 0, -1);
  EXPECT_EQ(hours_of(node), GameDate::from_ymd(1936, 1, 1).hours);
  advance(node, 0.5, false, 0, -1);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 1]");

  advance(node, std::nan(""), false, 0, -1);
  EXPECT_TRUE(std::isnan(node->hour_accumulator()));
  advance(node, 100.0, false, 4, -1);  // not a number is never at least one hour
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 1]");
  advance(node, 0.0, true, 0, -1);
  advance(node, 0.5, false, 0, -1);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 2]");
}

TEST(ExtClock, ThePausedCallAppliesQueuedCommandsAndReportsThem) {
  test::Node node;
  Simulation& sim = node->simulation();
  // A land province of country 0 handed to country 1, a war, and refusals.
  ProvinceId given{};
  for (const ProvinceGeo& p : sim.geo.provinces) {
    if (!p.sea && sim.world.province(p.id).owner == CountryId(0)) {
      given = p.id;
      break;
    }
  }
  const CountryId player(3);
  advance(node, 0.25, false, 0, -1);  // half an hour owed until the pause below
  sim.submit(SetOwner{given, CountryId(1)});
  sim.submit(DeclareWar{player, CountryId(4)});
  sim.submit(DeclareWar{player, player});
  sim.submit(SetOwner{ProvinceId(4000000000u), player});  // refused, but SetOwner has no issuer
  sim.submit(DeclareWar{CountryId(5), CountryId(5)});     // refused, another country's
  const godot::Dictionary result = advance(node, 0.0, true, 0, 65536 + 3);
  EXPECT_EQ(host::typed_text(result),
            "{\"borders_changed\": true, \"new_day\": false, \"new_month\": false, "
            "\"events\": [{\"kind\": \"war_declared\", \"attacker\": 3, \"defender\": 4}], \"completed\": [], "
            "\"rejected\": PackedStringArray[\"cannot declare war on yourself\"]}");
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  EXPECT_EQ(date_of(node), "PackedInt32Array[1936, 1, 1, 0]");
  EXPECT_EQ(sim.world.province(given).owner, CountryId(1));
  EXPECT_TRUE(sim.pending.empty());
}

TEST(ExtClock, RejectedIsAlwaysPresentAndOnlyForThePlayer) {
  struct Case {
    std::int64_t player;
    std::string rejected;
  };
  const std::vector<Case> cases = {
      {-1, "PackedStringArray[]"},
      {500, "PackedStringArray[]"},  // names no country of the game
      {2, "PackedStringArray[\"cannot declare war on yourself\"]"},
      {65538, "PackedStringArray[\"cannot declare war on yourself\"]"},
  };
  test::Node node;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    node->simulation().submit(DeclareWar{CountryId(2), CountryId(2)});
    const godot::Dictionary result = advance(node, 0.0, true, 0, c.player);
    EXPECT_EQ(host::typed_text(result["rejected"]), c.rejected);
    EXPECT_EQ(host::typed_text(result.keys()),
              "[\"borders_changed\", \"new_day\", \"new_month\", \"events\", \"completed\", \"rejected\"]");
  }
}

TEST(ExtLifecycle, LoadContentReplacesTheGameOnlyOnSuccess) {
  test::Node node;
  node->simulation().submit(CreateArmy{CountryId(0)});
  advance(node, 0.25, false, 0, -1);
  advance(node, 0.5, false, 1, -1);  // 3.5 hours owed: three ticks, half an hour left
  node->simulation().submit(CreateArmy{CountryId(1)});
  const WorldState world = node->simulation().world;
  const std::shared_ptr<const Content> content = node->simulation().content;

  // A pack that does not load: its error text, and nothing changes.
  godot::Dictionary broken = base_pack_dictionary();
  broken["pack.toml"] = 5;  // an int value becomes the text "5", which is not TOML
  const Variant result = node.call("load_content", {Variant(godot::Array{Variant(broken)}), Variant(7)}).value;
  const std::string text = ext::to_std(result);
  EXPECT_EQ(text.rfind("pack.toml: ", 0), 0u) << text;
  EXPECT_EQ(node->simulation().world, world);
  EXPECT_EQ(node->simulation().content, content);
  EXPECT_EQ(node->simulation().pending.size(), 1u);
  EXPECT_EQ(node->hour_accumulator(), 0.5);

  // Two packs and an int (skipped); a StringName key works like a String key.
  godot::Dictionary base = base_pack_dictionary();
  const Variant manifest = base["pack.toml"];
  base.erase("pack.toml");
  base[godot::StringName("pack.toml")] = manifest;
  const godot::Array packs{Variant(base), Variant(3), Variant(addon_pack_dictionary())};
  const host::CallResult loaded = node.call("load_content", {Variant(packs), Variant(-1)});
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(host::typed_text(loaded.value), "\"\"");
  const Simulation& sim = node->simulation();
  EXPECT_NE(sim.content, content);
  ASSERT_EQ(sim.content->packs.size(), 2u);
  EXPECT_EQ(sim.content->packs[1].id, "addon");
  EXPECT_EQ(sim.geo.params.seed, UINT64_MAX);
  EXPECT_TRUE(sim.pending.empty());
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  MapGenParams params = MapGenParams::defaults();
  params.seed = UINT64_MAX;
  EXPECT_EQ(sim.world, Simulation::with_content(params, sim.content).world);

  // new_game keeps the loaded content.
  const std::shared_ptr<const Content> loaded_content = sim.content;
  advance(node, 0.25, false, 0, -1);
  node.call("new_game", {Variant(1936)});
  EXPECT_EQ(node->simulation().content, loaded_content);
  EXPECT_EQ(node->simulation().geo.params, MapGenParams::defaults());
  EXPECT_EQ(node->hour_accumulator(), 0.0);
}

TEST(ExtLifecycle, LoadContentTakesExactlyThePacksGiven) {
  test::Node node;
  const host::CallResult r =
      node.call("load_content", {Variant(godot::Array{Variant(addon_pack_dictionary())}), Variant(1)});
  PackSource addon;
  addon["pack.toml"] = "id = 'addon'\nname = 'Add-on'\nversion = '1'\nrequires = ['base']\n";
  const Result<Content, ContentError> direct = Content::load({addon});
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(ext::to_std(r.value), direct.error().display());
  EXPECT_EQ(node->simulation().content, Content::base());
}

// The scripts' main loop: frames of real time at each speed, each result's events read. The
// world ends where the same hours run on Simulation directly end, with the same events.
TEST(ExtLifecycle, AMonthPlayedThroughTheNodeIsTheSimulationsMonth) {
  test::Node node;
  ASSERT_EQ(
      ext::to_std(
          node.call("load_content", {Variant(godot::Array{Variant(base_pack_dictionary())}), Variant(1936)}).value),
      "");
  node.call("new_game", {Variant(1936)});

  std::vector<std::string> node_events;
  bool saw_new_month = false;
  auto play = [&](std::int64_t speed, double frame, int frames) {
    for (int i = 0; i < frames; ++i) {
      const godot::Dictionary result = advance(node, frame, false, speed, 0);
      const godot::Array events = result["events"];
      for (int64_t e = 0; e < events.size(); ++e) node_events.push_back(host::typed_text(events[e]));
      saw_new_month = saw_new_month || static_cast<bool>(result["new_month"]);
      EXPECT_EQ(host::typed_text(result["rejected"]), "PackedStringArray[]");
    }
  };
  play(0, 1.0 / 60.0, 180);  // about 6 hours
  play(1, 1.0 / 30.0, 120);  // about 24 hours
  play(2, 0.25, 20);         // 120 hours
  play(3, 0.5, 4);           // 144 hours
  play(4, 0.1, 25);          // 600 hours
  const std::int64_t hours = hours_of(node) - GameDate::from_ymd(1936, 1, 1).hours;
  EXPECT_GE(hours, 31 * 24);
  EXPECT_TRUE(saw_new_month);

  Simulation direct = Simulation::create(MapGenParams::defaults());
  std::vector<std::string> direct_events;
  for (std::int64_t h = 0; h < hours; ++h) {
    for (const Event& e : direct.tick().events) direct_events.push_back(host::typed_text(ext::event_dict(e)));
  }
  EXPECT_TRUE(direct.world == node->simulation().world);
  EXPECT_EQ(node_events, direct_events);
}

}  // namespace
}  // namespace vardeck
