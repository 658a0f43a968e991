/*
 * Follows content packs from TOML text to a loaded Content, stage by stage: parsing, reading
 * manifests, ordering packs, merging their tables and resolving the result. Packs are built as
 * maps from file name to text and given to single stages or to Content::load. The order of the
 * stages matters because the first failure is the one reported, and the tests hold the staged
 * calls and the full load to the same error. Ordered packs keep pointers to their sources, so the
 * source list has to outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/base.hpp"
#include "sim/content/load.hpp"

using namespace vardeck;
using namespace vardeck::content;

namespace {

using E = ContentError;

// The requirements are pasted between the brackets as they are, so callers pass quoted TOML items:
// "'b', 'zz'" gives requires = ['b', 'zz']. The id comes first because a later test looks for it
// at the start of the text, and the final newline lets tests append keys and tables.
std::string manifest(const std::string& id, const std::string& requires_list = "") {
  return "id = '" + id + "'\nname = 'Pack " + id + "'\nversion = '1.0'\nrequires = [" + requires_list + "]\n";
}

// A pack with a manifest and no other file, enough for tests about ids and requirements.
PackSource pack(const std::string& id, const std::string& requires_list = "") {
  return PackSource{{"pack.toml", manifest(id, requires_list)}};
}

std::vector<std::string> ids(const std::vector<ManifestedPack>& packs) {
  std::vector<std::string> out;
  for (const ManifestedPack& p : packs) out.push_back(p.info.id);
  return out;
}

// The error a list of packs meets before resolution, or none.
std::optional<ContentError> pre_resolution_error(const std::vector<PackSource>& packs) {
  // Each stage runs only if the one before it succeeded, so an error in a manifest hides a cycle,
  // and a cycle hides a syntax error in another file.
  auto read = read_manifests(packs);
  if (!read.ok()) return read.error();
  auto ordered = order_packs(std::move(read).value());
  if (!ordered.ok()) return ordered.error();
  auto merged = merge_packs(ordered.value());
  if (!merged.ok()) return merged.error();
  // No error up to here does not mean that the packs load: resolution can still refuse them, as it
  // does for an empty list.
  return std::nullopt;
}

std::string parse_message(const std::string& text) {
  auto parsed = parse("label.toml", text);
  EXPECT_FALSE(parsed.ok());
  // ASSERT macros need a function returning void, so an unexpected success is recorded by the
  // EXPECT above and the helper leaves early, before it would read an error that does not exist.
  if (parsed.ok()) return "";
  const auto* p = std::get_if<E::Parse>(&parsed.error().kind);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(p->file, "label.toml");
  return p ? p->message : "";
}

// With position 0, rfind can match at the very start and nowhere else, so it does not search the
// rest of a long message.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST(ContentError, DisplayAndDebugTexts) {
  struct Case {
    ContentError error;
    std::string display;
    std::string debug;
  };
  const std::vector<Case> cases = {
      {E::Parse{"base/terrain.toml", "bad \"x\"\n"}, "base/terrain.toml: bad \"x\"\n",
       R"(Parse { file: "base/terrain.toml", message: "bad \"x\"\n" })"},
      {E::MissingManifest{}, "a content pack has no pack.toml", "MissingManifest"},
      {E::MissingDependency{"extra", "core"}, "pack 'extra' requires 'core', which is not installed",
       R"(MissingDependency { pack: "extra", requires: "core" })"},
      {E::DependencyCycle{{"b", "a", "c"}}, "content packs depend on each other: b, a, c",
       R"(DependencyCycle(["b", "a", "c"]))"},
      {E::DuplicatePack{"base"}, "content pack 'base' is installed twice", R"(DuplicatePack("base"))"},
      {E::Invalid{"no resource defined"}, "invalid content: no resource defined", R"(Invalid("no resource defined"))"},
      {E::Invalid{"tab\there\\ \x01"}, "invalid content: tab\there\\ \x01", R"(Invalid("tab\there\\ \u{1}"))"},
      // C1 controls (U+0085 here) are control characters as well; other UTF-8 text stays as it is.
      {E::DuplicatePack{"a\xc2\x85"
                        "b\xc2\xa0\x7f"},
       "content pack 'a\xc2\x85"
       "b\xc2\xa0\x7f' is installed twice",
       R"(DuplicatePack("a\u{85}b)"
       "\xc2\xa0"
       R"(\u{7f}"))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(ContentParse, Toml11MultiLineInlineTableAndSortedKeys) {
  // Line breaks, a comment and a trailing comma inside an inline table are allowed by TOML 1.1 and
  // refused by 1.0, so this input tells which version the parser follows.
  auto parsed = parse("x.toml", "zeta = 1\n"
                                "amounts = {\n"
                                "  steel = 2,   # comment inside\n"
                                "  oil = 1,\n"
                                "}\n"
                                "Alpha = 'upper first'\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error().display();
  const Table& top = parsed.value();
  std::vector<std::string> keys;
  for (const auto& [key, value] : top) keys.push_back(key);
  // Keys come out in byte order and not in file order: "Alpha" precedes "amounts" because 'A' is
  // 0x41 and 'a' is 0x61.
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "amounts", "zeta"}));
  EXPECT_EQ(top.at("amounts"), Value(Table{{"oil", Value(1)}, {"steel", Value(2)}}));
}

TEST(ContentParse, ValueKinds) {
  auto parsed = parse("x.toml", "s = 'text'\ni = -7\nf = 2.5\nb = true\n"
                                "odt = 1979-05-27T07:32:00.5-07:30\nld = 1979-05-27\nlt = 07:32:00\n"
                                "a = [1, 'mixed']\n[t]\nk = 1\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error().display();
  const Table& top = parsed.value();
  EXPECT_EQ(top.at("s"), Value("text"));
  EXPECT_EQ(top.at("i"), Value(-7));
  EXPECT_EQ(top.at("f"), Value(2.5));
  EXPECT_EQ(top.at("b"), Value(true));
  // The fraction is kept in nanoseconds, so .5 becomes 500000000, and the offset in minutes with
  // its sign: -07:30 is -(7 * 60 + 30) = -450.
  EXPECT_EQ(top.at("odt"), Value(DateTime{LocalDate{1979, 5, 27}, LocalTime{7, 32, 0, 500000000}, -450}));
  // One type serves all date and time forms. The parts that the text does not give stay empty,
  // here the time and the offset, so a bare date differs from midnight of that day.
  EXPECT_EQ(top.at("ld"), Value(DateTime{LocalDate{1979, 5, 27}, std::nullopt, std::nullopt}));
  EXPECT_EQ(top.at("lt"), Value(DateTime{std::nullopt, LocalTime{7, 32, 0, 0}, std::nullopt}));
  EXPECT_EQ(top.at("a"), Value(Array{Value(1), Value("mixed")}));
  EXPECT_EQ(top.at("t"), Value(Table{{"k", Value(1)}}));
}

TEST(ContentParse, SyntaxErrorReport) {
  const std::string message = parse_message("a = 1\nb = = 2\n");
  EXPECT_TRUE(starts_with(message, "TOML parse error at line 2, column ")) << message;
  // The report quotes the offending source line behind its number.
  EXPECT_NE(message.find("\n2 | b = = 2\n"), std::string::npos) << message;
  EXPECT_EQ(message.back(), '\n');
  // Duplicate keys are a syntax error of the document, not a merge.
  EXPECT_TRUE(starts_with(parse_message("a = 1\na = 2\n"), "TOML parse error at line 2, column "));
}

TEST(ContentParse, HostileNestingIsRefusedNotOverflowed) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // The array limit lies between 128, accepted below, and 129, refused here. Other forms add up: a
  // hundred inline tables with 61 key parts each are 6100 levels deep, though no single key is
  // long. In the last text the header and the key have 101 parts each, which passes alone but
  // makes 202 together.
  const std::vector<std::string> hostile = {
      repeat("a.", 200000) + "b = 1\n",
      "[" + repeat("a.", 200000) + "b]\n",
      "[[" + repeat("a.", 200000) + "b]]\n",
      "x = " + repeat("[", 200) + repeat("]", 200) + "\n",
      "x = " + repeat("[", 129) + repeat("]", 129) + "\n",
      "x = " + repeat("{a = ", 200) + "1" + repeat("}", 200) + "\n",
      // Each level's dotted key stays short; together they are deep.
      "x = " + repeat("{" + repeat("k.", 60) + "a = ", 100) + "1" + repeat("}", 100) + "\n",
      "[" + repeat("h.", 100) + "h]\n" + repeat("k.", 100) + "v = 1\n",
  };
  for (const std::string& text : hostile) {
    const std::string message = parse_message(text);
    // Failure output is cut to 200 characters because a message may quote its source line, and
    // some of these lines are hundreds of kilobytes long.
    EXPECT_TRUE(starts_with(message, "TOML parse error at line ")) << message.substr(0, 200);
    EXPECT_NE(message.find("nested deeper than"), std::string::npos) << message.substr(0, 200);
  }
  // Ordinary nesting, dots inside strings and comments, and floats are not counted as depth.
  const std::vector<std::string> fine = {
      repeat("a.", 60) + "b = 1\n",
      "x = " + repeat("[", 128) + repeat("]", 128) + "\n",
      "s = '" + repeat(".", 5000) + "'\n# " + repeat(".", 5000) + "\n\"" + repeat(".", 5000) + "\" = 1\n",
      "v = [" + repeat("1.5, ", 2000) + "2.5]\n",
      "m = '''\n[" + repeat("a.", 5000) + "]\n'''\n",
  };
  for (const std::string& text : fine) {
    auto parsed = parse("ok.toml", text);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().display().substr(0, 300));
  }
}

TEST(ContentManifest, ReaderMessages) {
  struct Case {
    const char* text;
    std::string message;  // empty: reads
  };
  // Unknown keys and tables are ignored, as pack.toml also carries rules and other tables. A wrong
  // type adds a second line naming the key, a missing field does not. In the last case "version"
  // is wrong too and comes first in the text, but "id" is reported because it sorts first.
  const std::vector<Case> cases = {
      {"id = 'a'\nname = 'A'\nversion = '1'\n", ""},
      {"id = 'a'\nname = 'A'\nversion = '1'\nextra = 5\n[rules]\nx = 1\n", ""},
      {"id = 'a'\nname = 'A'\n", "missing field `version`\n"},
      {"version = '1'\n", "missing field `id`\n"},
      {"id = 5\nname = 'A'\nversion = '1'\n", "invalid type: integer `5`, expected a string\nin `id`\n"},
      {"id = 'a'\nname = 'A'\nversion = 1.5\n",
       "invalid type: floating point `1.5`, expected a string\nin `version`\n"},
      {"id = 'a'\nname = 'A'\nversion = '1'\nrequires = 'base'\n",
       "invalid type: string \"base\", expected a sequence\nin `requires`\n"},
      {"id = 'a'\nname = 'A'\nversion = '1'\nrequires = ['base', true]\n",
       "invalid type: boolean `true`, expected a string\nin `requires`\n"},
      // Values are read before missing keys are looked for, in byte order of the keys.
      {"name = []\n", "invalid type: sequence, expected a string\nin `name`\n"},
      {"id = 'a'\nname = 1979-05-27T07:32:00.25-07:30\nversion = '1'\n",
       "invalid type: datetime `1979-05-27T07:32:00.25-07:30`, expected a string\nin `name`\n"},
      {"id = 'a'\nname = 07:32:00\nversion = '1'\n",
       "invalid type: datetime `07:32:00`, expected a string\nin `name`\n"},
      {"version = {}\nid = 1\n", "invalid type: integer `1`, expected a string\nin `id`\n"},
  };
  for (const Case& c : cases) {
    auto top = parse("pack.toml", c.text);
    // The texts are all valid TOML, so a failure here would mean a parser problem and not one of
    // the manifest reader.
    ASSERT_TRUE(top.ok()) << c.text;
    auto info = read_manifest(top.value());
    if (c.message.empty()) {
      EXPECT_TRUE(info.ok()) << c.text << (info.ok() ? "" : info.error());
    } else {
      ASSERT_FALSE(info.ok()) << c.text;
      EXPECT_EQ(info.error(), c.message) << c.text;
    }
  }
  auto top = parse("pack.toml", "id = ''\nname = 'N'\nversion = 'v'\nrequires = ['x', 'x']\n");
  auto info = read_manifest(top.value());
  ASSERT_TRUE(info.ok());
  // The reader checks types and presence, not sense: an empty id and a repeated requirement pass
  // through unchanged.
  EXPECT_EQ(info.value(), (PackInfo{"", "N", "v", {"x", "x"}}));
  top = parse("pack.toml", "id = 'a'\nname = 'N'\nversion = 'v'\n");
  // Leaving out "requires" is the same as giving an empty list. The field ends in an underscore
  // because requires is a keyword since C++20.
  EXPECT_TRUE(read_manifest(top.value()).value().requires_.empty());
}

TEST(ContentLoad, PrecedenceOfChecks) {
  const std::string broken_syntax = "id = 'x\n";
  struct Case {
    const char* name;
    std::vector<PackSource> packs;
    ContentError expected;
  };
  // An expected Parse error with an empty message stands for a TOML syntax error whose exact
  // wording is not compared. Several cases hold two faults to show which wins: "a" requires 'b',
  // which exists, and 'zz', which does not, so 'zz' is reported before the missing 'yy' of the
  // later pack. A cycle also lists packs that merely depend on it, such as "c" requiring "a".
  const std::vector<Case> cases = {
      {"pack without files", {pack("a"), PackSource{}}, E::MissingManifest{}},
      {"missing manifest before later broken packs",
       {pack("a"), PackSource{{"terrain.toml", "x = 1"}}, PackSource{{"pack.toml", broken_syntax}}},
       E::MissingManifest{}},
      {"manifest syntax is labelled pack.toml",
       {pack("a"), PackSource{{"pack.toml", "id = 'b'\n[rules\n"}}},
       E::Parse{"pack.toml", ""}},
      {"manifest record error",
       {PackSource{{"pack.toml", "id = 'a'\nname = 'A'\n"}}},
       E::Parse{"pack.toml", "missing field `version`\n"}},
      {"duplicate id carries the id", {pack("a"), pack("b"), pack("a")}, E::DuplicatePack{"a"}},
      {"first pack's record error before a later duplicate",
       {PackSource{{"pack.toml", "id = 'a'\n"}}, pack("a"), pack("a")},
       E::Parse{"pack.toml", "missing field `name`\n"}},
      {"missing requirement, packs in input order then listed order",
       {pack("a", "'b', 'zz'"), pack("b", "'yy'")},
       E::MissingDependency{"a", "zz"}},
      {"missing requirement before a cycle",
       {pack("a", "'b'"), pack("b", "'a'"), pack("c", "'nope'")},
       E::MissingDependency{"c", "nope"}},
      {"cycle lists unplaced packs in input order",
       {pack("b", "'a'"), pack("a", "'b'"), pack("c", "'a'")},
       E::DependencyCycle{{"b", "a", "c"}}},
      {"self requirement is a cycle", {pack("base"), pack("self", "'self'")}, E::DependencyCycle{{"self"}}},
      {"cycle before file syntax",
       {PackSource{{"pack.toml", manifest("a", "'a'")}, {"resources.toml", "[[["}}},
       E::DependencyCycle{{"a"}}},
      {"file syntax labelled with pack id and file",
       {pack("base"), PackSource{{"pack.toml", manifest("mod", "'base'")}, {"terrain.toml", "x = \n"}}},
       E::Parse{"mod/terrain.toml", ""}},
      {"earlier file of the same pack reported first",
       {pack("base"),
        PackSource{{"pack.toml", manifest("mod", "'base'")}, {"terrain.toml", "x = \n"}, {"equipment.toml", "y = \n"}}},
       E::Parse{"mod/equipment.toml", ""}},
      {"packs earlier in load order reported first, whatever the input order",
       {PackSource{{"pack.toml", manifest("late", "'early'")}, {"eras.toml", "= 1"}},
        PackSource{{"pack.toml", manifest("early")}, {"terrain.toml", "= 1"}}},
       E::Parse{"early/terrain.toml", ""}},
  };
  for (const Case& c : cases) {
    auto got = pre_resolution_error(c.packs);
    ASSERT_TRUE(got.has_value()) << c.name;
    // For syntax errors the file label and the start of the message are enough, so the test does
    // not depend on the parser's wording.
    if (const auto* want = std::get_if<E::Parse>(&c.expected.kind); want && want->message.empty()) {
      const auto* parse_error = std::get_if<E::Parse>(&got->kind);
      ASSERT_NE(parse_error, nullptr) << c.name << ": " << got->debug();
      EXPECT_EQ(parse_error->file, want->file) << c.name;
      EXPECT_TRUE(starts_with(parse_error->message, "TOML parse error at line ")) << c.name;
    } else {
      EXPECT_EQ(*got, c.expected) << c.name << ": " << got->debug();
    }
    // The full load reports the same first failure.
    auto loaded = Content::load(c.packs);
    ASSERT_FALSE(loaded.ok()) << c.name;
    // Here the syntax message is compared in full, since both ways run on the same input.
    EXPECT_EQ(loaded.error(), *got) << c.name;
  }
}

TEST(ContentLoad, IdsDifferingInCaseAreDifferentPacks) {
  // Ids are compared byte for byte, so these two are not reported as duplicates.
  EXPECT_EQ(pre_resolution_error({pack("Base"), pack("base")}), std::nullopt);
}

TEST(ContentLoad, NoPacksFailInResolution) {
  // An empty list passes reading, ordering and merging without an error. It fails only in the full
  // load, where no resource is found.
  EXPECT_EQ(pre_resolution_error({}), std::nullopt);
  auto loaded = Content::load({});
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().display(), "invalid content: no resource defined");
}

TEST(ContentLoad, BaseWithAddOnPacks) {
  // "Equipment.toml" with a capital E is not a known file name. Its text is broken TOML on
  // purpose: if names were matched without regard to case, the load would fail.
  const PackSource mod{{"pack.toml", "id = 'mod'\nname = 'Modded'\nversion = '2.0'\nrequires = ['base']\n"
                                     "[rules]\nfactory_output = 6000\n"},
                       {"Equipment.toml", "not read = = ["}};
  const PackSource zed{{"pack.toml", "id = 'zed'\nname = 'Zed'\nversion = 'z'\n"}};
  const std::shared_ptr<const Content> base = Content::base();

  const std::vector<std::vector<PackSource>> inputs = {
      {mod, zed, base_source()}, {base_source(), mod, zed}, {zed, base_source(), mod}};
  std::optional<std::uint64_t> fingerprint;
  for (const auto& packs : inputs) {
    auto loaded = Content::load(packs);
    ASSERT_TRUE(loaded.ok()) << loaded.error().display();
    const Content& content = loaded.value();
    // All three input orders lead to base, zed, mod. Base and zed require nothing and are placed
    // in the first pass by id; mod has to wait for base, although "mod" sorts before "zed".
    EXPECT_EQ(content.packs,
              (std::vector<PackInfo>{base->packs.at(0), {"zed", "Zed", "z", {}}, {"mod", "Modded", "2.0", {"base"}}}));
    // The expected rules are those of the base with one value changed, which shows that a pack
    // overrides single keys and keeps the rest of the table.
    Rules rules = base->rules;
    rules.factory_output = 6000;
    EXPECT_EQ(content.rules, rules);
    EXPECT_EQ(content.scenario, base->scenario);
    EXPECT_EQ(content.equipment, base->equipment);
    // The load order, not the input order, decides the fingerprint.
    if (fingerprint) {
      // The first round has nothing to compare with and just stores its value; later rounds must
      // reproduce it.
      EXPECT_EQ(content.fingerprint, *fingerprint);
    }
    fingerprint = content.fingerprint;
  }
  EXPECT_NE(*fingerprint, base->fingerprint);
}

TEST(ContentOrder, ByPassesThenIdBytes) {
  struct Case {
    std::vector<PackSource> packs;
    std::vector<std::string> order;
  };
  // A pass places the packs whose requirements were met in earlier passes, sorted by id. With c
  // needing b and b needing a, the first pass takes a and d, the second b and the third c, hence
  // "a", "d", "b", "c". In the first case "a" comes last despite its id because it waits for base.
  const std::vector<Case> cases = {
      {{pack("base"), pack("z"), pack("a", "'base'")}, {"base", "z", "a"}},
      {{pack("a", "'base'"), pack("z"), pack("base")}, {"base", "z", "a"}},
      // Upper-case letters sort before lower-case ones; a proper prefix first.
      {{pack("b"), pack("B"), pack("ab"), pack("a")}, {"B", "a", "ab", "b"}},
      // A pack made ready within a pass waits for the next pass.
      {{pack("c", "'b'"), pack("b", "'a'"), pack("a"), pack("d")}, {"a", "d", "b", "c"}},
      // A pack may require one given after it; repeated requirements are harmless.
      {{pack("mod", "'base', 'base'"), pack("base")}, {"base", "mod"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    auto read = read_manifests(c.packs);
    ASSERT_TRUE(read.ok());
    auto ordered = order_packs(std::move(read).value());
    ASSERT_TRUE(ordered.ok()) << ordered.error().debug();
    EXPECT_EQ(ids(ordered.value()), c.order);
    // Each ordered pack still points at its own files.
    for (const ManifestedPack& p : ordered.value()) {
      // Sorting moves the records, so each pointer must still lead to the manifest that its id was
      // read from. The closing quote and newline in the pattern keep "a" from matching "ab".
      EXPECT_EQ(p.source->at("pack.toml").rfind("id = '" + p.info.id + "'\n", 0), 0u) << p.info.id;
    }
  }
}

TEST(ContentLoad, MergeStepTablesAndManifests) {
  // The add-on is given first and still merges second, since it requires base. It overrides one
  // rule, adds gold and removes steel, which exists only once the base rows are in place.
  const std::vector<PackSource> packs = {
      PackSource{{"pack.toml", manifest("mod", "'base'") + "extra = 'kept'\n[rules]\nfactory_output = 6000\n"},
                 {"resources.toml", "[[resource]]\nid = 'gold'\n[[resource]]\nid = 'steel'\nremove = true\n"},
                 {"equipmnet.toml", "this is not toml at all ["}},
      PackSource{{"pack.toml", manifest("base") + "[rules]\nfactory_output = 4500\nconstruction_output = 5000\n"
                                                  "[scenario]\nstart_year = 1936\n"},
                 {"resources.toml", "[[resource]]\nid = 'steel'\n[[resource]]\nid = 'oil'\n"}},
  };
  auto read = read_manifests(packs);
  ASSERT_TRUE(read.ok());
  auto ordered = order_packs(std::move(read).value());
  ASSERT_TRUE(ordered.ok());
  auto merged = merge_packs(ordered.value());
  ASSERT_TRUE(merged.ok()) << merged.error().display();

  EXPECT_EQ(merged.value().manifests,
            (std::vector<PackInfo>{{"base", "Pack base", "1.0", {}}, {"mod", "Pack mod", "1.0", {"base"}}}));
  const MergedTables& tables = merged.value().tables;
  std::vector<std::string> files;
  for (const auto& [name, table] : tables) files.push_back(name);
  // Tables appear for files that a pack supplied, not for each name that could be read.
  EXPECT_EQ(files, (std::vector<std::string>{"pack.toml", "resources.toml"}));  // misspelt file never read

  // The manifest's own keys, id, name, version and requires, are gone from the merged table
  // because they are kept per pack in manifests. The unknown key "extra" stays, and the rules are
  // joined key by key: 6000 from the add-on, 5000 from base.
  auto expected_pack = parse("x", "extra = 'kept'\n[rules]\nfactory_output = 6000\nconstruction_output = 5000\n"
                                  "[scenario]\nstart_year = 1936\n");
  EXPECT_EQ(tables.at("pack.toml"), expected_pack.value());
  // The removed row leaves neither steel nor its "remove" marker behind. Oil keeps its place from
  // the base pack and the new row follows it, an order that matters wherever resources are
  // addressed by position.
  auto expected_resources = parse("x", "[[resource]]\nid = 'oil'\n[[resource]]\nid = 'gold'\n");
  EXPECT_EQ(tables.at("resources.toml"), expected_resources.value());
}
