// The built-in base pack: that it loads once and shared, with the values of its files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/base.hpp"
#include "sim/content/load.hpp"
#include "sim/content/resolve.hpp"

namespace vardeck {
namespace {

// The static pointer is filled on the first call and holds its reference until the program ends,
// so the returned reference stays valid in all tests below. It also adds one to the use count of
// the shared content once a test has called it.
const Content& base() {
  static const std::shared_ptr<const Content> content = Content::base();
  return *content;
}

TEST(BaseSource, HoldsTheElevenPackFiles) {
  const PackSource pack = content::base_source();
  // Equal sizes together with the lookups below mean that the pack holds no file outside
  // kPackFiles. Comparing the names alone would let an extra file through.
  ASSERT_EQ(pack.size(), content::kPackFiles.size());
  for (const std::string_view name : content::kPackFiles) {
    const auto file = pack.find(std::string(name));
    // This has to be an ASSERT: the next line dereferences the iterator, which is undefined for
    // end().
    ASSERT_NE(file, pack.end()) << name;
    EXPECT_FALSE(file->second.empty()) << name;
  }
  // Every file but the resources explains itself in comments; the illustrations file is
  // nothing but comments.
  for (const auto& [name, text] : pack) {
    // One comparison covers both directions: a '#' must occur in each file except resources.toml
    // and must not occur there. The search is over the raw text, so a '#' inside a string value
    // counts too.
    EXPECT_EQ(text.find('#') != std::string::npos, name != "resources.toml") << name;
  }
  // Comments leave no keys behind, so a file made of nothing else is valid TOML and parses to an
  // empty table, not to an error.
  EXPECT_TRUE(content::parse("illustrations.toml", pack.at("illustrations.toml")).value().empty());
}

TEST(BaseContent, IsLoadedOnceAndShared) {
  const auto a = Content::base();
  const auto b = Content::base();
  EXPECT_EQ(a.get(), b.get());
  // Three owners are certain: a, b and the reference that keeps the content shared between calls.
  // The bound is not exact because the helper base() holds a fourth once an earlier test in the
  // same process has used it.
  EXPECT_GE(a.use_count(), 3);
  // A fresh load of the same files gives an equal content.
  const auto again = Content::load({content::base_source()});
  ASSERT_TRUE(again.ok());
  // This compares values, not addresses: the fresh load is a separate object, so equality shows
  // that loading the same files twice is deterministic, fingerprint included if the comparison
  // covers it.
  EXPECT_EQ(again.value(), *a);
}

TEST(BaseContent, ManifestScenarioAndRules) {
  const Content& c = base();
  EXPECT_EQ(c.packs, (std::vector<PackInfo>{{"base", "Vardeck", "0.1.0", {}}}));
  EXPECT_EQ(c.scenario, (Scenario{1936, 1, 1, 180}));
  // The values are positional and follow the order of the fields in Rules, which is also the order
  // of the "rules" object in the fingerprint text below: 4500 is factory_output, 5000
  // construction_output, and 800 at the end commander_experience_per_level. A field inserted in
  // the middle shifts all values after it, so update both places together.
  const Rules expected{4500,   5000, 15,  300,   300, 1000, 5,  20, 720, 200000,
                       150000, 15,   300, "oil", 12,  50,   50, 50, 100, 800};
  EXPECT_EQ(c.rules, expected);
  ASSERT_TRUE(c.fuel.has_value());
  // The rules name the fuel as "oil"; here it has become an index into the resources. Steel is 0
  // and oil is 1, so reordering the resources changes this number.
  EXPECT_EQ(c.fuel->value, 1);
}

TEST(BaseContent, EconomyTables) {
  const Content& c = base();
  EXPECT_EQ(c.resources,
            (std::vector<ResourceDef>{{"steel", "Steel"}, {"oil", "Oil"}, {"coal", "Coal"}, {"rubber", "Rubber"}}));
  ASSERT_EQ(c.equipment.size(), 4u);
  // The inner list has one amount per resource in table order: steel, oil, coal, rubber.
  // Artillery's {2, 0, 1, 0} is thus 2 steel and 1 coal, and trucks with {1, 1, 0, 1} need steel,
  // oil and rubber but no coal.
  EXPECT_EQ(c.equipment[0], (EquipmentDef{"rifles", "Rifles", "rifles", 500, {1, 0, 0, 0}, 40, 40, 500}));
  EXPECT_EQ(c.equipment[1], (EquipmentDef{"artillery", "Artillery", "guns", 3500, {2, 0, 1, 0}, 25, 20, 25}));
  EXPECT_EQ(c.equipment[2], (EquipmentDef{"trucks", "Trucks", "trucks", 2500, {1, 1, 0, 1}, 15, 20, 0}));
  EXPECT_EQ(c.equipment[3], (EquipmentDef{"tanks", "Tanks", "tanks", 8000, {2, 1, 1, 0}, 20, 20, 0}));
  EXPECT_EQ(c.constructions,
            (std::vector<ConstructionDef>{
                {"civilian_factory", "Civilian factory", ConstructionEffect::civilian_factory, 10800000},
                {"military_factory", "Military factory", ConstructionEffect::military_factory, 7200000},
                {"infrastructure", "Infrastructure", ConstructionEffect::infrastructure, 3000000}}));
  // Ids are positions in their tables, counted from 0: ConstructionId{1} is the second row, and
  // EquipmentId{3} the fourth. Inserting a row earlier in a table changes what an existing id
  // refers to.
  EXPECT_EQ(c.construction_def(ConstructionId{1}).id, "military_factory");
  EXPECT_EQ(c.equipment_def(EquipmentId{3}).id, "tanks");
}

TEST(BaseContent, ArmyTables) {
  const Content& c = base();
  ASSERT_EQ(c.battalions.size(), 4u);
  // The list after the manpower counts equipment in the order of the equipment table: rifles,
  // artillery, trucks, tanks. Infantry needs 100 rifles, while motorized needs 100 rifles and 35
  // trucks.
  EXPECT_EQ(c.battalions[0],
            (BattalionDef{"infantry", "Infantry", 1000, {100, 0, 0, 0}, 800, 3, 5, 2, false, "infantry", 1, 0}));
  EXPECT_EQ(c.battalions[2],
            (BattalionDef{"motorized", "Motorized", 1200, {100, 0, 35, 0}, 2000, 4, 5, 2, false, "motorized", 2, 1}));
  EXPECT_EQ(c.battalions[3],
            (BattalionDef{"armor", "Armor", 500, {20, 0, 10, 50}, 1600, 10, 4, 2, true, "armor", 3, 2}));
  // Artillery is checked here for its equipment alone, 20 rifles and 12 guns. Its other values are
  // pinned by the fingerprint text.
  EXPECT_EQ(c.battalions[1].equipment, (std::vector<std::uint64_t>{20, 12, 0, 0}));
  // The last list of a template counts battalions in the order of the battalion table, so {6, 1,
  // 0, 0} is six infantry and one artillery, and {0, 0, 2, 3} two motorized and three armor.
  EXPECT_EQ(c.templates,
            (std::vector<TemplateDef>{{"infantry_division", "Infantry Division", TemplateRole::line, {6, 1, 0, 0}},
                                      {"motorized_division", "Motorized Division", TemplateRole::mobile, {0, 0, 4, 0}},
                                      {"armored_division", "Armored Division", TemplateRole::armored, {0, 0, 2, 3}}}));
}

TEST(BaseContent, TerrainAndDeposits) {
  const Content& c = base();
  // The size must hold before the loop, which looks up a definition for each terrain value.
  ASSERT_EQ(c.terrain.size(), kTerrainCount);
  for (std::size_t i = 0; i < kTerrainCount; ++i) {
    // This ties two parallel arrays to the loaded table: position i of kAllTerrain and of
    // kTerrainIds must mean the same terrain. If one of them is reordered alone, terrains get the
    // values of their neighbours.
    EXPECT_EQ(c.terrain_def(kAllTerrain[i]).id, content::kTerrainIds[i].first);
  }
  EXPECT_EQ(c.terrain_def(Terrain::Plains), (TerrainDef{"plains", 10, 1000, 0, 40}));
  EXPECT_EQ(c.terrain_def(Terrain::Mountains), (TerrainDef{"mountains", 35, 180, 500, 20}));
  EXPECT_EQ(c.terrain_def(Terrain::Tundra), (TerrainDef{"tundra", 16, 120, 100, 30}));
  ASSERT_EQ(c.deposits.size(), 11u);
  // The resource is an index again, followed by chance, minimum, maximum and the south flag.
  // Mountain ore is resource 0, steel, with chance 60 and amounts from 2 to 6; of the four rules
  // compared here, forest rubber alone has the south flag set.
  EXPECT_EQ(c.deposits[0], (DepositRule{"mountain_ore", Terrain::Mountains, ResourceId{0}, 60, 2, 6, false}));
  EXPECT_EQ(c.deposits[5], (DepositRule{"forest_rubber", Terrain::Forest, ResourceId{3}, 35, 1, 4, true}));
  EXPECT_EQ(c.deposits[6], (DepositRule{"desert_oil", Terrain::Desert, ResourceId{1}, 30, 3, 10, false}));
  EXPECT_EQ(c.deposits[10], (DepositRule{"tundra_oil", Terrain::Tundra, ResourceId{1}, 8, 2, 8, false}));
}

// The fingerprint text leaves eras, news, newspapers and illustrations empty, so a change to them
// goes unnoticed there and has to be caught by checks such as these.
TEST(BaseContent, PresentationData) {
  const Content& c = base();
  ASSERT_EQ(c.eras.size(), 4u);
  std::vector<std::string> era_ids;
  for (const EraDef& e : c.eras) era_ids.push_back(e.id);
  EXPECT_EQ(era_ids, (std::vector<std::string>{"dossier", "canvas", "steel", "crt"}));
  const EraDef& steel = c.eras[2];
  EXPECT_EQ(steel.name, "Cold War console");
  EXPECT_EQ(steel.start, 1946);
  EXPECT_EQ(steel.heading_font, "res://assets/fonts/ShareTechMono-Regular.ttf");
  EXPECT_EQ(steel.body_font, "res://assets/fonts/IBMPlexMono-Regular.ttf");
  EXPECT_EQ(steel.body_size, 14u);
  EXPECT_EQ(steel.colors.size(), 11u);
  EXPECT_EQ(steel.colors.at("button_hover"), "#666e75");
  EXPECT_EQ(c.eras[3].colors.at("border"), "#40d966");
  EXPECT_TRUE(c.illustrations.empty());

  EXPECT_EQ(
      c.newspapers,
      (Newspapers{{"The {country} Herald", "{country} Gazette", "The {country} Courier", "{country} Evening Post"},
                  "World Press Review"}));
  std::vector<std::string> news_ids;
  for (const NewsDef& n : c.news) news_ids.push_back(n.id);
  // The order matters as well as the names, since the checks around this one address news by
  // position: 3 is "rout", 7 "commander_improved" and 8 "losses".
  EXPECT_EQ(news_ids, (std::vector<std::string>{"war_declared", "capitulated", "capital_fallen", "rout", "battle_won",
                                                "encircled", "shortage", "commander_improved", "losses", "era"}));
  // The id of a news item and its event are separate: "rout" carries the event "battle_won", just
  // as "losses" carries "division_losses" below. The entry {"destroyed", 2} is what the JSON form
  // writes under "min".
  const NewsDef rout{"rout",
                     "battle_won",
                     0,
                     3,
                     true,
                     {{"destroyed", 2}},
                     "map",
                     "flags",
                     {"Rout at {province}: {destroyed} divisions lost", "Disaster at {province}",
                      "Victory at {province}: {loser} army shattered"},
                     {"{winner} broke through; {destroyed} divisions of {loser} had nowhere to fall back.",
                      "Of {defenders} divisions holding {province}, {destroyed} did not escape."}};
  EXPECT_EQ(c.news[3], rout);
  const NewsDef& capitulated = c.news[1];
  EXPECT_EQ(capitulated.importance, 3);
  // An absent value is not the same as 0. It stays an empty optional here and becomes null in the
  // JSON form.
  EXPECT_FALSE(capitulated.importance_player.has_value());
  EXPECT_EQ(capitulated.image, "illustration:surrender");
  EXPECT_EQ(c.news[8].event, "division_losses");
  EXPECT_EQ(c.news[7].sublines, (std::vector<std::string>{"Officers speak highly of the general's {skill}."}));
  EXPECT_EQ(c.news[0].sublines[0], "Diplomats leave {defender_capital} as columns cross the border.");
  std::vector<std::size_t> headlines;
  std::vector<std::size_t> sublines;
  for (const NewsDef& n : c.news) {
    headlines.push_back(n.headlines.size());
    sublines.push_back(n.sublines.size());
  }
  // The counts catch a line dropped from or added to an item whose texts are not compared in full.
  // Position 3 agrees with the rout item above: three headlines and two sublines.
  EXPECT_EQ(headlines, (std::vector<std::size_t>{3, 3, 3, 3, 2, 3, 2, 2, 2, 2}));
  EXPECT_EQ(sublines, (std::vector<std::size_t>{2, 2, 2, 2, 1, 2, 2, 1, 1, 1}));
}

// The fingerprint text of the base pack written out from its tables, and its FNV-1a hash.
TEST(BaseContent, FingerprintOfTheWrittenText) {
  // The adjacent raw strings join into one line, as the line breaks between them lie outside the
  // quotes. The pack name is blank although the manifest says "Vardeck", and the presentation
  // tables are empty, so neither affects the fingerprint. Names of resources, equipment and the
  // like are written out and do affect it. Key order and the lack of spaces are part of the hashed
  // bytes.
  const std::string text =
      R"({"packs":[{"id":"base","name":"","version":"0.1.0","requires":[]}],)"
      R"("scenario":{"start_year":1936,"start_month":1,"start_day":1,"starting_stockpile_days":180},)"
      R"("rules":{"factory_output":4500,"construction_output":5000,"max_factories_per_project":15,)"
      R"("consumer_goods_permille":300,"efficiency_start":300,"efficiency_cap":1000,"max_infrastructure":5,)"
      R"("max_battalions":20,"training_hours":720,"supply_range":200000,"supply_falloff":150000,)"
      R"("supply_per_infrastructure":15,"attrition_below":300,"fuel_resource":"oil","divisions_per_army":12,)"
      R"("commander_attack_per_level":50,"commander_defense_per_level":50,"commander_logistics_per_level":50,)"
      R"("commander_planning_per_level":100,"commander_experience_per_level":800},)"
      R"("resources":[{"id":"steel","name":"Steel"},{"id":"oil","name":"Oil"},{"id":"coal","name":"Coal"},)"
      R"({"id":"rubber","name":"Rubber"}],)"
      R"("equipment":[)"
      R"({"id":"rifles","name":"Rifles","unit":"rifles","cost":500,"resources":[1,0,0,0],"ai_weight":40,"start_share":40,"start_stock_per_million":500},)"
      R"({"id":"artillery","name":"Artillery","unit":"guns","cost":3500,"resources":[2,0,1,0],"ai_weight":25,"start_share":20,"start_stock_per_million":25},)"
      R"({"id":"trucks","name":"Trucks","unit":"trucks","cost":2500,"resources":[1,1,0,1],"ai_weight":15,"start_share":20,"start_stock_per_million":0},)"
      R"({"id":"tanks","name":"Tanks","unit":"tanks","cost":8000,"resources":[2,1,1,0],"ai_weight":20,"start_share":20,"start_stock_per_million":0}],)"
      R"("battalions":[)"
      R"({"id":"infantry","name":"Infantry","manpower":1000,"equipment":[100,0,0,0],"speed":800,"attack":3,"defense":5,"width":2,"armored":false,"symbol":"infantry","supply":1,"fuel":0},)"
      R"({"id":"artillery","name":"Artillery","manpower":500,"equipment":[20,12,0,0],"speed":800,"attack":9,"defense":2,"width":3,"armored":false,"symbol":"artillery","supply":2,"fuel":0},)"
      R"({"id":"motorized","name":"Motorized","manpower":1200,"equipment":[100,0,35,0],"speed":2000,"attack":4,"defense":5,"width":2,"armored":false,"symbol":"motorized","supply":2,"fuel":1},)"
      R"({"id":"armor","name":"Armor","manpower":500,"equipment":[20,0,10,50],"speed":1600,"attack":10,"defense":4,"width":2,"armored":true,"symbol":"armor","supply":3,"fuel":2}],)"
      R"("constructions":[)"
      R"({"id":"civilian_factory","name":"Civilian factory","effect":"civilian_factory","cost":10800000},)"
      R"({"id":"military_factory","name":"Military factory","effect":"military_factory","cost":7200000},)"
      R"({"id":"infrastructure","name":"Infrastructure","effect":"infrastructure","cost":3000000}],)"
      R"("templates":[)"
      R"({"id":"infantry_division","name":"Infantry Division","role":"line","battalions":[6,1,0,0]},)"
      R"({"id":"motorized_division","name":"Motorized Division","role":"mobile","battalions":[0,0,4,0]},)"
      R"({"id":"armored_division","name":"Armored Division","role":"armored","battalions":[0,0,2,3]}],)"
      R"("terrain":[)"
      R"({"id":"ocean","movement":10,"density":0,"defense":0,"width":40},)"
      R"({"id":"plains","movement":10,"density":1000,"defense":0,"width":40},)"
      R"({"id":"forest","movement":15,"density":550,"defense":150,"width":30},)"
      R"({"id":"hills","movement":18,"density":500,"defense":250,"width":30},)"
      R"({"id":"mountains","movement":35,"density":180,"defense":500,"width":20},)"
      R"({"id":"desert","movement":13,"density":90,"defense":0,"width":40},)"
      R"({"id":"marsh","movement":22,"density":300,"defense":300,"width":20},)"
      R"({"id":"tundra","movement":16,"density":120,"defense":100,"width":30}],)"
      R"("deposits":[)"
      R"({"id":"mountain_ore","terrain":"Mountains","resource":0,"chance":60,"min":2,"max":6,"south":false},)"
      R"({"id":"mountain_coal","terrain":"Mountains","resource":2,"chance":20,"min":1,"max":3,"south":false},)"
      R"({"id":"hill_ore","terrain":"Hills","resource":0,"chance":35,"min":1,"max":4,"south":false},)"
      R"({"id":"hill_coal","terrain":"Hills","resource":2,"chance":35,"min":1,"max":4,"south":false},)"
      R"({"id":"forest_coal","terrain":"Forest","resource":2,"chance":15,"min":1,"max":3,"south":false},)"
      R"({"id":"forest_rubber","terrain":"Forest","resource":3,"chance":35,"min":1,"max":4,"south":true},)"
      R"({"id":"desert_oil","terrain":"Desert","resource":1,"chance":30,"min":3,"max":10,"south":false},)"
      R"({"id":"marsh_oil","terrain":"Marsh","resource":1,"chance":20,"min":2,"max":6,"south":false},)"
      R"({"id":"marsh_rubber","terrain":"Marsh","resource":3,"chance":30,"min":1,"max":3,"south":true},)"
      R"({"id":"plains_oil","terrain":"Plains","resource":1,"chance":5,"min":2,"max":6,"south":false},)"
      R"({"id":"tundra_oil","terrain":"Tundra","resource":1,"chance":8,"min":2,"max":8,"south":false}],)"
      R"("eras":[],"fuel":1,"news":[],"newspapers":{"names":[],"world":""},"illustrations":[]})";
  // The text is compared before the hash because a failure here shows which value differs, whereas
  // two unequal hashes show nothing.
  EXPECT_EQ(content::fingerprint_text(base()), text);

  // FNV-1a starts from this offset basis, then for each byte first does the XOR and then
  // multiplies. The product wraps modulo 2^64, which unsigned arithmetic guarantees.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char ch : text) {
    // Without the cast, a byte above 127 could be sign-extended where char is signed and would
    // flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(ch);
    hash *= 0x100000001b3ULL;
  }
  // Both the value stored in the content and one computed afresh must match the hash worked out
  // here without the library's own hash function.
  EXPECT_EQ(base().fingerprint, hash);
  EXPECT_EQ(content::fingerprint(base()), hash);
}

TEST(BaseContent, FullJsonFormIsValidAndKeepsPresentationData) {
  json::Writer w;
  content::write_json(w, base());
  // Parsing with an independent library is the validity check: it throws on malformed JSON, which
  // fails the test.
  const auto doc = nlohmann::json::parse(w.str());
  // The fifteen keys are the same top-level ones as in the fingerprint text, from "packs" to
  // "illustrations". The hash itself is not written.
  EXPECT_EQ(doc.size(), 15u);
  EXPECT_FALSE(doc.contains("fingerprint"));
  EXPECT_EQ(doc["packs"][0]["name"], "Vardeck");
  EXPECT_EQ(doc["eras"][0]["colors"]["accent"], "#80241a");
  // The document is const, so operator[] cannot insert a missing key; the key has to be present
  // with an explicit null.
  EXPECT_EQ(doc["news"][1]["importance_player"], nullptr);
  EXPECT_EQ(doc["news"][3]["min"]["destroyed"], 2);
  EXPECT_EQ(doc["newspapers"]["world"], "World Press Review");
}

}  // namespace
}  // namespace vardeck
