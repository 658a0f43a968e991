// Resolution of merged pack tables: the record reader's texts, the order of the checks and the
// per-table rules, exercised through whole loads on top of the base pack.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/base.hpp"
#include "sim/content/load.hpp"
#include "sim/content/resolve.hpp"

namespace vardeck {
namespace {

using Files = std::map<std::string, std::string>;

// The base pack with some files replaced and some taken out.
PackSource base_with(const Files& replaced, const std::vector<std::string>& removed = {}) {
  // This is a local copy, so each test edits its own pack and leaves the embedded base data alone.
  PackSource pack = content::base_source();
  // Indexing the map both replaces a file and adds one the base lacks. Removal runs afterwards, so
  // a name given in both arguments ends up absent.
  for (const auto& [name, text] : replaced) pack[name] = text;
  for (const std::string& name : removed) pack.erase(name);
  return pack;
}

// An add-on pack loaded after the base pack; `pack_extra` is appended to its manifest.
PackSource addon(const Files& files, const std::string& pack_extra = "") {
  PackSource pack = files;
  // The manifest is written last, so a "pack.toml" inside `files` would be overwritten; manifest
  // content has to come through `pack_extra`. The text ends after a top-level key with no table
  // header open, which is why an extra such as `rules = 5` still lands at the top level and
  // `[rules]` can open a section.
  pack["pack.toml"] = "id = \"addon\"\nname = \"Add-on\"\nversion = \"1\"\nrequires = [\"base\"]\n" + pack_extra;
  return pack;
}

// "" when the load succeeds, else the text the scripts are shown.
std::string outcome(const std::vector<PackSource>& packs) {
  // The whole loader runs here, from parsing through merging to resolving, so a fault from any of
  // those stages comes back as the same kind of text.
  const auto loaded = Content::load(packs);
  return loaded.ok() ? std::string() : loaded.error().display();
}

// The base pack goes first, so the add-on's rows are merged into its tables: a row with a known id
// changes that entry, and a row with a new id is appended.
std::string outcome_with_base(const Files& files, const std::string& pack_extra = "") {
  return outcome({content::base_source(), addon(files, pack_extra)});
}

// Loads packs that are expected to be good. ASSERT_* needs a function returning void, so a failed
// load is recorded with ADD_FAILURE and an empty Content is returned; the test is marked failed
// but keeps running with empty tables.
Content load_ok(const std::vector<PackSource>& packs) {
  auto loaded = Content::load(packs);
  if (!loaded.ok()) {
    ADD_FAILURE() << loaded.error().display();
    return Content{};
  }
  return std::move(loaded).value();
}

Content load_with_base(const Files& files, const std::string& pack_extra = "") {
  return load_ok({content::base_source(), addon(files, pack_extra)});
}

// One load of the base plus an add-on. `files` become the add-on's files, `pack_extra` is TOML
// appended to its manifest, and `what` is the label printed on a mismatch.
struct Case {
  const char* what;
  Files files;
  std::string pack_extra;
  std::string expected;
};

// EXPECT_EQ rather than ASSERT_EQ keeps going after a mismatch, so one run shows which cases of a
// list differ. The comparison is on the full text, including the trailing newline that reader
// faults carry and "invalid content" faults do not.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(outcome_with_base(c.files, c.pack_extra), c.expected) << c.what;
  }
}

// An equipment row with its required keys except `cost`. Each user appends `cost` and then the key
// under test; without `cost` a row whose other values are good would stop at the missing field
// instead.
const std::string kEquipmentHead = "[[equipment]]\nid = \"bad\"\nname = \"Bad\"\nunit = \"u\"\n";

// Pins the wording of reader faults. A value of the wrong kind is an "invalid type", while an
// integer that does not fit is an "invalid value": -1 for a u64, or 4294967296 (2^32) for a u32.
// The last line gives the dotted path inside the row, such as `resources.steel`; it is absent when
// the row or the table itself is at fault or a key is missing, and list positions are not part of
// it.
TEST(RecordReader, FaultTextsWithKeyPaths) {
  // Some rows lean on the merge. The news row "rout" has no `event`, yet its float is what gets
  // reported, as the base pack already has an entry with that id. Lists of non-tables, such as
  // `equipment = ["x"]`, reach the reader as written. Resource rows are read as maps of texts, so
  // they have no positional form and a list is refused there.
  check_cases({
      {"list given as one table",
       {{"equipment.toml", "[equipment]\nid = \"x\"\n"}},
       "",
       "equipment.toml: invalid type: map, expected a sequence\n"},
      {"missing required field",
       {{"equipment.toml", "[[equipment]]\nid = \"bad\"\nname = \"Bad\"\ncost = 5\n"}},
       "",
       "equipment.toml: missing field `unit`\n"},
      {"text for a number",
       {{"equipment.toml", kEquipmentHead + "cost = \"x\"\n"}},
       "",
       "equipment.toml: invalid type: string \"x\", expected u64\nin `cost`\n"},
      {"negative amount in a nested map",
       {{"equipment.toml", kEquipmentHead + "cost = 1\nresources = { steel = -1 }\n"}},
       "",
       "equipment.toml: invalid value: integer `-1`, expected u64\nin `resources.steel`\n"},
      {"float for an integer",
       {{"equipment.toml", kEquipmentHead + "cost = 1\nai_weight = 2.5\n"}},
       "",
       "equipment.toml: invalid type: floating point `2.5`, expected u32\nin `ai_weight`\n"},
      {"u32 overflow",
       {{"equipment.toml", kEquipmentHead + "cost = 1\nai_weight = 4294967296\n"}},
       "",
       "equipment.toml: invalid value: integer `4294967296`, expected u32\nin `ai_weight`\n"},
      {"number for a text",
       {{"equipment.toml", "[[equipment]]\nid = 7\n"}},
       "",
       "equipment.toml: invalid type: integer `7`, expected a string\nin `id`\n"},
      {"nested map given as a list",
       {{"equipment.toml", kEquipmentHead + "cost = 1\nresources = [1]\n"}},
       "",
       "equipment.toml: invalid type: sequence, expected a map\nin `resources`\n"},
      {"item of the wrong kind",
       {{"equipment.toml", "equipment = [\"x\"]\n"}},
       "",
       "equipment.toml: invalid type: string \"x\", expected struct RawEquipment\n"},
      {"positional form too short",
       {{"equipment.toml", "equipment = [[\"x\", \"X\", \"u\"]]\n"}},
       "",
       "equipment.toml: invalid length 3, expected struct RawEquipment with 8 elements\n"},
      {"positional form too long",
       {{"equipment.toml", "equipment = [[\"x\", \"X\", \"u\", 1, {}, 0, 0, 0, 9]]\n"}},
       "",
       "equipment.toml: invalid length 9, expected fewer elements in array\n"},
      {"bad value inside a positional form",
       {{"equipment.toml", "equipment = [[\"x\", \"X\", \"u\", -5]]\n"}},
       "",
       "equipment.toml: invalid value: integer `-5`, expected u64\nin `cost`\n"},
      {"count above u8",
       {{"templates.toml", "[[template]]\nid = \"t\"\nname = \"T\"\nbattalions = { infantry = 256 }\n"}},
       "",
       "templates.toml: invalid value: integer `256`, expected u8\nin `battalions.infantry`\n"},
      {"boolean field",
       {{"deposits.toml", "[[deposit]]\nid = \"d\"\nsouth = \"yes\"\n"}},
       "",
       "deposits.toml: invalid type: string \"yes\", expected a boolean\nin `south`\n"},
      {"resource row with a number",
       {{"resources.toml", "[[resource]]\nid = \"x\"\nweight = 5\n"}},
       "",
       "resources.toml: invalid type: integer `5`, expected a string\nin `weight`\n"},
      {"resource row written as a list",
       {{"resources.toml", "resource = [[\"x\", \"X\"]]\n"}},
       "",
       "resources.toml: invalid type: sequence, expected a map\n"},
      {"list of texts holding a number",
       {{"news.toml", "[[news]]\nid = \"n\"\nevent = \"e\"\nheadlines = [\"a\", 1]\n"}},
       "",
       "news.toml: invalid type: integer `1`, expected a string\nin `headlines`\n"},
      {"text in an era's colours",
       {{"eras.toml", "[[era]]\nid = \"x\"\ncolors = { panel = 1 }\n"}},
       "",
       "eras.toml: invalid type: integer `1`, expected a string\nin `colors.panel`\n"},
      {"min given a float",
       {{"news.toml", "[[news]]\nid = \"rout\"\nmin = { destroyed = 2.5 }\n"}},
       "",
       "news.toml: invalid type: floating point `2.5`, expected i64\nin `min.destroyed`\n"},
      {"era without colours",
       {{"eras.toml", "[[era]]\nid = \"x\"\nname = \"X\"\nstart = 1\ndecor = \"d\"\nheading_font = \"h\"\n"
                      "body_font = \"b\"\nbody_size = 1\ncolour = {}\n"}},
       "",
       "eras.toml: missing field `colors`\n"},
      {"illustration tags not a list",
       {{"illustrations.toml", "[[illustration]]\nid = \"i\"\nfile = \"f\"\ntags = \"war\"\n"}},
       "",
       "illustrations.toml: invalid type: string \"war\", expected a sequence\nin `tags`\n"},
  });
}

// An enumerated value may be a text or a table with exactly one key, where the key is the name and
// its value must be an empty table or empty array. Names are matched with their case, so
// `Infrastructure` and `Line` are unknown.
TEST(RecordReader, EnumerationForms) {
  // `effect` is pasted in as raw TOML, so a caller passing a text has to include the quotes
  // itself.
  const auto construction = [](const std::string& effect) {
    return Files{
        {"constructions.toml", "[[construction]]\nid = \"c\"\nname = \"C\"\ncost = 1\neffect = " + effect + "\n"}};
  };
  // The faults of `effect` share this file prefix and the path line below, so the cases spell out
  // just the part that differs.
  const std::string prefix = "constructions.toml: ";
  const std::string path = "\nin `effect`\n";
  check_cases({
      {"wrong case", construction("\"Infrastructure\""), "",
       prefix +
           "unknown variant `Infrastructure`, expected one of `civilian_factory`, `military_factory`, "
           "`infrastructure`" +
           path},
      {"not text or table", construction("5"), "", prefix + "invalid type: integer `5`, expected string only" + path},
      {"empty table", construction("{}"), "", prefix + "wanted exactly 1 element, found 0 elements" + path},
      {"two keys", construction("{ infrastructure = {}, military_factory = {} }"), "",
       prefix + "wanted exactly 1 element, more than 1 element" + path},
      {"non-empty table", construction("{ infrastructure = { a = 1 } }"), "", prefix + "expected empty table" + path},
      {"non-empty array", construction("{ infrastructure = [1] }"), "", prefix + "expected empty array" + path},
      {"scalar value", construction("{ infrastructure = 5 }"), "", prefix + "expected table, found integer" + path},
      {"unknown one-key table", construction("{ bridge = {} }"), "",
       prefix + "unknown variant `bridge`, expected one of `civilian_factory`, `military_factory`, `infrastructure`" +
           path},
      {"table form over an empty table", construction("{ infrastructure = {} }"), "", ""},
      {"table form over an empty array", construction("{ military_factory = [] }"), "", ""},
      {"role in another case",
       {{"templates.toml", "[[template]]\nid = \"t\"\nname = \"T\"\nrole = \"Line\"\nbattalions = {}\n"}},
       "",
       "templates.toml: unknown variant `Line`, expected one of `line`, `mobile`, `armored`, `custom`\nin `role`\n"},
  });
  // The accepted cases above prove only that the load succeeds. This one checks that the key of
  // the table form picks the value; the new construction is found at the back because new ids are
  // appended after the base rows.
  const Content c = load_with_base(construction("{ military_factory = [] }"));
  EXPECT_EQ(c.constructions.back().effect, ConstructionEffect::military_factory);
}

// Fixes which of several faults in one record is reported. Values are read in key order, not in
// the order written: `attrition_below` is reported although `factory_output` stands before it in
// the text. Missing keys come after that, so `importance = 256` hides the absent `event`.
TEST(RecordReader, BadValuesWinOverMissingKeysAndSmallestKeyFirst) {
  check_cases({
      {"two bad rules",
       {},
       "[rules]\nfactory_output = \"a\"\nattrition_below = \"b\"\n",
       "pack.toml: invalid type: string \"b\", expected u32\nin `attrition_below`\n"},
      {"missing key and a bad value",
       {{"news.toml", "[[news]]\nid = \"n\"\nimportance = 256\n"}},
       "",
       "news.toml: invalid value: integer `256`, expected u8\nin `importance`\n"},
      {"no id and no event", {{"news.toml", "[[news]]\nimage = \"map\"\n"}}, "", "news.toml: missing field `id`\n"},
      {"no event", {{"news.toml", "[[news]]\nid = \"n\"\n"}}, "", "news.toml: missing field `event`\n"},
      {"unknown keys are skipped unchecked",
       {{"news.toml", "[[news]]\nid = \"n\"\nevent = \"e\"\nheadline = 5\n"}},
       "[rules]\nbogus = [1, 2]\n",
       ""},
  });
  // A whole [rules] that lacks training_hours and has a text under supply_range: the value
  // is reported, since values are read before missing keys are looked for.
  PackSource pack = content::base_source();
  // A reference into the pack, so the edits below change what the next load sees.
  std::string& text = pack["pack.toml"];
  // The counts passed to `replace` are the lengths of the searched texts: 20 here, 21 and 20
  // below. They must be changed together with the text. If the base manifest spells a line
  // differently, `find` gives npos and `replace` throws std::out_of_range, which fails the test.
  text.replace(text.find("training_hours = 720"), 20, "");
  text.replace(text.find("supply_range = 200000"), 21, "supply_range = \"far\"");
  EXPECT_EQ(outcome({pack}), "pack.toml: invalid type: string \"far\", expected u64\nin `supply_range`\n");
  // With the bad value mended the record has a single fault left, and the missing key now comes
  // through.
  text.replace(text.find("supply_range = \"far\""), 20, "supply_range = 1");
  EXPECT_EQ(outcome({pack}), "pack.toml: missing field `training_hours`\n");
}

// Tests integer fields at the edges of their widths: one value that just fits and one that is just
// outside. For a u8, 255 loads and 256 does not; for an i32, -2147483648 loads and 2147483648 does
// not.
TEST(RecordReader, IntegerWidths) {
  // Fills in the other required keys of an era, so the outcome depends on the two numbers alone.
  // They are passed as text because the cases need floats and numbers too large for the field.
  const auto era = [](const std::string& start, const std::string& body_size) {
    return Files{{"eras.toml", "[[era]]\nid = \"x\"\nname = \"X\"\nstart = " + start +
                                   "\ndecor = \"d\"\nheading_font = \"h\"\nbody_font = \"b\"\nbody_size = " +
                                   body_size + "\ncolors = {}\n"}};
  };
  // The key is a parameter because `importance` and `importance_player` share the u8 range, though
  // the second is optional.
  const auto news = [](const std::string& key, const std::string& value) {
    return Files{{"news.toml", "[[news]]\nid = \"n\"\nevent = \"e\"\n" + key + " = " + value + "\n"}};
  };
  // A float is refused by its kind even when it is whole, as with 1920.0. The u64 field is tried
  // at 9223372036854775807, the largest signed 64-bit value, which is also the top of the integer
  // range TOML requires parsers to handle.
  check_cases({
      {"era start float", era("1920.0", "1"), "",
       "eras.toml: invalid type: floating point `1920.0`, expected i32\nin `start`\n"},
      {"era start beyond i32", era("2147483648", "1"), "",
       "eras.toml: invalid value: integer `2147483648`, expected i32\nin `start`\n"},
      {"body_size -1", era("1920", "-1"), "", "eras.toml: invalid value: integer `-1`, expected u32\nin `body_size`\n"},
      {"body_size u32 max", era("-2147483648", "4294967295"), "", ""},
      {"body_size beyond u32", era("1920", "4294967296"), "",
       "eras.toml: invalid value: integer `4294967296`, expected u32\nin `body_size`\n"},
      {"importance 255", news("importance", "255"), "", ""},
      {"importance -1", news("importance", "-1"), "",
       "news.toml: invalid value: integer `-1`, expected u8\nin `importance`\n"},
      {"importance_player 256", news("importance_player", "256"), "",
       "news.toml: invalid value: integer `256`, expected u8\nin `importance_player`\n"},
      {"importance_player 2.5", news("importance_player", "2.5"), "",
       "news.toml: invalid type: floating point `2.5`, expected u8\nin `importance_player`\n"},
      {"max_infrastructure 255", {}, "[rules]\nmax_infrastructure = 255\n", ""},
      {"max_infrastructure 256",
       {},
       "[rules]\nmax_infrastructure = 256\n",
       "pack.toml: invalid value: integer `256`, expected u8\nin `max_infrastructure`\n"},
      {"start year beyond i32",
       {},
       "[scenario]\nstart_year = -2147483649\n",
       "pack.toml: invalid value: integer `-2147483649`, expected i32\nin `start_year`\n"},
      {"unsigned 64-bit at the signed limit", {}, "[rules]\nsupply_range = 9223372036854775807\n", ""},
  });
  // Two keys are set, and the remaining two values, 1 and 180, come from the base scenario through
  // the merge. The month is read for its integer width alone, so 13 arrives unchanged.
  const Content c = load_with_base({}, "[scenario]\nstart_year = -500\nstart_month = 13\n");
  EXPECT_EQ(c.scenario, (Scenario{-500, 13, 1, 180}));
}

// A section that is not a table in the add-on takes the place of the base section, and the reader
// then judges its kind. A scalar is an invalid type, while a list is read by position and judged
// by its length: two values are too few for the four of Scenario, and three are too many for
// Newspapers.
TEST(RecordReader, SectionsOfOtherKinds) {
  check_cases({
      {"rules as an integer", {}, "rules = 5\n", "pack.toml: invalid type: integer `5`, expected struct Rules\n"},
      {"scenario as a text",
       {},
       "scenario = \"x\"\n",
       "pack.toml: invalid type: string \"x\", expected struct Scenario\n"},
      {"scenario too short",
       {},
       "scenario = [1936, 1]\n",
       "pack.toml: invalid length 2, expected struct Scenario with 4 elements\n"},
      {"newspapers of the wrong kind",
       {{"news.toml", "newspapers = 5\n"}},
       "",
       "news.toml: invalid type: integer `5`, expected struct Newspapers\n"},
      {"newspapers too long",
       {{"news.toml", "newspapers = [[], \"w\", 3]\n"}},
       "",
       "news.toml: invalid length 3, expected fewer elements in array\n"},
  });
}

// The base pack's own twenty rule values in field order, with the closing bracket left off.
// Callers close it at twenty or add one more value first. A change to the base rules or to the
// order of the fields has to be repeated here and in the nineteen-value list below.
const char* const kRulesArray =
    "rules = [4500, 5000, 15, 300, 300, 1000, 5, 20, 720, 200000, 150000, 15, 300, \"oil\", 12, 50, 50, 50, 100, 800";

// Records may be written as plain lists in field order. Too few values name the struct and its
// full number of fields, even where trailing ones are optional; too many get a different text.
TEST(RecordReader, PositionalFormReadsLikeTheTable) {
  const Content base = *Content::base();
  // Since the list repeats the base values, equality shows that each value reached the right
  // field; two swapped fields with different values would be caught.
  const Content rules = load_with_base({}, std::string(kRulesArray) + "]\n");
  EXPECT_EQ(rules.rules, base.rules);
  // The same list without its last value, 800. Every rule has to be given in this form, whereas
  // the table form can take missing ones from the base pack.
  EXPECT_EQ(outcome_with_base({}, "rules = [4500, 5000, 15, 300, 300, 1000, 5, 20, 720, 200000, 150000, 15, 300, "
                                  "\"oil\", 12, 50, 50, 50, 100]\n"),
            "pack.toml: invalid length 19, expected struct Rules with 20 elements\n");
  EXPECT_EQ(outcome_with_base({}, std::string(kRulesArray) + ", 1]\n"),
            "pack.toml: invalid length 21, expected fewer elements in array\n");

  // An era as eight values replaces the base list (its item is not a table with an id).
  const Content eras = load_with_base(
      {{"eras.toml",
        "era = [[\"canvas\", \"War years\", 1939, \"canvas\", \"h\", \"b\", 15, { panel = \"#000000\" }]]\n"}});
  // Stops the test before `eras[0]` is read if the list is not the single expected item. The id
  // "canvas" is also a base id, so the size shows that nothing was merged.
  ASSERT_EQ(eras.eras.size(), 1u);
  EXPECT_EQ(eras.eras[0], (EraDef{"canvas", "War years", 1939, "canvas", "h", "b", 15, {{"panel", "#000000"}}}));
  EXPECT_EQ(
      outcome_with_base({{"eras.toml", "era = [[\"canvas\", \"War years\", 1939, \"canvas\", \"h\", \"b\", 15]]\n"}}),
      "eras.toml: invalid length 7, expected struct EraDef with 8 elements\n");

  // A battalion may leave out its trailing optional values, but not `equipment`.
  const Content battalions = load_with_base(
      {{"battalions.toml", "battalion = [[\"infantry\", \"Infantry\", 1000, { rifles = 100 }, 800, 3, 5, 2]]\n"},
       {"templates.toml", "template = [[\"t\", \"T\", \"line\", { infantry = 1 }]]\n"}});
  // Eight values are given and the last four fields take their defaults. `{ rifles = 100 }`
  // becomes one amount per equipment entry, {100, 0, 0, 0}, with rifles at position 0. The
  // templates are replaced in the same load because the base ones refer to battalions, such as
  // artillery, that this list drops.
  EXPECT_EQ(battalions.battalions,
            (std::vector<BattalionDef>{
                {"infantry", "Infantry", 1000, {100, 0, 0, 0}, 800, 3, 5, 2, false, "infantry", 0, 0}}));
  // Leaving `equipment` out moves the later values forward by one, so 800 is read where the map
  // belongs. The fault is therefore a wrong type at `equipment` and not a wrong length.
  EXPECT_EQ(
      outcome_with_base({{"battalions.toml", "battalion = [[\"infantry\", \"Infantry\", 1000, 800, 3, 5, 2]]\n"}}),
      "battalions.toml: invalid type: integer `800`, expected a map\nin `equipment`\n");

  // News needs only id and event.
  const Content news = load_with_base({{"news.toml", "news = [[\"n\", \"e\"]]\n"}});
  // Guards the index below. One entry also means the base news list was replaced and not extended.
  ASSERT_EQ(news.news.size(), 1u);
  EXPECT_EQ(news.news[0], (NewsDef{"n", "e", 0, std::nullopt, false, {}, "flags", "flags", {}, {}}));
  // The single value is one short of the two required, but the text counts all ten fields.
  // Illustrations below behave alike: `id` alone is too short because `file` is required too.
  EXPECT_EQ(outcome_with_base({{"news.toml", "news = [[\"n\"]]\n"}}),
            "news.toml: invalid length 1, expected struct NewsDef with 10 elements\n");
  EXPECT_EQ(outcome_with_base({{"illustrations.toml", "illustration = [[\"i\"]]\n"}}),
            "illustrations.toml: invalid length 1, expected struct IllustrationDef with 6 elements\n");
}

// Each row gives little more than its required keys, and the comparisons with whole structs show
// what the rest becomes. All rows have ids the base lacks, so no value can come from a merge.
TEST(RecordReader, DefaultsOfOptionalKeys) {
  const Content c = load_with_base({
      {"battalions.toml", "[[battalion]]\nid = \"militia\"\nname = \"Militia\"\nmanpower = 10\nspeed = 1\nattack = "
                          "1\ndefense = 1\nwidth = 1\n"},
      {"templates.toml", "[[template]]\nid = \"militia_division\"\nname = \"M\"\nbattalions = { militia = 3 }\n"},
      {"illustrations.toml", "[[illustration]]\nid = \"i\"\nfile = \"res://i.png\"\n"},
      {"news.toml", "[[news]]\nid = \"n\"\nevent = \"e\"\nimportance_player = 0\n"},
  });
  // With no `equipment` key the battalion still gets one zero per equipment entry, so the list can
  // be indexed by equipment position.
  EXPECT_EQ(c.battalions.back(),
            (BattalionDef{"militia", "Militia", 10, {0, 0, 0, 0}, 1, 1, 1, 1, false, "infantry", 0, 0}));
  // The militia comes after the four base battalions, at position 4, so its count of 3 is the
  // fifth number. A template without a `role` is `custom`.
  EXPECT_EQ(c.templates.back(), (TemplateDef{"militia_division", "M", TemplateRole::custom, {0, 0, 0, 0, 3}}));
  EXPECT_EQ(c.illustrations, (std::vector<IllustrationDef>{{"i", "res://i.png", {}, {}, "", ""}}));
  // An explicit 0 is kept apart from a key that was left out, which gives an empty optional as in
  // the positional news test above.
  EXPECT_EQ(c.news.back().importance_player, std::optional<std::uint8_t>{0});
  EXPECT_EQ(c.news.back().image, "flags");
}

// ---- The order of resolution: only the fault in the earliest step is reported.

TEST(ResolveOrder, MissingTablesInStepOrder) {
  // With no packs there are no tables at all, and the resource check is the first to notice.
  EXPECT_EQ(outcome({}), "invalid content: no resource defined");
  // Files taken out of the base pack and the fault this must give.
  struct Step {
    std::vector<std::string> removed;
    std::string expected;
  };
  // Taking out one file often breaks later tables as well: without resources.toml the trucks would
  // name an unknown `rubber`. The expected texts show that the empty table is reported first. The
  // case with two files removed sets constructions before terrain.
  const std::vector<Step> steps = {
      {{"resources.toml"}, "invalid content: no resource defined"},
      {{"equipment.toml"}, "invalid content: no equipment defined"},
      {{"battalions.toml"}, "invalid content: no battalion defined"},
      {{"constructions.toml"}, "invalid content: no construction defined"},
      {{"templates.toml"}, "invalid content: no template defined"},
      {{"terrain.toml"}, "invalid content: terrain 'ocean' is not defined"},
      {{"constructions.toml", "terrain.toml"}, "invalid content: no construction defined"},
      // Deposits, eras, news and illustrations may be absent.
      {{"deposits.toml", "eras.toml", "news.toml", "illustrations.toml"}, ""},
  };
  // The first removed file serves as the label, so a step needs at least one name in `removed`.
  for (const Step& s : steps) {
    EXPECT_EQ(outcome({base_with({}, s.removed)}), s.expected) << s.removed.front();
  }
  // The same removal as the last step, loaded again to look at the result: the tables come out
  // empty, and the newspapers equal a default-constructed value.
  const Content bare = load_ok({base_with({}, {"deposits.toml", "eras.toml", "news.toml", "illustrations.toml"})});
  EXPECT_TRUE(bare.deposits.empty());
  EXPECT_TRUE(bare.eras.empty());
  EXPECT_TRUE(bare.news.empty());
  EXPECT_EQ(bare.newspapers, Newspapers{});
  EXPECT_TRUE(bare.illustrations.empty());

  // The manifest keys without any section. Both [rules] and [scenario] are missing then, and the
  // rules are reported.
  const std::string manifest = "id = \"base\"\nname = \"Vardeck\"\nversion = \"0.1.0\"\n";
  EXPECT_EQ(outcome({base_with({{"pack.toml", manifest}})}), "invalid content: pack.toml has no [rules] section");
  // An empty [rules] counts as present, so the fault now comes from the record reader and has its
  // form, with the file name and a trailing newline.
  EXPECT_EQ(outcome({base_with({{"pack.toml", manifest + "[rules]\n"}})}),
            "pack.toml: missing field `factory_output`\n");
  // With [rules] present, the scenario is looked at next.
  PackSource no_scenario = content::base_source();
  std::string& text = no_scenario["pack.toml"];
  // The cut runs from the newline before [scenario] to the newline before [rules]. It relies on
  // the scenario standing ahead of the rules in the base manifest, because the length is the
  // difference of the two positions.
  const auto scenario = text.find("\n[scenario]");
  text.erase(scenario, text.find("\n[rules]") - scenario);
  EXPECT_EQ(outcome({no_scenario}), "invalid content: pack.toml has no [scenario] section");
  // An era fault comes before the usable-template test and the rules.
  EXPECT_EQ(outcome({base_with({{"eras.toml", "era = 1\n"},
                                {"templates.toml", "[[template]]\nid = \"t\"\nname = \"T\"\nbattalions = {}\n"},
                                {"pack.toml", manifest}})}),
            "eras.toml: invalid type: integer `1`, expected a sequence\n");
}

// Each input holds two or more faults and the expected text tells which check comes first.
// Reordering checks in the resolver changes these texts even if the same inputs are refused.
TEST(ResolveOrder, CompetingFaultsWithinAndAcrossTables) {
  // Repeated ids survive only within the first pack that provides a file (later packs merge
  // by id), so the base file itself is replaced here.
  EXPECT_EQ(outcome({base_with(
                {{"equipment.toml", "[[equipment]]\nid = \"rifles\"\nname = \"R\"\nunit = \"u\"\ncost = 1\n"
                                    "resources = { gold = 1 }\n"
                                    "[[equipment]]\nid = \"rifles\"\nname = \"R\"\nunit = \"u\"\ncost = 1\n"}})}),
            "invalid content: duplicate equipment id 'rifles'");
  // Positional rows are used where an id must repeat, since they are not merged by id. Battalion
  // ids are checked before references: the second "b" is reported ahead of `lasers` in the first
  // row. Templates do it the other way round within a row. Unknown names follow byte order, where
  // capitals sort before small letters, so `Uranium` comes before `zinc`. Terrain ids are matched
  // with their case, so `Mountains` is not `mountains`.
  check_cases({
      {"battalions: duplicate before unknown equipment",
       {{"battalions.toml",
         "battalion = [[\"b\", \"B\", 1, { lasers = 1 }, 1, 1, 1, 1], [\"b\", \"B\", 1, {}, 1, 1, 1, 1]]\n"}},
       "",
       "invalid content: duplicate battalion id 'b'"},
      {"templates: unknown battalion before duplicate",
       {{"templates.toml",
         "template = [[\"t\", \"T\", \"line\", { infantry = 1 }], [\"t\", \"T\", \"line\", { cavalry = 1 }]]\n"}},
       "",
       "invalid content: t refers to unknown battalion 'cavalry'"},
      {"unknown keys: the first by bytes",
       {{"equipment.toml", kEquipmentHead + "cost = 1\nresources = { zinc = 1, Uranium = 2, steel = 1 }\n"}},
       "",
       "invalid content: bad refers to unknown resource 'Uranium'"},
      {"deposit: terrain before resource",
       {{"deposits.toml",
         "[[deposit]]\nid = \"d\"\nterrain = \"Mountains\"\nresource = \"gold\"\nchance = 1\nmin = 1\nmax = 1\n"}},
       "",
       "invalid content: deposit 'd' has unknown terrain 'Mountains'"},
      {"deposit: resource before amounts",
       {{"deposits.toml",
         "[[deposit]]\nid = \"d\"\nterrain = \"ocean\"\nresource = \"gold\"\nchance = 1\nmin = 5\nmax = 1\n"}},
       "",
       "invalid content: deposit 'd' has unknown resource 'gold'"},
      {"deposit: min above max",
       {{"deposits.toml",
         "[[deposit]]\nid = \"d\"\nterrain = \"ocean\"\nresource = \"oil\"\nchance = 1\nmin = 5\nmax = 4\n"}},
       "",
       "invalid content: deposit 'd' has min > max"},
      {"fuel checked before the scenario",
       {},
       "[rules]\nfuel_resource = \"Oil\"\nscenario = 3\n",
       "invalid content: fuel resource 'Oil' is not defined"},
      {"news entry before newspapers",
       {{"news.toml", "newspapers = 1\n[[news]]\nid = \"x\"\n"}},
       "",
       "news.toml: missing field `event`\n"},
      {"newspapers before illustrations",
       {{"news.toml", "[newspapers]\nworld = 1\n"}, {"illustrations.toml", "illustration = 1\n"}},
       "",
       "news.toml: invalid type: integer `1`, expected a string\nin `world`\n"},
  });
}

// ---- Table rules.

TEST(ResolveTables, ResourcesAndCosts) {
  // Rows without id get the empty id; two of them collide.
  EXPECT_EQ(outcome({base_with({{"resources.toml", "[[resource]]\nname = \"A\"\n[[resource]]\nname = \"B\"\n"}})}),
            "invalid content: duplicate resource id ''");
  // A `remove` left in the first pack's rows is a boolean where texts are required.
  EXPECT_EQ(outcome({base_with({{"resources.toml", "[[resource]]\nid = \"x\"\nremove = true\n"}})}),
            "resources.toml: invalid type: boolean `true`, expected a string\nin `remove`\n");
  // The new rows merge with the base tables, so this load shows both the defaults of the new
  // entries and the effect of a fifth resource on existing ones.
  const Content c = load_with_base({
      {"resources.toml", "[[resource]]\nid = \"uranium\"\n"},
      {"equipment.toml", "[[equipment]]\nid = \"free\"\nname = \"F\"\nunit = \"u\"\ncost = 0\n"},
      {"constructions.toml",
       "[[construction]]\nid = \"fort\"\nname = \"Fort\"\neffect = \"infrastructure\"\ncost = 0\n"},
  });
  // Four base resources plus uranium. The check also guards `resources[4]` below, and a row
  // without a name gets an empty one.
  ASSERT_EQ(c.resources.size(), 5u);
  EXPECT_EQ(c.resources[4], (ResourceDef{"uranium", ""}));
  // A cost of 0 is raised to 1; the construction below gets the same treatment.
  EXPECT_EQ(c.equipment.back(), (EquipmentDef{"free", "F", "u", 1, {0, 0, 0, 0, 0}, 0, 0, 0}));
  // The base rifles still need one steel, and their list has grown by a zero for uranium. Amount
  // lists have one element per resource in the merged table, so adding a resource lengthens them
  // for old entries too.
  EXPECT_EQ(c.equipment[0].resources, (std::vector<std::uint64_t>{1, 0, 0, 0, 0}));
  EXPECT_EQ(c.constructions.back(), (ConstructionDef{"fort", "Fort", ConstructionEffect::infrastructure, 1}));
}

TEST(ResolveTables, TemplatesNeedABattalion) {
  // Two ways of having no battalions: an empty map and an explicit count of 0. The table is not
  // empty, so the text differs from "no template defined".
  const std::string empty_templates =
      "template = [[\"a\", \"A\", \"line\", {}], [\"b\", \"B\", \"line\", { infantry = 0 }]]\n";
  EXPECT_EQ(outcome_with_base({{"templates.toml", empty_templates}}), "invalid content: no usable division template");
  // Leaving the key out altogether is a reader fault, unlike the empty map above, because
  // `battalions` is required.
  EXPECT_EQ(outcome_with_base({{"templates.toml", "[[template]]\nid = \"t\"\nname = \"T\"\n"}}),
            "templates.toml: missing field `battalions`\n");
}

// The terrain table is indexed by the Terrain enumeration, so its order must come from kTerrainIds
// and not from the file.
TEST(ResolveTables, TerrainTakesTheFirstEntryOfEachIdInTerrainOrder) {
  std::string reordered;
  // All eight terrain ids in a scrambled order, with `hills` twice and two names, `Hills` and
  // `swamp`, that match no terrain. The unknown names are skipped without a fault.
  const std::vector<std::string> ids = {"tundra", "hills",     "Hills",  "ocean", "plains", "forest",
                                        "hills",  "mountains", "desert", "marsh", "swamp"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The movement value records the row's position, 10 + i, so the result shows which row was
    // taken.
    reordered += "[[terrain]]\nid = \"" + ids[i] + "\"\nmovement = " + std::to_string(10 + i) +
                 "\ndensity = 1\ndefense = 2\nwidth = 3\n";
  }
  // The file is replaced in the base pack itself; in an add-on, the second `hills` row would be
  // merged into the first and there would be no repeat to test.
  const Content c = load_ok({base_with({{"terrain.toml", reordered}})});
  ASSERT_EQ(c.terrain.size(), kTerrainCount);
  for (std::size_t i = 0; i < kTerrainCount; ++i) EXPECT_EQ(c.terrain[i].id, content::kTerrainIds[i].first);
  // The first `hills` is at position 1, giving 11. The wrong-case row would give 12 and the repeat
  // 16.
  EXPECT_EQ(c.terrain_def(Terrain::Hills).movement, 11u);
  EXPECT_EQ(c.terrain_def(Terrain::Tundra).movement, 10u);

  // Writes a complete terrain file except for the given ids, so the absent terrain is the sole
  // fault.
  const auto without = [](std::vector<std::string> missing) {
    std::string text;
    for (const auto& [id, terrain] : content::kTerrainIds) {
      (void)terrain;
      if (std::find(missing.begin(), missing.end(), id) != missing.end()) continue;
      text += "[[terrain]]\nid = \"" + std::string(id) + "\"\nmovement = 1\ndensity = 1\ndefense = 1\nwidth = 1\n";
    }
    return text;
  };
  EXPECT_EQ(outcome({base_with({{"terrain.toml", without({"marsh"})}})}),
            "invalid content: terrain 'marsh' is not defined");
  // `tundra` comes first in the argument, but `forest` is reported: the search follows terrain
  // order and stops at the first id it cannot find.
  EXPECT_EQ(outcome({base_with({{"terrain.toml", without({"tundra", "forest"})}})}),
            "invalid content: terrain 'forest' is not defined");
  // The one row present lacks keys, and that is reported rather than the terrains that have no
  // row.
  EXPECT_EQ(outcome({base_with({{"terrain.toml", "[[terrain]]\nid = \"ocean\"\nmovement = 1\n"}})}),
            "terrain.toml: missing field `density`\n");
}

TEST(ResolveTables, DepositsKeepTheirOrderAndRepeats) {
  // Deposits are kept as a plain sequence: no sorting and no check for repeated ids, so both
  // "sea_oil" rows stay. The first row shows that a chance and range of zero load, and that
  // `south` is false when left out. Resource names become positions, with oil at 1 and coal at 2.
  const Content c = load_with_base({{"deposits.toml", "deposit = [[\"mountain_ore\", \"ocean\", \"oil\", 0, 0, 0], "
                                                      "[\"sea_oil\", \"ocean\", \"oil\", 250, 3, 3, true], "
                                                      "[\"sea_oil\", \"ocean\", \"coal\", 1, 1, 1]]\n"}});
  // The positional items replace the base list as a whole.
  EXPECT_EQ(c.deposits, (std::vector<DepositRule>{
                            {"mountain_ore", Terrain::Ocean, ResourceId{1}, 0, 0, 0, false},
                            {"sea_oil", Terrain::Ocean, ResourceId{1}, 250, 3, 3, true},
                            {"sea_oil", Terrain::Ocean, ResourceId{2}, 1, 1, 1, false},
                        }));
}

// Eras are ordered by start year after merging, with signed years, so -50 comes before the others.
TEST(ResolveTables, ErasSortStablyByStart) {
  // The required era keys that follow `start`, shared so that the rows differ in id, name and
  // start alone.
  const std::string era_tail = "decor = \"d\"\nheading_font = \"h\"\nbody_font = \"b\"\nbody_size = 1\ncolors = {}\n";
  const Content c =
      load_with_base({{"eras.toml", "[[era]]\nid = \"interwar\"\nname = \"I\"\nstart = 1920\n" + era_tail +
                                        "[[era]]\nid = \"late\"\nname = \"L\"\nstart = 1939\n" + era_tail +
                                        "[[era]]\nid = \"ancient\"\nname = \"A\"\nstart = -50\n" + era_tail +
                                        "[[era]]\nid = \"late\"\nname = \"L2\"\nstart = 1920\n" + era_tail}});
  std::vector<std::string> order;
  // The name is joined to the id because two rows use the id "late"; "late/L2" shows that the
  // later row's name won.
  for (const EraDef& e : c.eras) order.push_back(e.id + "/" + e.name);
  // The second "late" entry of the add-on merges into the first, which then starts in 1920,
  // after the add-on's own earlier 1920 entry.
  EXPECT_EQ(order, (std::vector<std::string>{"ancient/A", "dossier/Staff dossier", "interwar/I", "late/L2",
                                             "canvas/War years", "steel/Cold War console", "crt/Electronic age"}));
  // Equal starts keep merged order: the base era before the add-on's.
  const Content same = load_with_base({{"eras.toml", "[[era]]\nid = \"x\"\nname = \"X\"\nstart = 1939\n" + era_tail}});
  // Both eras start in 1939, so only a stable sort is certain to leave "canvas" ahead of "x".
  EXPECT_EQ(same.eras[1].id, "canvas");
  EXPECT_EQ(same.eras[2].id, "x");
}

TEST(ResolveTables, FuelResource) {
  EXPECT_FALSE(load_with_base({}, "[rules]\nfuel_resource = \"\"\n").fuel.has_value());
  PackSource no_fuel = content::base_source();
  std::string& text = no_fuel["pack.toml"];
  // Cuts the assignment out of the base manifest; 21 is the length of the searched text. The base
  // pack is then loaded alone, because an add-on would not bring the key back or show anything
  // more.
  text.erase(text.find("fuel_resource = \"oil\""), 21);
  const Content c = load_ok({no_fuel});
  EXPECT_FALSE(c.fuel.has_value());
  EXPECT_EQ(c.rules.fuel_resource, "");
  // The battalion keeps its fuel use of 2 even though no fuel resource is set; the resolver does
  // not clear it.
  EXPECT_EQ(c.battalions[3].fuel, 2u);
  // The name is turned into the position of the resource, and coal is at 2.
  EXPECT_EQ(load_with_base({}, "[rules]\nfuel_resource = \"coal\"\n").fuel, std::optional<ResourceId>{ResourceId{2}});
}

// Sixteen bits number the entries 0 to 65535, so 65536 entries still fit.
TEST(ResolveTables, TooManyEntriesForSixteenBitIds) {
  std::string rows;
  rows.reserve(65537 * 24);
  // The bound is inclusive: i runs from 0 to 65536 and makes 65537 rows, one more than fits. The
  // ids differ, so the duplicate check has nothing to report.
  for (int i = 0; i <= 65536; ++i) rows += "[[resource]]\nid = \"r" + std::to_string(i) + "\"\n";
  EXPECT_EQ(outcome({base_with({{"resources.toml", rows}})}), "invalid content: more than 65536 resource entries");
}

// `dense` turns amounts keyed by id into a list with one element per id. Other tables depend on
// this to index amounts by position.
TEST(Dense, AmountsByPositionAndUnknownKeys) {
  const std::vector<std::string> ids = {"b", "a", "c"};
  // The ids are deliberately unsorted. Position 0 is "b" with 1, "a" is not mentioned and gets 0,
  // and "c" gets 3; an order taken from the keys would give something else.
  const auto ok = content::dense<std::uint64_t>({{"c", 3}, {"b", 1}}, ids, "owner", "thing");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), (std::vector<std::uint64_t>{1, 0, 3}));
  // The length follows the ids, so no ids give an empty list.
  EXPECT_TRUE(content::dense<std::uint8_t>({}, {}, "o", "k").value().empty());
  // Both keys are unknown and `z` is written first, yet `y` is reported, as the keys are visited
  // in sorted order. The last two arguments only supply words for the message.
  const auto bad = content::dense<std::uint8_t>({{"z", 1}, {"y", 1}}, {}, "o", "k");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), "invalid content: o refers to unknown k 'y'");
}

// ---- Add-on packs against the base: add, change and remove entries by id.

TEST(AddOnPacks, AddChangeRemove) {
  // Like Case, one add-on on top of the base and its expected outcome.
  struct AddOn {
    const char* what;
    Files files;
    std::string pack_extra;
    std::string expected;  // "" for a successful load
  };
  // The first and last cases are loaded again below through `cases[0]` and `cases.back()`, so new
  // cases belong in between. References are checked after merging: to expose the deposit that uses
  // rubber, one add-on must also remove the trucks, the two battalions that need them and the two
  // templates that need those battalions. An empty list clears a table, and removing an unknown id
  // does nothing.
  const std::vector<AddOn> cases = {
      {"add a resource", {{"resources.toml", "[[resource]]\nid = \"aluminium\"\nname = \"Aluminium\"\n"}}, "", ""},
      {"change one rule", {}, "[rules]\nfactory_output = 6000\n", ""},
      {"remove a resource still used by equipment",
       {{"resources.toml", "[[resource]]\nid = \"rubber\"\nremove = true\n"}},
       "",
       "invalid content: trucks refers to unknown resource 'rubber'"},
      {"remove a battalion still used by a template",
       {{"battalions.toml", "[[battalion]]\nid = \"artillery\"\nremove = true\n"}},
       "",
       "invalid content: infantry_division refers to unknown battalion 'artillery'"},
      {"remove a terrain",
       {{"terrain.toml", "[[terrain]]\nid = \"desert\"\nremove = true\n"}},
       "",
       "invalid content: terrain 'desert' is not defined"},
      {"remove a deposit's resource after freeing the equipment",
       {{"resources.toml", "[[resource]]\nid = \"rubber\"\nremove = true\n"},
        {"equipment.toml", "[[equipment]]\nid = \"trucks\"\nremove = true\n"},
        {"battalions.toml",
         "[[battalion]]\nid = \"motorized\"\nremove = true\n[[battalion]]\nid = \"armor\"\nremove = true\n"},
        {"templates.toml", "[[template]]\nid = \"motorized_division\"\nremove = true\n"
                           "[[template]]\nid = \"armored_division\"\nremove = true\n"}},
       "",
       "invalid content: deposit 'forest_rubber' has unknown resource 'rubber'"},
      {"remove every template", {{"templates.toml", "template = []\n"}}, "", "invalid content: no template defined"},
      {"remove an entry that does not exist",
       {{"equipment.toml", "[[equipment]]\nid = \"lasers\"\nremove = true\n"}},
       "",
       ""},
      {"add a template naming a new battalion",
       {{"battalions.toml", "[[battalion]]\nid = \"cavalry\"\nname = \"C\"\nmanpower = 1\nspeed = 1\nattack = 1\n"
                            "defense = 1\nwidth = 1\n"},
        {"templates.toml",
         "[[template]]\nid = \"cav\"\nname = \"Cav\"\nrole = { mobile = {} }\nbattalions = { cavalry = 2 }\n"}},
       "",
       ""},
  };
  for (const AddOn& c : cases) {
    EXPECT_EQ(outcome_with_base(c.files, c.pack_extra), c.expected) << c.what;
  }

  const Content& base = *Content::base();
  const Content added = load_with_base(cases[0].files);
  // Aluminium is appended at position 4, so the positions of the base resources do not move.
  ASSERT_EQ(added.resources.size(), 5u);
  for (const EquipmentDef& e : added.equipment) EXPECT_EQ(e.resources.size(), 5u) << e.id;
  // The four base amounts stay in place and a zero is added for aluminium.
  EXPECT_EQ(added.equipment[2].resources, (std::vector<std::uint64_t>{1, 1, 0, 1, 0}));

  const Content changed = load_with_base({}, "[rules]\nfactory_output = 6000\n");
  // The expected rules are the base rules with one field changed, so an add-on that disturbed
  // another rule would fail the comparison.
  Rules expected = base.rules;
  expected.factory_output = 6000;
  EXPECT_EQ(changed.rules, expected);
  EXPECT_EQ(changed.scenario, base.scenario);
  EXPECT_EQ(changed.packs.size(), 2u);

  const Content cavalry = load_with_base(cases.back().files);
  // The role was written in its table form, `{ mobile = {} }`. Cavalry is the fifth battalion, so
  // its count of 2 is the last number.
  EXPECT_EQ(cavalry.templates.back(), (TemplateDef{"cav", "Cav", TemplateRole::mobile, {0, 0, 0, 0, 2}}));
  // Base templates also gain a count for the new battalion, which keeps their lists as long as the
  // battalion table.
  for (const TemplateDef& t : cavalry.templates) EXPECT_EQ(t.battalions.size(), 5u);
}

// Rows that name an existing id overwrite just the keys they give. This holds one level down as
// well: `min` and `colors` are merged key by key instead of being replaced.
TEST(AddOnPacks, PartialChangesKeepTheRestOfAnEntry) {
  const Content& base = *Content::base();
  const Content c = load_with_base({
      {"terrain.toml", "[[terrain]]\nid = \"forest\"\nmovement = 99\n"},
      {"news.toml", "[[news]]\nid = \"rout\"\nmin = { destroyed = 3 }\n[newspapers]\nworld = \"Globe\"\n"},
      {"eras.toml", "[[era]]\nid = \"canvas\"\ncolors = { panel = \"#000000\" }\n"},
  });
  // The expected entries here and below start as base copies with the single change applied, so a
  // lost or reset field shows up as a difference.
  TerrainDef forest = base.terrain_def(Terrain::Forest);
  forest.movement = 99;
  EXPECT_EQ(c.terrain_def(Terrain::Forest), forest);
  // The positions are those of the base pack: "rout" is news entry 3, and further down "canvas" is
  // era 1. Reordering the base files means changing these indexes.
  NewsDef rout = base.news[3];
  rout.min["destroyed"] = 3;
  EXPECT_EQ(c.news[3], rout);
  EXPECT_EQ(c.newspapers.names, base.newspapers.names);
  EXPECT_EQ(c.newspapers.world, "Globe");
  EraDef canvas = base.eras[1];
  canvas.colors["panel"] = "#000000";
  EXPECT_EQ(c.eras[1], canvas);
}

// ---- The fingerprint.

Content base_copy() { return *Content::base(); }

TEST(Fingerprint, PresentationDataDoesNotCount) {
  const std::uint64_t base = content::fingerprint(base_copy());
  // One fresh copy per change, so no change can hide or cancel another.
  std::vector<Content> variants(6, base_copy());
  variants[0].eras.pop_back();
  variants[1].news[0].headlines.push_back("Extra!");
  variants[2].newspapers.world = "Other";
  variants[3].illustrations.push_back({"i", "f", {}, {}, "", ""});
  // The display name of a pack is left out, while its version counts, as the next test shows.
  variants[4].packs[0].name = "Renamed";
  // The stored fingerprint is not an input to its own calculation; otherwise computing it again on
  // loaded content would give a different number.
  variants[5].fingerprint = 12345;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    EXPECT_EQ(content::fingerprint(variants[i]), base) << i;
  }
  // Reordering entries of the files the fingerprint leaves out or fixes in order, or keys
  // of an inline map, changes nothing either.
  PackSource reordered = content::base_source();
  std::string& terrain = reordered["terrain.toml"];
  const auto first = terrain.find("[[terrain]]");
  const auto second = terrain.find("[[terrain]]", first + 1);
  // Moves the first terrain row behind the others and drops what stood before it. The right side
  // is built completely before the assignment, so reading from `terrain` there is fine. The result
  // is the same because the resolver restores terrain order.
  terrain = terrain.substr(second) + "\n" + terrain.substr(first, second - first);
  std::string& equipment = reordered["equipment.toml"];
  // 23 is the length of the searched text. The amounts are turned into positions by resource, so
  // the order in which the keys are written is lost before the fingerprint is taken.
  equipment.replace(equipment.find("{ steel = 2, coal = 1 }"), 23, "{ coal = 1, steel = 2 }");
  std::string& eras = reordered["eras.toml"];
  // The same rotation for eras: the text from the second header on, followed by the first era.
  eras = eras.substr(eras.find("[[era]]", eras.find("[[era]]") + 1)) + "\n" +
         eras.substr(eras.find("[[era]]"), eras.find("[[era]]", eras.find("[[era]]") + 1) - eras.find("[[era]]"));
  // Compares the value stored by a whole load with one computed directly, so it also shows that
  // the loader uses the same calculation.
  EXPECT_EQ(load_ok({reordered}).fingerprint, base);
}

// The counterpart of the test above: each change here must alter the number.
TEST(Fingerprint, GameDataCounts) {
  const Content& base = *Content::base();
  std::vector<Content> variants(4, base_copy());
  variants[0].packs[0].version = "0.1.1";
  variants[1].packs[0].requires_.push_back("x");
  // The order of deposits counts, in line with the resolver keeping them in the order written.
  std::swap(variants[2].deposits[0], variants[2].deposits[1]);
  variants[3].rules.fuel_resource = "coal";
  for (std::size_t i = 0; i < variants.size(); ++i) {
    EXPECT_NE(content::fingerprint(variants[i]), base.fingerprint) << i;
  }
  // An add-on that changes no table still changes the packs.
  EXPECT_NE(load_with_base({}).fingerprint, base.fingerprint);
  // Load order is part of it: two add-ons in either order.
  PackSource a = addon({});
  PackSource b = addon({});
  b["pack.toml"] = "id = \"b\"\nname = \"B\"\nversion = \"1\"\n";
  const auto ab = load_ok({content::base_source(), a, b});
  PackSource c = b;
  c["pack.toml"] = "id = \"0\"\nname = \"B\"\nversion = \"1\"\n";
  const auto a0 = load_ok({content::base_source(), a, c});
  EXPECT_NE(ab.fingerprint, a0.fingerprint);
  // Moving a resource changes every position that refers to it.
  PackSource moved = content::base_source();
  // The same four resources with oil moved to the front: steel goes from position 0 to 1 and oil
  // from 1 to 0. Names and rules are unchanged, but amount lists and deposits that use positions
  // now read differently.
  moved["resources.toml"] =
      "[[resource]]\nid = \"oil\"\nname = \"Oil\"\n[[resource]]\nid = \"steel\"\nname = \"Steel\"\n"
      "[[resource]]\nid = \"coal\"\nname = \"Coal\"\n[[resource]]\nid = \"rubber\"\nname = \"Rubber\"\n";
  EXPECT_NE(load_ok({moved}).fingerprint, base.fingerprint);
}

// The fingerprint is taken over a text form of the content, so its exact spelling matters: a
// change in key order, escaping or number form would change the fingerprint of unchanged data.
TEST(Fingerprint, TextEndsWithClearedPresentationAndFuel) {
  Content c = base_copy();
  const std::string with_fuel = content::fingerprint_text(c);
  // The presentation tables are written as empty values with their keys still there, although the
  // base pack has eras and news. Fuel appears as the position of oil, 1.
  EXPECT_TRUE(
      with_fuel.ends_with(R"("eras":[],"fuel":1,"news":[],"newspapers":{"names":[],"world":""},"illustrations":[]})"));
  // A deposit names its terrain in text but gives its resource as a number, here 0 for the first
  // resource.
  EXPECT_NE(
      with_fuel.find(
          R"({"id":"mountain_ore","terrain":"Mountains","resource":0,"chance":60,"min":2,"max":6,"south":false})"),
      std::string::npos);
  c.fuel.reset();
  // Without fuel the key stays and holds null instead of being dropped.
  EXPECT_NE(content::fingerprint_text(c).find(R"("fuel":null)"), std::string::npos);
  c.packs[0].id = "a\"b\\c\n\x01/\x7f";
  // The expected text is in three pieces because raw literals do not interpret escapes: they hold
  // the backslashes as they are, while the byte 0x7f needs an ordinary literal.
  EXPECT_NE(content::fingerprint_text(c).find(R"("id":"a\"b\\c\n\u0001/)"
                                              "\x7f"
                                              R"(")"),
            std::string::npos);
}

// The manifest goes through the same record reader before anything is merged.
TEST(RecordReader, PackInfoTexts) {
  // A manifest text and the message it must give.
  struct Manifest {
    std::string text;
    std::string expected;  // "" when it reads
  };
  // The first text shows that other sections are ignored when the manifest keys are read. In the
  // fourth, `id`, `version` and the missing `name` are all at fault, and the bad value with the
  // smallest key is reported.
  const std::vector<Manifest> manifests = {
      {"id = \"a\"\nname = \"A\"\nversion = \"1\"\n[rules]\nx = 1\n", ""},
      {"id = \"a\"\nname = \"A\"\n", "missing field `version`\n"},
      {"name = \"A\"\n", "missing field `id`\n"},
      {"id = 5\nversion = 2\n", "invalid type: integer `5`, expected a string\nin `id`\n"},
      {"id = \"a\"\nname = \"A\"\nversion = \"1\"\nrequires = \"b\"\n",
       "invalid type: string \"b\", expected a sequence\nin `requires`\n"},
      {"id = \"a\"\nname = \"A\"\nversion = \"1\"\nrequires = [\"b\", 3]\n",
       "invalid type: integer `3`, expected a string\nin `requires`\n"},
  };
  for (const Manifest& m : manifests) {
    const auto table = content::parse("pack.toml", m.text);
    // A parse failure ends the test here, because `table.value()` is used right after.
    ASSERT_TRUE(table.ok()) << m.text;
    const auto info = content::read_pack_info(table.value());
    // `message()` gives the fault without the file name that `display()` puts in front in the load
    // tests.
    EXPECT_EQ(info.ok() ? std::string() : info.error().message(), m.expected) << m.text;
  }
  const auto full = content::read_pack_info(
      content::parse("pack.toml", "id = \"a\"\nname = \"A\"\nversion = \"1\"\nrequires = [\"b\", \"b\"]\n").value());
  // Repeated names in `requires` are passed on as written; reading the manifest does not remove
  // them.
  EXPECT_EQ(full.value(), (PackInfo{"a", "A", "1", {"b", "b"}}));
}

TEST(ResolveTables, PresentationListsKeepRepeatsAndMayBeEmptied) {
  const std::string era =
      "[[era]]\nid = \"e\"\nname = \"E\"\nstart = 1\ndecor = \"d\"\nheading_font = \"h\"\nbody_font = \"b\"\n"
      "body_size = 1\ncolors = {}\n";
  // The repeats are placed in the base pack's own files, where rows are not merged by id. Eras,
  // news and illustrations have no duplicate check, unlike resources or battalions.
  const Content repeats = load_ok({base_with({
      {"eras.toml", era + era},
      {"news.toml", "[[news]]\nid = \"n\"\nevent = \"a\"\n[[news]]\nid = \"n\"\nevent = \"b\"\n"},
      {"illustrations.toml", "[[illustration]]\nid = \"i\"\nfile = \"a\"\neras = [\"nowhere\"]\n"
                             "[[illustration]]\nid = \"i\"\nfile = \"b\"\n"},
  })});
  EXPECT_EQ(repeats.eras.size(), 2u);
  ASSERT_EQ(repeats.news.size(), 2u);
  EXPECT_EQ(repeats.news[1].event, "b");
  ASSERT_EQ(repeats.illustrations.size(), 2u);
  // No era is called "nowhere", and the load still succeeds: the eras of an illustration are kept
  // as plain texts and not looked up.
  EXPECT_EQ(repeats.illustrations[0].eras, (std::vector<std::string>{"nowhere"}));

  // An empty list in an add-on clears the base entries instead of adding nothing. `names` is
  // cleared in the same way, while `world`, which is not mentioned, keeps its base value.
  const Content emptied = load_with_base({{"news.toml", "news = []\n[newspapers]\nnames = []\n"}});
  EXPECT_TRUE(emptied.news.empty());
  EXPECT_EQ(emptied.newspapers, (Newspapers{{}, "World Press Review"}));
}

}  // namespace
}  // namespace vardeck
