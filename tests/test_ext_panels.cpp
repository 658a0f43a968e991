// The economy panel and the military panels: keys in order with their kinds, the factory
// allocation and estimates of the construction queue as the daily step hands factories out,
// recruitment costs and affordability, one division, armies with their centre and order, the
// commanders, template previews, and the divisions outside any army.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "sim/military.hpp"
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

// Tests compare this typed rendering rather than raw values, so an expected string fixes the key
// order and the kind of each value too: 0.0 is a float where 0 is an integer, and a packed array
// shows its type name.
std::string text(const Variant& v) { return host::typed_text(v); }

// Uses EXPECT rather than ASSERT, so a failed call marks the test as failed and still returns the
// value; the caller goes on, and later comparisons may fail as a result. Just the first error is
// printed.
Variant call_ok(const test::Node& node, const std::string& method, const std::vector<Variant>& args = {}) {
  const host::CallResult r = node.call(method, args);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

// The usual pattern is to change w, call play(), then ask the node. Tests that write to
// node->simulation() instead change the running game directly and need no further play().
class ExtPanels : public test::SmallWorldNode {
 protected:
  // The content of the world with some of its rules changed.
  void set_rules(std::uint64_t construction_output, std::uint64_t consumer_goods_permille) {
    // w.content points to const Content, so the rules are changed in a copy and the pointer is
    // replaced. The tests call play() afterwards, before they read the panel again.
    Content changed = *w.content;
    changed.rules.construction_output = construction_output;
    changed.rules.consumer_goods_permille = consumer_goods_permille;
    w.content = std::make_shared<const Content>(std::move(changed));
  }
  godot::Dictionary economy(std::int64_t country = 0) { return call_ok(node, "economy_info", {Variant(country)}); }
};

TEST_F(ExtPanels, TheEconomyPanelHandsOutFactoriesLikeTheDailyStep) {
  // Aldoria: 40 civilian factories, 300 permille consumer goods (12), 28 to build with;
  // 15 at most per project.
  w.world.states[0].civilian_factories = 40;
  std::vector<ConstructionProject>& queue = w.world.countries[0].economy.construction;
  // At 5000 output per factory a day, 15 factories add 75000 a day, and 10800000 / 75000 = 144
  // days.
  queue.push_back({ConstructionId(0), StateId(0), 0});            // 15 factories: 144 days
  // Gets what the first project leaves, 28 - 15 = 13 factories. They add 65000 a day, and the
  // project lacks 1, so the estimate rounds up to a whole day.
  queue.push_back({ConstructionId(1), StateId(0), 7200000 - 1});  // 13 factories: 1 day
  // The factories run out in queue order, so this project waits with an estimate of -1. Its
  // progress still shows as 0.5, half of a cost of 3000000.
  queue.push_back({ConstructionId(2), StateId(0), 1500000});      // none left
  play();
  const godot::Dictionary d = economy();
  EXPECT_EQ(text(d.keys()), "[\"civilian\", \"military\", \"consumer_goods\", \"building\", \"assigned\", \"income\", "
                            "\"demand\", \"stockpile\", \"lines\", \"construction\"]");
  EXPECT_EQ(text(d["civilian"]), "40");
  EXPECT_EQ(text(d["military"]), "2");
  EXPECT_EQ(text(d["consumer_goods"]), "12");
  EXPECT_EQ(text(d["building"]), "28");
  const std::string state = w.geo.states[0].name;
  // Progress is a fraction of the cost. The middle value goes through text() as well, so that its
  // digits are printed the same way on both sides of the comparison.
  EXPECT_EQ(text(d["construction"]), "[{\"kind\": 0, \"state_name\": \"" + state +
                                         "\", \"progress\": 0.0, \"eta_days\": 144}, "
                                         "{\"kind\": 1, \"state_name\": \"" +
                                         state + "\", \"progress\": " + text(Variant((7200000.0 - 1) / 7200000.0)) +
                                         ", \"eta_days\": 1}, "
                                         "{\"kind\": 2, \"state_name\": \"" +
                                         state + "\", \"progress\": 0.5, \"eta_days\": -1}]");

  // What the panel estimates is what the daily step does: the second project completes on
  // the next day.
  const godot::Dictionary next = call_ok(node, "advance", {Variant(1.0), Variant(false), Variant(2), Variant(-1)});
  EXPECT_EQ(text(next["completed"]), "[{\"country\": 0, \"state\": 0, \"kind\": 1}]");
}

TEST_F(ExtPanels, TheEconomyPanelNeverDividesByZeroOrWrapsTheFreeFactories) {
  w.world.states[0].civilian_factories = 40;
  std::vector<ConstructionProject>& queue = w.world.countries[0].economy.construction;
  queue.push_back({ConstructionId(0), StateId(0), 0});
  // Five past the cost: what remains has to count as zero, since an unsigned subtraction would
  // wrap to a huge number of days.
  queue.push_back({ConstructionId(0), StateId(0), 10800000 + 5});  // at its cost already
  queue.push_back({ConstructionId(0), StateId(1), 0});             // a state Aldoria does not hold
  // Each call asks the node again, so the same lambda can be reused after every play(). It joins
  // the estimates in queue order with the building count.
  const auto estimates = [&] {
    std::string out;
    const godot::Array projects = economy()["construction"];
    for (std::int64_t i = 0; i < projects.size(); ++i) {
      out += text(static_cast<godot::Dictionary>(projects[i])["eta_days"]) + " ";
    }
    return out + "building " + text(economy()["building"]);
  };
  play();
  EXPECT_EQ(estimates(), "144 0 -1 building 28");
  // Progress is not cut off at 1: a project past its cost shows a fraction slightly above it.
  EXPECT_EQ(text(static_cast<godot::Dictionary>(static_cast<godot::Array>(economy()["construction"])[1])["progress"]),
            text(Variant((10800000.0 + 5) / 10800000.0)));

  // No construction output: no project ever moves, so none gets an estimate (the one at its
  // cost still completes on the next day).
  set_rules(0, 300);
  play();
  // The share of consumer goods is still 300 permille, so 28 factories count as building although
  // they produce nothing. The finished project keeps its 0 because it needs no more output.
  EXPECT_EQ(estimates(), "-1 0 -1 building 28");

  // Consumer goods above the civilian factories leave none to build with, not a wrapped
  // count.
  set_rules(5000, 1500);
  play();
  // 40 x 1500 / 1000 = 60, shown as it is and not limited to the 40 factories that exist.
  EXPECT_EQ(text(economy()["consumer_goods"]), "60");
  // With no factory to hand out, even the project past its cost shows -1, unlike the case above
  // where output was zero but factories were free.
  EXPECT_EQ(estimates(), "-1 -1 -1 building 0");
}

TEST_F(ExtPanels, IncomeAndDemandAreWorkedOutFromTheWorldAsItStands) {
  w.give_state(StateId(1), kAldoria);
  // At infrastructure 0 a deposit yields half. Two deposits of 1 give 0 + 0, whereas rounding
  // their sum would give 1; the two deposits of 10 give 5 + 5. That is why income is expected to
  // read 0 and 10.
  for (std::size_t s : {0, 1}) {
    w.world.states[s].infrastructure = 0;
    w.world.states[s].deposits = {1, 10, 0, 0};  // each state rounds down on its own
  }
  Economy& e = w.world.countries[0].economy;
  e.lines[1].factories = 3;
  e.lines[1].efficiency = 450;
  e.lines[1].supply = 800;
  e.lines[1].last_output = 2;
  e.equipment[1] = 77;
  e.stockpile = {5, 6, 7, 8};
  play();
  const godot::Dictionary d = economy();
  EXPECT_EQ(text(d["civilian"]), "8");
  EXPECT_EQ(text(d["military"]), "4");
  // Consumer goods round up: 300 permille of 8 is 2.4, which takes 3 factories.
  EXPECT_EQ(text(d["consumer_goods"]), "3");
  // Counts the factories placed on production lines, here 3 of the 4 military ones.
  EXPECT_EQ(text(d["assigned"]), "3");
  EXPECT_EQ(text(d["income"]), "PackedInt64Array[0, 10, 0, 0]");
  // Artillery takes 2 steel and 1 coal per factory.
  EXPECT_EQ(text(d["demand"]), "PackedInt64Array[6, 0, 3, 0]");
  EXPECT_EQ(text(d["stockpile"]), "PackedInt64Array[5, 6, 7, 8]");
  const godot::Array lines = d["lines"];
  // An ASSERT, so that the test stops here instead of indexing a list that is too short.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(text(lines[1]),
            "{\"factories\": 3, \"efficiency\": 450, \"supply\": 800, \"last_output\": 2, \"stock\": 77}");
  // 8 - 3 = 5 civilian factories are free, but with an empty queue none of them is building.
  EXPECT_EQ(text(d["building"]), "0");
  EXPECT_EQ(text(d["construction"]), "[]");

  // Losing a state counts at once.
  w.set_controller(prov(3), kBorvia);
  play();
  // Aldoria is left with one state, whose deposit of 10 yields 5.
  EXPECT_EQ(text(economy()["income"]), "PackedInt64Array[0, 5, 0, 0]");

  // Country ids run from 0 to 2, so 3 is the first one past the end.
  const host::CallResult none = node.call("economy_info", {Variant(3)});
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_EQ(none.errors[0], "VardeckGame.economy_info: country 3 does not exist: the game has 3 countries");
}

TEST_F(ExtPanels, ArmyInfoShowsTemplatesWithTheirCostsAndTheDivisionsInTraining) {
  Country& cendra = w.world.countries[2];
  cendra.military.templates.clear();
  cendra.military.manpower = 0;
  play();
  EXPECT_EQ(text(call_ok(node, "army_info", {Variant(2)})),
            "{\"manpower\": 0, \"ready\": 0, \"templates\": [], \"training\": []}");

  // Aldoria: a template it can just afford, and divisions in training.
  Country& aldoria = w.world.countries[0];
  // One battalion each of the first two kinds: 1000 + 500 manpower, and 100 + 20 of the first
  // equipment plus 12 of the second.
  const Template one = Template::create(*w.content, "Pair", TemplateRole::custom, {1, 1, 0, 0});
  aldoria.military.templates = {one};
  // Manpower and stock are set to exactly the template's needs, so the affordability check has to
  // accept equality.
  aldoria.military.manpower = one.stats.manpower;
  aldoria.economy.equipment = one.stats.equipment;
  // The last argument is the training left in hours. The panel rounds it up to days: 1 and 24
  // hours show as 1, 25 as 2. The division with 0 hours counts as ready, and Borvia's does not use
  // up an Aldorian number.
  w.add_division(kAldoria, prov(0), 0, 1);
  w.add_division(kAldoria, prov(0), 0, 0);
  w.add_division(kBorvia, prov(3), 0, 0);
  w.add_division(kAldoria, prov(1), 0, 24);
  w.add_division(kAldoria, prov(1), 0, 25);
  play();
  // 65536 has zero in its low 16 bits, the width of a country id, so this asks for country 0.
  EXPECT_EQ(
      text(call_ok(node, "army_info", {Variant(65536)})),
      "{\"manpower\": 1500, \"ready\": 1, \"templates\": [{\"name\": \"Pair\", \"battalions\": "
      "PackedInt32Array[1, 1, 0, 0], \"manpower\": 1500, \"equipment\": PackedInt64Array[120, 12, 0, 0], "
      "\"speed_kmh\": 4, \"manpower_ok\": true, \"affordable\": true}], \"training\": ["
      "{\"number\": 1, \"template\": \"Pair\", \"days\": 1}, {\"number\": 3, \"template\": \"Pair\", \"days\": 1}, "
      "{\"number\": 4, \"template\": \"Pair\", \"days\": 2}]}");

  // One gun short: not affordable, though the manpower is there; the check is recruiting's.
  struct Case {
    std::uint64_t manpower;
    std::vector<std::uint64_t> stock;
    std::string flags;
  };
  // The second case shows that affordable covers manpower too: one man short makes both flags
  // false although the stock is sufficient.
  const std::vector<Case> cases = {
      {1500, {120, 11, 0, 0}, "true false"},
      {1499, {120, 12, 0, 0}, "false false"},
      {1500, {120}, "true false"},  // a need past the end of the stock is not covered
      {1500, {120, 12, 0, 0, 9}, "true true"},
  };
  for (const Case& c : cases) {
    // Written to the running simulation, so each case starts from its own manpower and stock,
    // whatever an earlier case recruited.
    Country& a = node->simulation().world.countries[0];
    a.military.manpower = c.manpower;
    a.economy.equipment = c.stock;
    const godot::Dictionary t = static_cast<godot::Array>(
        static_cast<godot::Dictionary>(call_ok(node, "army_info", {Variant(0)}))["templates"])[0];
    EXPECT_EQ(text(t["manpower_ok"]) + " " + text(t["affordable"]), c.flags) << c.manpower;
    // The panel agrees with what recruiting does.
    call_ok(node, "recruit", {Variant(0), Variant(0), Variant(0)});
    // The recruit call succeeds even for an order that cannot be paid for. The refusal appears in
    // the rejected list of the next advance.
    const godot::Dictionary r = call_ok(node, "advance", {Variant(0.0), Variant(true), Variant(0), Variant(0)});
    EXPECT_EQ(text(r["rejected"]) == "PackedStringArray[]", c.flags == "true true") << text(r["rejected"]);
  }
  EXPECT_EQ(node.call("army_info", {Variant(-1)}).errors.size(), 1u);
}

TEST_F(ExtPanels, ASpeedAtTheTopOf64BitsIsShownInWholeKilometres) {
  // A pixel is about 5 km: speed x 5 / 1000, worked out whole.
  using Wide = unsigned __int128;
  Template fast = Template::create(*w.content, "Fast", TemplateRole::custom, {1, 0, 0, 0});
  w.world.countries[0].military.templates = {fast};
  play();
  // 800 gives 4. At the 64-bit maximum, speed x 5 no longer fits in 64 bits, so the expected value
  // is worked out in 128.
  for (const std::uint64_t speed : {std::uint64_t{800}, std::numeric_limits<std::uint64_t>::max()}) {
    node->simulation().world.countries[0].military.templates[0].stats.speed = speed;
    const godot::Dictionary t = static_cast<godot::Array>(
        static_cast<godot::Dictionary>(call_ok(node, "army_info", {Variant(0)}))["templates"])[0];
    EXPECT_EQ(text(t["speed_kmh"]), std::to_string(static_cast<std::uint64_t>(Wide{speed} * 5 / 1000))) << speed;
  }
}

TEST_F(ExtPanels, DivisionInfoTellsWhereADivisionIsGoingAndWhetherItFights) {
  const DivisionId standing = w.add_division(kAldoria, prov(0));
  const DivisionId moving = w.add_division(kAldoria, prov(0));
  // A path of two steps with some progress on the first. The panel names the end of the path,
  // province 5, as the target, while the location stays province 0.
  w.division(moving).movement = Movement{{prov(1), prov(5)}, 100};
  w.division(moving).strength = 640;
  w.division(moving).organization = 320;
  w.division(moving).supply = 900;
  w.add_army(kAldoria);
  const ArmyId second = w.add_army(kAldoria);
  w.assign(second, {moving});
  w.division(standing).army = ArmyId(999);  // names no army
  // The moving division is in the battle's second list, and that is enough for it to show as
  // fighting.
  w.world.battles.push_back(Battle{prov(1), {DivisionId(50)}, {moving}});
  play();
  const std::string p0 = w.geo.provinces[0].name;
  EXPECT_EQ(text(call_ok(node, "division_info", {Variant(standing.value)})),
            "{\"number\": 1, \"template\": \"Infantry Division\", \"battalions\": PackedInt32Array[6, 1, 0, 0], "
            "\"strength\": 1000, \"organization\": 1000, \"supply\": 1000, \"army\": -1, \"location\": \"" +
                p0 + "\", \"fighting\": false, \"target\": \"\", \"eta_hours\": -1}");
  const Division& d = *node->simulation().world.division(moving);
  const std::optional<std::uint64_t> eta = military::eta_hours(w.geo, *w.content, node->simulation().world, d);
  ASSERT_TRUE(eta.has_value());
  // Adding 2^32 leaves the low 32 bits of the id unchanged, so the same division is found.
  EXPECT_EQ(text(call_ok(node, "division_info", {Variant(moving.value + (std::int64_t{1} << 32))})),
            "{\"number\": 2, \"template\": \"Infantry Division\", \"battalions\": PackedInt32Array[6, 1, 0, 0], "
            "\"strength\": 640, \"organization\": 320, \"supply\": 900, \"army\": 2, \"location\": \"" +
                p0 + "\", \"fighting\": true, \"target\": \"" + w.geo.provinces[5].name +
                "\", \"eta_hours\": " + std::to_string(*eta) + "}");
  EXPECT_GT(*eta, 0u);
  // No such division: an empty answer, not a failure.
  EXPECT_EQ(text(call_ok(node, "division_info", {Variant(-1)})), "{}");
  EXPECT_EQ(text(call_ok(node, "division_exists", {Variant(moving.value)})), "true");
  EXPECT_EQ(text(call_ok(node, "division_exists", {Variant(77)})), "false");
}

TEST_F(ExtPanels, ArmiesComeByNumberWithTheirDivisionsCentreAndOrder) {
  const ArmyId first = w.add_army(kAldoria);   // number 1
  const ArmyId second = w.add_army(kAldoria);  // number 2
  const ArmyId empty = w.add_army(kAldoria);   // number 3
  w.add_army(kBorvia);
  // The numbers are swapped against the storage order, so a list in storage order would fail the
  // comparison below.
  w.world.armies[0].number = 2;
  w.world.armies[1].number = 1;
  const CommanderId leader = w.add_commander(kAldoria, second, {2, 3, 4, 5}, 70);
  w.add_commander(kBorvia);
  const CommanderId spare = w.add_commander(kAldoria);
  const DivisionId a = w.add_division(kAldoria, prov(0));
  const DivisionId b = w.add_division(kAldoria, prov(0));
  const DivisionId c = w.add_division(kAldoria, prov(5), 0, 30);
  w.add_division(kBorvia, prov(3));
  // Halfway along its first step, and past the whole step: the next province's centre.
  const std::uint64_t cost = military::step_cost(w.geo, *w.content, w.world, prov(0), prov(1));
  // An even cost makes cost / 2 exactly half the step, which puts a at x = 3.5, midway between 1.5
  // and 5.5.
  ASSERT_EQ(cost % 2, 0u);
  w.division(a).movement = Movement{{prov(1), prov(2)}, cost / 2};
  w.division(b).movement = Movement{{prov(4)}, cost * 5};
  // The army shows averages rounded down: (501 + 300) / 2 = 400.5 becomes 400, and strength is
  // (900 + 1000) / 2 = 950.
  w.division(a).organization = 501;
  w.division(b).organization = 300;
  w.division(a).strength = 900;
  w.assign(first, {a, b});
  // The three orders fill different keys: hold lists its provinces and leaves the target at -1,
  // while reserve and advance give a target and an empty list.
  w.world.armies[0].order = ArmyOrder(Reserve{prov(4)});
  w.world.armies[1].order = ArmyOrder(Hold{{prov(1), prov(5)}});
  w.world.armies[2].order = ArmyOrder(Advance{prov(2)});
  play();
  // a stands at (3.5, 1.5), b at province 4's centre (1.5, 5.5).
  EXPECT_EQ(text(call_ok(node, "armies_info", {Variant(0)})),
            "[{\"id\": " + std::to_string(second.value) +
                ", \"number\": 1, \"commander\": " + std::to_string(leader.value) +
                ", \"ids\": PackedInt64Array[], \"organization\": 0, \"strength\": 0, \"supply\": 0, "
                "\"center\": Vector2(0.0, 0.0), \"order\": \"hold\", \"order_provinces\": PackedInt64Array[1, 5], "
                "\"order_target\": -1}, "
                "{\"id\": " +
                std::to_string(first.value) +
                ", \"number\": 2, \"commander\": -1, \"ids\": "
                "PackedInt64Array[" +
                std::to_string(a.value) + ", " + std::to_string(b.value) +
                "], "
                "\"organization\": 400, \"strength\": 950, \"supply\": 1000, \"center\": Vector2(2.5, 3.5), "
                "\"order\": \"reserve\", \"order_provinces\": PackedInt64Array[], \"order_target\": 4}, "
                "{\"id\": " +
                std::to_string(empty.value) +
                ", \"number\": 3, \"commander\": -1, "
                "\"ids\": PackedInt64Array[], \"organization\": 0, \"strength\": 0, \"supply\": 0, "
                "\"center\": Vector2(0.0, 0.0), \"order\": \"advance\", \"order_provinces\": PackedInt64Array[], "
                "\"order_target\": 2}]");
  // No armies, no country: empty lists.
  EXPECT_EQ(text(call_ok(node, "armies_info", {Variant(2)})), "[]");
  // A missing country gives an empty list here, while army_info reports an error for the same id.
  EXPECT_EQ(text(call_ok(node, "armies_info", {Variant(-1)})), "[]");

  EXPECT_EQ(text(call_ok(node, "commanders_info", {Variant(0)})),
            "[{\"id\": " + std::to_string(leader.value) + ", \"name\": \"" +
                node->simulation().world.commander(leader)->name +
                "\", \"aggression\": 70, \"skills\": PackedInt32Array[2, 3, 4, 5], \"experience\": 0, \"army\": " +
                std::to_string(second.value) + "}, {\"id\": " + std::to_string(spare.value) + ", \"name\": \"" +
                node->simulation().world.commander(spare)->name +
                "\", \"aggression\": 50, \"skills\": PackedInt32Array[1, 1, 1, 1], \"experience\": 0, \"army\": -1}]");
  EXPECT_EQ(text(call_ok(node, "commanders_info", {Variant(500)})), "[]");

  // Divisions outside any army, those in training included.
  EXPECT_EQ(text(call_ok(node, "unassigned_divisions", {Variant(0)})),
            "PackedInt64Array[" + std::to_string(c.value) + "]");
  EXPECT_EQ(text(call_ok(node, "unassigned_divisions", {Variant(500)})), "PackedInt64Array[]");
}

TEST(ExtTemplatePreview, CostsAndSpeedOfADesign) {
  test::Node node;
  const auto preview = [&](std::initializer_list<std::int32_t> counts) {
    godot::PackedInt32Array a;
    for (std::int32_t c : counts) a.push_back(c);
    return text(call_ok(node, "template_preview", {Variant(a)}));
  };
  // An empty design still lists all four equipment kinds, and its speed is 0 since no battalion
  // sets one.
  EXPECT_EQ(preview({}), "{\"manpower\": 0, \"equipment\": PackedInt64Array[0, 0, 0, 0], \"speed_kmh\": 0}");
  EXPECT_EQ(preview({0, 0, 0, 0}), "{\"manpower\": 0, \"equipment\": PackedInt64Array[0, 0, 0, 0], \"speed_kmh\": 0}");
  // Kinds left out count as zero: 6 x 1000 + 500 manpower, and 6 x 100 + 20 of the first
  // equipment.
  EXPECT_EQ(preview({6, 1}), "{\"manpower\": 6500, \"equipment\": PackedInt64Array[620, 12, 0, 0], \"speed_kmh\": 4}");
  EXPECT_EQ(preview({0, 0, 2, 3}),
            "{\"manpower\": 3900, \"equipment\": PackedInt64Array[260, 0, 100, 150], \"speed_kmh\": 8}");
  // Clamped to 0..255; no limit on the total here.
  EXPECT_EQ(preview({300, -4}),
            "{\"manpower\": 255000, \"equipment\": PackedInt64Array[25500, 0, 0, 0], \"speed_kmh\": 4}");
  // A count past the four battalion kinds is ignored, so this equals an empty design.
  EXPECT_EQ(preview({0, 0, 0, 0, 9}),
            "{\"manpower\": 0, \"equipment\": PackedInt64Array[0, 0, 0, 0], \"speed_kmh\": 0}");
}

}  // namespace
}  // namespace vardeck
