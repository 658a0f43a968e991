// The content catalogue: its keys in order, the tables by position as the other methods take
// them, the era colours in name order with the engine's HTML colour reading, and the news.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/convert.hpp"
#include "sim/content.hpp"
#include "support/ext_host.hpp"

namespace vardeck {
namespace {

using godot::Variant;

// Calls content_info on a node, renders the Variants it returns as typed text and compares that
// text, so key order, value kind and quoting count as much as the values. One test reads the
// content a new node starts with. The other copies the base content, edits the copy and puts it
// into the node's simulation before making the call, which shows how absent, empty, unsorted and
// malformed values come out. Expected colours take the same path through the text helper, so both
// sides of a comparison are formatted alike.
std::string text(const Variant& v) { return host::typed_text(v); }

// A failed call is recorded without stopping the test, and whatever value came back is still
// returned. The check for an empty error list keeps errors[0] from being read when there is none.
godot::Dictionary catalogue(const test::Node& node) {
  const host::CallResult r = node.call("content_info");
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

// The expected colour is parsed by the engine too, so no rounded float components have to be
// written out here.
std::string html(const char* code) { return text(Variant(godot::Color::html(ext::to_godot(code)))); }

TEST(ExtCatalogue, TheBasePacksCatalogue) {
  test::Node node;
  const godot::Dictionary info = catalogue(node);
  // A Dictionary keeps its insertion order, so this text pins the order in which the keys are
  // added as well as their names.
  EXPECT_EQ(text(info.keys()),
            "[\"news\", \"illustrations\", \"newspapers\", \"packs\", \"resources\", \"equipment\", \"battalions\", "
            "\"constructions\", \"eras\", \"max_battalions\", \"training_days\"]");
  EXPECT_EQ(text(info["packs"]), "[{\"id\": \"base\", \"name\": \"Vardeck\", \"version\": \"0.1.0\"}]");
  EXPECT_EQ(text(info["resources"]),
            "[{\"id\": \"steel\", \"name\": \"Steel\"}, {\"id\": \"oil\", \"name\": \"Oil\"}, "
            "{\"id\": \"coal\", \"name\": \"Coal\"}, {\"id\": \"rubber\", \"name\": \"Rubber\"}]");
  EXPECT_EQ(text(info["equipment"]), "[{\"id\": \"rifles\", \"name\": \"Rifles\", \"unit\": \"rifles\"}, "
                                     "{\"id\": \"artillery\", \"name\": \"Artillery\", \"unit\": \"guns\"}, "
                                     "{\"id\": \"trucks\", \"name\": \"Trucks\", \"unit\": \"trucks\"}, "
                                     "{\"id\": \"tanks\", \"name\": \"Tanks\", \"unit\": \"tanks\"}]");
  // The order matters to callers: counts of {6, 1} given to add_template mean six infantry and one
  // artillery.
  EXPECT_EQ(text(info["battalions"]), "[{\"id\": \"infantry\", \"name\": \"Infantry\", \"symbol\": \"infantry\"}, "
                                      "{\"id\": \"artillery\", \"name\": \"Artillery\", \"symbol\": \"artillery\"}, "
                                      "{\"id\": \"motorized\", \"name\": \"Motorized\", \"symbol\": \"motorized\"}, "
                                      "{\"id\": \"armor\", \"name\": \"Armor\", \"symbol\": \"armor\"}]");
  EXPECT_EQ(text(info["constructions"]), "[{\"id\": \"civilian_factory\", \"name\": \"Civilian factory\"}, "
                                         "{\"id\": \"military_factory\", \"name\": \"Military factory\"}, "
                                         "{\"id\": \"infrastructure\", \"name\": \"Infrastructure\"}]");
  EXPECT_EQ(text(info["max_battalions"]), "20");
  EXPECT_EQ(text(info["training_days"]), "30");
  EXPECT_EQ(text(info["illustrations"]), "[]");
  EXPECT_EQ(text(static_cast<godot::Dictionary>(info["newspapers"])["world"]), "\"World Press Review\"");

  // The first era, its colours in ascending name order, read as HTML colours.
  const godot::Array eras = info["eras"];
  // An assertion, because the next line reads element 0 and must not run on an empty array.
  ASSERT_EQ(eras.size(), 4);
  const godot::Dictionary dossier = eras[0];
  EXPECT_EQ(text(dossier.keys()),
            "[\"id\", \"name\", \"start\", \"decor\", \"heading_font\", \"body_font\", \"body_size\", \"colors\"]");
  EXPECT_EQ(text(dossier["start"]), "1900");
  EXPECT_EQ(text(dossier["body_size"]), "15");
  const godot::Dictionary colors = dossier["colors"];
  EXPECT_EQ(text(colors.keys()),
            "[\"accent\", \"border\", \"button\", \"button_hover\", \"danger\", \"field\", \"panel\", \"pressed\", "
            "\"pressed_text\", \"text\", \"weak\"]");
  EXPECT_EQ(text(colors["accent"]), html("#80241a"));
  EXPECT_EQ(text(colors["weak"]), html("#665742"));

  // A news entry, every key with its kind.
  const godot::Array news = info["news"];
  EXPECT_EQ(news.size(), 10);
  const godot::Dictionary war = news[0];
  EXPECT_EQ(text(war.keys()),
            "[\"id\", \"event\", \"importance\", \"importance_player\", \"player_only\", \"min\", \"image\", "
            "\"fallback\", \"headlines\", \"sublines\"]");
  EXPECT_EQ(text(war["importance"]), "2");
  EXPECT_EQ(text(war["importance_player"]), "3");
  EXPECT_EQ(text(war["player_only"]), "false");
  EXPECT_EQ(text(war["min"]), "{}");
  EXPECT_EQ(text(war["image"]), "\"illustration:war\"");
  // rfind with position 0 can match only at the start, so this pins the array's kind and its first
  // headline and leaves the later headlines free to change.
  EXPECT_EQ(text(war["headlines"]).rfind("PackedStringArray[\"{attacker} declares war on {defender}\", ", 0), 0u);
}

TEST(ExtCatalogue, OddContentIsShownAsItIs) {
  test::Node node;
  // Copied by value because the base content is a shared object that new nodes hold as well; the
  // edits below must stay in this test.
  Content content = *Content::base();
  // Not a multiple of 24 on purpose: 47 hours hold one whole day, and the 23 left over are
  // dropped, where rounding up would give 2.
  content.rules.training_hours = 47;
  content.eras.resize(1);
  // b is listed before a, so sorted output cannot come from the listing order. The texts are a
  // colour word, an empty one, a three-digit form and six digits without the hash.
  content.eras[0].colors = {{"b", "red"}, {"a", ""}, {"c", "#fff"}, {"d", "80241a"}};
  content.news.resize(1);
  // With no value set, the entry still carries the key, as -1.
  content.news[0].importance_player.reset();
  content.news[0].min = {{"zeta", -5}, {"alpha", 2}};
  content.newspapers = Newspapers{};
  content.illustrations = {IllustrationDef{"i1", "war.png", {"war", "army"}, {}, "someone", "cc0"}};
  // The edited copy is moved into a new const object, so content must not be read after this line.
  node->simulation().content = std::make_shared<const Content>(std::move(content));

  const godot::Dictionary info = catalogue(node);
  EXPECT_EQ(text(info["training_days"]), "1");
  // A colour text the engine does not take as HTML shows magenta.
  const std::string magenta = text(Variant(godot::Color(1.0f, 0.0f, 1.0f, 1.0f)));
  // Only the word and the empty text fall back to magenta; the short form and the one without a
  // hash are read normally.
  EXPECT_EQ(
      text(static_cast<godot::Dictionary>(static_cast<godot::Array>(info["eras"])[0])["colors"]),
      "{\"a\": " + magenta + ", \"b\": " + magenta + ", \"c\": " + html("#fff") + ", \"d\": " + html("80241a") + "}");
  const godot::Dictionary news = static_cast<godot::Array>(info["news"])[0];
  EXPECT_EQ(text(news["importance_player"]), "-1");
  EXPECT_EQ(text(news["min"]), "{\"alpha\": 2, \"zeta\": -5}");
  // Default newspapers still yield both keys, with an empty array and an empty string.
  EXPECT_EQ(text(info["newspapers"]), "{\"names\": PackedStringArray[], \"world\": \"\"}");
  // The last two texts given to the illustration, "someone" and "cc0", are not part of its entry.
  EXPECT_EQ(text(info["illustrations"]),
            "[{\"id\": \"i1\", \"file\": \"war.png\", \"tags\": PackedStringArray[\"war\", \"army\"], "
            "\"eras\": PackedStringArray[]}]");
}

}  // namespace
}  // namespace vardeck
