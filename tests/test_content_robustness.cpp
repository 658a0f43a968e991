// Hostile content packs: the base pack truncated, flipped, with values of the wrong size or
// type, dangling references, missing keys, repeats and deep nesting, plus pack lists with
// broken requirements. Every load gives a Content that holds its invariants or a
// ContentError, never a crash or an exception; and games on valid contents with extreme
// numbers run without undefined behaviour.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/content.hpp"
#include "sim/content/base.hpp"
#include "sim/mapgen.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"
#include "support/fixture.hpp"
#include "support/hostile.hpp"
#include "support/packs.hpp"

namespace vardeck {
namespace {

using fixture::kAldoria;
using fixture::kBorvia;
using fixture::kCendra;
using fixture::prov;

// What a loaded content promises the rules that index into it.
void expect_content_invariants(const Content& c) {
  // ASSERT leaves only this function, so the first broken rule hides the later ones for that
  // content, while the calling test goes on with its next input.
  ASSERT_EQ(c.terrain.size(), kTerrainCount);
  for (const EquipmentDef& e : c.equipment) {
    // GamesOnExtremeContent requires files with cost 0 to load, so together with this check a cost
    // written as 0 has to come out of loading as at least 1. The same goes for construction costs
    // below.
    ASSERT_GE(e.cost, 1u) << e.id;
    // The needs are a dense list with one slot per resource of the content, so a resource's index
    // can be used on it directly. Battalions hold equipment and templates hold battalions in the
    // same way.
    ASSERT_EQ(e.resources.size(), c.resources.size()) << e.id;
  }
  for (const BattalionDef& b : c.battalions) ASSERT_EQ(b.equipment.size(), c.equipment.size()) << b.id;
  for (const ConstructionDef& k : c.constructions) ASSERT_GE(k.cost, 1u) << k.id;
  for (const TemplateDef& t : c.templates) ASSERT_EQ(t.battalions.size(), c.battalions.size()) << t.id;
  // Indexes must lie strictly below the size of their table, while min may equal max, which makes
  // the amount fixed.
  for (const DepositRule& d : c.deposits) {
    ASSERT_LT(d.resource.index(), c.resources.size()) << d.id;
    ASSERT_LT(terrain_index(d.terrain), kTerrainCount) << d.id;
    ASSERT_LE(d.min, d.max) << d.id;
  }
  // Fuel is optional: a content without it is valid, and only an index that is present has to
  // point into the resources.
  if (c.fuel) {
    ASSERT_LT(c.fuel->index(), c.resources.size());
  }
  // Eras are in order of start, and equal starts are allowed. Beginning at 1 and looking back
  // keeps an empty or one-entry list out of the loop without computing size() - 1, which would
  // wrap for an empty one.
  for (std::size_t i = 1; i < c.eras.size(); ++i) ASSERT_LE(c.eras[i - 1].start, c.eras[i].start);
}

// Tally shared by all loads of one test. Single inputs have no expected result; the tests instead
// require a count above zero at the end, so a test whose inputs stopped reaching one of the two
// outcomes fails. A load that throws raises neither count.
struct Outcome {
  std::size_t loaded = 0;
  std::size_t refused = 0;
};

// Loads the packs; a load must never throw, and a success must hold the invariants.
void load_checked(const std::vector<PackSource>& packs, Outcome& outcome, const std::string& what) {
  // The label is attached to failures reported inside expect_content_invariants too, which
  // otherwise would not say which altered pack they came from.
  SCOPED_TRACE(what);
  try {
    Result<Content, ContentError> loaded = Content::load(packs);
    if (loaded.ok()) {
      ++outcome.loaded;
      expect_content_invariants(loaded.value());
    } else {
      ++outcome.refused;
      // A refusal has to say something to the player. The debug text is built and dropped, just to
      // run its code on this error.
      EXPECT_FALSE(loaded.error().display().empty());
      (void)loaded.error().debug();
    }
  } catch (const std::exception& e) {
    // The failure is recorded without ending the test, so the remaining inputs are still tried.
    // The try block also covers the invariant checks and the error's texts, so an exception from
    // those is reported here as well.
    ADD_FAILURE() << "load threw: " << e.what();
  } catch (...) {
    ADD_FAILURE() << "load threw a non-standard exception";
  }
}

// Copies the names and texts, so callers can go on using them while they build altered packs. The
// order of the files matters to the seeded tests: all files draw from one generator, so a new or
// moved file changes the draws of those after it.
std::vector<std::pair<std::string, std::string>> base_files() {
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& [name, text] : content::base_source()) files.emplace_back(name, text);
  return files;
}

// The base pack with one file's text replaced.
PackSource with_file(const std::string& name, std::string text) {
  // Starts from a fresh copy on each call, so changes never add up between cases. A name that the
  // base pack lacks would be added as a new file rather than reported.
  PackSource pack = content::base_source();
  pack[name] = std::move(text);
  return pack;
}

// Splits at '\n' and keeps blank lines, but a final newline adds no empty line: "a\n\nb\n" gives
// "a", "", "b", and an empty text gives no lines. A '\r' stays at the end of its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start may equal the size when the text ends in a newline; find then returns npos and the inner
  // test keeps an empty last line from being added.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Puts a newline after each line, the last included, so a text that lacked a final newline gains
// one. Callers that append to the result can rely on starting a new line.
std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Positions of the lines that set a key ("key = value"), comments and headers left out.
std::vector<std::size_t> key_lines(const std::vector<std::string>& lines) {
  // Works on the text alone, not on parsed TOML: "cost = 5" counts and "cost=5" does not, and of a
  // value spread over several lines only the line with the key is sure to count. The positions
  // index the vector passed in.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty() || l[0] == '#' || l[0] == '[') continue;
    if (l.find(" = ") != std::string::npos) out.push_back(i);
  }
  return out;
}

TEST(ContentRobustness, TruncatedFiles) {
  Outcome outcome;
  for (const auto& [name, text] : base_files()) {
    // Gives about forty cuts per file: 1000 bytes make a step of 25 and cuts at 0, 25, up to 975.
    // The minimum of 1 matters for files under 40 bytes, where the division gives 0 and the loop
    // would never advance. Cut 0 tries the empty file.
    const std::size_t step = std::max<std::size_t>(1, text.size() / 40);
    for (std::size_t cut = 0; cut < text.size(); cut += step) {
      load_checked({with_file(name, text.substr(0, cut))}, outcome, name + " cut at " + std::to_string(cut));
    }
  }
  EXPECT_GT(outcome.refused, 0u);
  EXPECT_GT(outcome.loaded, 0u);  // cuts between entries still load
}

TEST(ContentRobustness, ByteFlips) {
  // The seed is fixed and the draws use % instead of a library distribution, whose results may
  // differ between standard libraries, so the same pack gets the same changes everywhere.
  std::mt19937_64 rng(1234);
  Outcome outcome;
  // Mostly characters with a meaning in TOML's syntax, with a few bytes that break UTF-8 or count
  // as control characters, since a random bit flip would seldom produce these.
  const std::vector<unsigned char> specials = {0x00, 0xff, 0x80, '"',  '\'', '[', ']',  '{',
                                               '}',  '=',  '\n', '\\', '.',  '#', 0xc3, ','};
  for (const auto& [name, text] : base_files()) {
    for (int i = 0; i < 50; ++i) {
      std::string flipped = text;
      // The modulo needs a file with at least one byte.
      const std::size_t at = rng() % flipped.size();
      // Even turns write a special byte, which may equal the one already there and leave the text
      // unchanged. Odd turns flip one of the eight bits and so do change the byte: 'a' (0x61) with
      // bit 4 flipped becomes 'q' (0x71).
      flipped[at] = static_cast<char>(i % 2 == 0 ? specials[rng() % specials.size()]
                                                 : static_cast<unsigned char>(flipped[at] ^ (1u << (rng() % 8))));
      load_checked({with_file(name, flipped)}, outcome, name + " flipped at " + std::to_string(at));
    }
  }
  EXPECT_GT(outcome.refused, 0u);
}

TEST(ContentRobustness, ValuesReplaced) {
  // The integers sit on both sides of the 8, 16 and 32 bit limits and at the ends of the 64 bit
  // ones, so a value that is narrowed before its range is checked would show: 256 cut to 8 bits
  // becomes 0. The rest are floats, special numbers and values of other types.
  const std::vector<std::string> values = {"0",
                                           "-1",
                                           "1",
                                           "255",
                                           "256",
                                           "65535",
                                           "65536",
                                           "4294967295",
                                           "4294967296",
                                           "9223372036854775807",
                                           "-9223372036854775808",
                                           "18446744073709551615",
                                           "99999999999999999999999",
                                           "1.5",
                                           "-0.0",
                                           "inf",
                                           "nan",
                                           "1e400",
                                           "true",
                                           "\"\"",
                                           "\"text\"",
                                           "[]",
                                           "[1, 2]",
                                           "{}",
                                           "{ x = 1 }",
                                           "1979-05-27",
                                           "0x7fffffff",
                                           "\"\xff\xfe\"",
                                           "[[1], [2]]"};
  Outcome outcome;
  std::mt19937_64 rng(99);
  for (const auto& [name, text] : base_files()) {
    const std::vector<std::string> lines = lines_of(text);
    for (const std::size_t at : key_lines(lines)) {
      // Every value on the numeric and reference keys would be many loads; a few per line
      // drawn at random still meet every kind of value across the pack.
      for (int k = 0; k < 2; ++k) {
        // Copied anew for each draw, so one pack has exactly one altered line and the label names
        // it.
        std::vector<std::string> changed = lines;
        const std::string& line = lines[at];
        const std::string value = values[rng() % values.size()];
        // Cuts after the first " = ", which key_lines has made sure exists: in "equipment = {
        // rifles = 100 }" the whole inline table is replaced, not just the 100.
        changed[at] = line.substr(0, line.find(" = ") + 3) + value;
        load_checked({with_file(name, join(changed))}, outcome, name + ": " + changed[at]);
      }
    }
  }
  EXPECT_GT(outcome.refused, 0u);
  EXPECT_GT(outcome.loaded, 0u);
}

TEST(ContentRobustness, KeysRemovedAndEntriesRepeated) {
  Outcome outcome;
  for (const auto& [name, text] : base_files()) {
    const std::vector<std::string> lines = lines_of(text);
    for (const std::size_t at : key_lines(lines)) {
      std::vector<std::string> changed = lines;
      // The positions were taken from lines, which stays untouched; erasing from a copy keeps the
      // later ones valid.
      changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(at));
      load_checked({with_file(name, join(changed))}, outcome, name + " without: " + lines[at]);
    }
    // Each [[entry]] block appended once more: a repeated id.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // rfind with position 0 can match only at the start of the line, so this is a prefix test.
      if (lines[i].rfind("[[", 0) != 0) continue;
      // The block runs to the next "[[" line or the end of the file, so a table under a single "["
      // header is repeated together with its entry.
      std::size_t end = i + 1;
      while (end < lines.size() && lines[end].rfind("[[", 0) != 0) ++end;
      std::vector<std::string> changed = lines;
      // The range comes from lines and not from changed, because a vector must not be given
      // iterators into itself as the source of an insert.
      changed.insert(changed.end(), lines.begin() + static_cast<std::ptrdiff_t>(i),
                     lines.begin() + static_cast<std::ptrdiff_t>(end));
      load_checked({with_file(name, join(changed))}, outcome, name + " repeated: " + lines[i]);
    }
    load_checked({with_file(name, "")}, outcome, name + " empty");
    // Keys that stand before the first header of the second copy fall, by TOML's rules, into the
    // last table opened by the first copy, so this is more than a list of repeated entries.
    load_checked({with_file(name, text + "\n" + text)}, outcome, name + " twice");
  }
  // Every file but the manifest left out.
  for (const auto& [name, text] : base_files()) {
    // Without the manifest there would be no pack description to start from; PackLists covers that
    // with its empty pack.
    if (name == "pack.toml") continue;
    PackSource pack = content::base_source();
    pack.erase(name);
    load_checked({pack}, outcome, name + " missing");
  }
  EXPECT_GT(outcome.refused, 0u);
}

TEST(ContentRobustness, DanglingReferences) {
  struct Case {
    std::string file;
    std::string from;
    std::string to;
  };
  // Besides unknown names, the cases try counts outside a small range (300 and -4), a min raised
  // to 20, a pack loaded alone that requires "base", and an id changed to another's: oil becomes a
  // second steel, which equipment and deposits refer to.
  const std::vector<Case> cases = {
      {"equipment.toml", "resources = { steel = 1 }", "resources = { nothing = 1 }"},
      {"battalions.toml", "equipment = { rifles = 100 }", "equipment = { nothing = 100 }"},
      {"templates.toml", "battalions = { motorized = 4 }", "battalions = { nothing = 4 }"},
      {"templates.toml", "battalions = { motorized = 4 }", "battalions = { motorized = 300 }"},
      {"templates.toml", "battalions = { motorized = 4 }", "battalions = { motorized = -4 }"},
      {"templates.toml", "role = \"line\"", "role = \"nothing\""},
      {"deposits.toml", "resource = \"steel\"", "resource = \"nothing\""},
      {"deposits.toml", "terrain = \"mountains\"", "terrain = \"nothing\""},
      {"deposits.toml", "terrain = \"mountains\"", "terrain = \"ocean\""},
      {"deposits.toml", "min = 2", "min = 20"},
      {"constructions.toml", "effect = \"civilian_factory\"", "effect = \"nothing\""},
      {"pack.toml", "fuel_resource = \"oil\"", "fuel_resource = \"nothing\""},
      {"pack.toml", "fuel_resource = \"oil\"", "fuel_resource = \"\""},
      {"pack.toml", "requires = []", "requires = [\"nothing\"]"},
      {"pack.toml", "requires = []", "requires = [\"base\"]"},
      {"terrain.toml", "id = \"tundra\"", "id = \"nothing\""},
      {"terrain.toml", "id = \"tundra\"", "id = \"plains\""},
      {"resources.toml", "id = \"oil\"", "id = \"steel\""},
  };
  Outcome outcome;
  for (const Case& c : cases) {
    std::string text = content::base_source().at(c.file);
    const std::size_t at = text.find(c.from);
    // If the base pack's wording changes, the case would no longer find its text. Stopping here
    // shows that the table above must be updated, and keeps replace from being called with npos,
    // on which it throws.
    ASSERT_NE(at, std::string::npos) << c.from;
    // Changes the first occurrence only, so other entries with the same text keep their valid
    // reference.
    text.replace(at, c.from.size(), c.to);
    load_checked({with_file(c.file, text)}, outcome, c.file + ": " + c.to);
  }
  // Everything removed from a table that others refer to.
  for (const std::string file : {"resources.toml", "equipment.toml", "battalions.toml", "terrain.toml"}) {
    load_checked({with_file(file, "")}, outcome, file + " emptied");
  }
  EXPECT_GT(outcome.refused, 0u);
}

TEST(ContentRobustness, DeepNesting) {
  Outcome outcome;
  // The greatest depth is there for code that recurses once per level: running out of stack ends
  // the process, which the catch blocks in load_checked cannot turn into a failure. No given depth
  // has to load or be refused.
  for (const std::size_t depth : {1u, 100u, 127u, 128u, 129u, 1000u, 100000u}) {
    const std::string arrays = "deep = " + std::string(depth, '[') + std::string(depth, ']') + "\n";
    // Depth 2 gives "deep = { a = { a = 1}}".
    std::string tables = "deep = ";
    for (std::size_t i = 0; i < depth; ++i) tables += "{ a = ";
    tables += "1";
    tables.append(depth, '}');
    tables += "\n";
    std::string dotted = "deep";
    // Dotted keys and headers stop at 5000 parts, so the largest depth of 100000 applies to the
    // brackets and braces only.
    for (std::size_t i = 0; i < std::min<std::size_t>(depth, 5000); ++i) dotted += ".a";
    dotted += " = 1\n";
    std::string headers = "[";
    // The first part has no dot before it: depth 3 gives "[a.a.a]".
    for (std::size_t i = 0; i < std::min<std::size_t>(depth, 5000); ++i) headers += i ? ".a" : "a";
    headers += "]\nx = 1\n";
    // With no closing brackets the input ends while all levels are still open, a different way out
    // of the parser than the balanced arrays take.
    const std::string unclosed = "deep = " + std::string(depth, '[') + "\n";
    for (const std::string& doc : {arrays, tables, dotted, headers, unclosed}) {
      for (const std::string file : {"pack.toml", "news.toml"}) {
        std::string text = content::base_source().at(file);
        // The document goes after the file's own text, so a bare key such as deep lands in
        // whichever table is open at the end of that file.
        load_checked({with_file(file, text + "\n" + doc)}, outcome, file + " nested " + std::to_string(depth));
      }
    }
  }
  EXPECT_GT(outcome.refused, 0u);
}

TEST(ContentRobustness, OddDocuments) {
  // A doubled backslash hands the parser an escape to decode, while \xc0 and the like put the raw
  // byte in the text. Valid documents are mixed with broken ones, so none has a set result. The
  // literal with the byte order mark is split because \xbf would otherwise take the following 'a'
  // as another hex digit; its two parts are one document. The text with a NUL is given its length,
  // 11, since it would otherwise end at the NUL.
  const std::vector<std::string> docs = {
      "a = \"\\uD800\"",
      "a = \"\\uDFFF\"",
      "a = \"\\U00110000\"",
      "a = \"\\U0010FFFF\"",
      "a = \"\\x41\"",
      "a = \"\\u00\"",
      "a = \"\\",
      "a = \"\xc0\xaf\"",
      "a = '\xed\xa0\x80'",
      "a = 1__0",
      "a = 01",
      "a = +inf",
      "a = -nan",
      "a = 0b102",
      "a = 0o8",
      "a = 0x",
      "a = 1e",
      "a = 1.e5",
      "a = .5",
      "a = 0x8000000000000000",
      "a = -0x1",
      "a = 1e-400",
      "a = 1979-13-45T25:61:61Z",
      "a = 1979-05-27T07:32:00.9999999999999999999+25:00",
      "a = 00:00:60",
      "a = 9999-12-31",
      "a = 0000-00-00",
      "[a]\n[a]",
      "a = 1\n[a]",
      "[[a]]\n[a]",
      "a.b = 1\na = 2",
      "a = {b = 1}\n[a.c]",
      "[a]\nb = 1\n[a.b]",
      "a = []\n[[a]]",
      "[[a]]\n[[a.b]]\n[a.b.c]\n[[a]]",
      "a = '''x'''''",
      "a = \"\"\"\\\n\"\"\"",
      "a = \"\"\"\"\"\"\"\"",
      "a = \"\"\"",
      "a = '''",
      "\"\" = 1",
      "'' = 1",
      "a.\"\".b = 1",
      "\xef\xbb\xbf"
      "a = 1",
      "a = 1\r\nb = 2",
      "a = 1\rb = 2",
      std::string("a = 1\0b = 2", 11),
      "a = [1,,2]",
      "a = [1 2]",
      "a = {b = 1,}",
      "a = {b = 1, b = 2}",
      "a = {\nb = 1}",
      "id = 'x'\nid = 'y'",
      "=",
      "[",
      "[[",
      "]]",
      "[]",
      "[[]]",
      "a.=1",
      ".a = 1",
      std::string(100000, 'k') + " = 1",
      "a = \"" + std::string(1000000, 'x') + "\"",
  };
  Outcome outcome;
  for (const std::string& doc : docs) {
    for (const std::string file : {"pack.toml", "resources.toml", "news.toml"}) {
      // Tried after valid data, where it can clash with open tables and existing keys, and then
      // below as the whole file, where the usual entries are absent. Labels keep 60 bytes, as one
      // document holds a million.
      load_checked({with_file(file, content::base_source().at(file) + "\n" + doc + "\n")}, outcome,
                   file + " + " + doc.substr(0, 60));
      load_checked({with_file(file, doc)}, outcome, file + " = " + doc.substr(0, 60));
    }
  }
  // Many entries: ten thousand more resources.
  std::string many = content::base_source().at("resources.toml");
  // The ids r0 to r9999 are distinct, so size alone is tested here, not repeats. When it loads,
  // the invariants also demand a slot for each of these resources in each piece of equipment.
  for (int i = 0; i < 10000; ++i) {
    many += "[[resource]]\nid = \"r";
    many += std::to_string(i);
    many += "\"\nname = \"R\"\n";
  }
  load_checked({with_file("resources.toml", many)}, outcome, "ten thousand resources");
  EXPECT_GT(outcome.refused, 0u);
}

// Makes a pack of a manifest alone. The requirements are pasted in as raw TOML, so callers write
// the quotes themselves and can pass "1, 2" for a wrong type. The rules follow with no header
// before them, so "rules = 5" becomes a top-level key.
PackSource extra_pack(const std::string& id, const std::string& requires_list, const std::string& rules = "") {
  PackSource pack;
  pack["pack.toml"] =
      "id = \"" + id + "\"\nname = \"" + id + "\"\nversion = \"1\"\nrequires = [" + requires_list + "]\n" + rules;
  return pack;
}

TEST(ContentRobustness, PackLists) {
  const PackSource base = content::base_source();
  struct Case {
    std::string what;
    std::vector<PackSource> packs;
  };
  // "no packs" is an empty list, while "an empty pack" is a list of one pack without files. In the
  // cycle a and b require each other, so neither can come first; the requirement placed after its
  // user tests the order of the list instead.
  const std::vector<Case> cases = {
      {"no packs", {}},
      {"an empty pack", {PackSource{}}},
      {"base twice", {base, base}},
      {"a cycle", {base, extra_pack("a", "\"b\""), extra_pack("b", "\"a\"")}},
      {"a pack requiring itself", {base, extra_pack("a", "\"a\"")}},
      {"a missing requirement", {base, extra_pack("a", "\"base\", \"nothing\"")}},
      {"a repeated requirement", {base, extra_pack("a", "\"base\", \"base\"")}},
      {"the requirement after its user", {extra_pack("a", "\"base\""), base}},
      {"no base", {extra_pack("a", "")}},
      {"an empty id", {base, extra_pack("", "\"base\"")}},
      {"a non-UTF-8 id", {base, extra_pack("\xff\xfe", "\"base\"")}},
      {"a requirement of the wrong type", {base, extra_pack("a", "1, 2")}},
      {"a patch of huge rules",
       {base, extra_pack("a", "\"base\"", "[rules]\ntraining_hours = 4294967295\nmax_battalions = 0\n")}},
      {"a patch of the wrong type", {base, extra_pack("a", "\"base\"", "rules = 5\n")}},
      {"a patch removing a rule table",
       {base, extra_pack("a", "\"base\"", "[scenario]\nstart_month = 13\nstart_day = 0\n")}},
  };
  Outcome outcome;
  for (const Case& c : cases) load_checked(c.packs, outcome, c.what);
  // A long chain of requirements and a wide fan of mutual ones.
  const auto name = [](int i) { return std::string("p").append(std::to_string(i)); };
  const auto quoted = [&](int i) { return std::string("\"").append(name(i)).append("\""); };
  std::vector<PackSource> chain = {base};
  for (int i = 0; i < 300; ++i) {
    // p0 requires base, p1 requires p0, and so on to p299, giving 300 steps from the last pack
    // back to base.
    chain.push_back(extra_pack(name(i), i == 0 ? std::string("\"base\"") : quoted(i - 1)));
  }
  load_checked(chain, outcome, "a chain");
  std::vector<PackSource> ring = {base};
  for (int i = 0; i < 300; ++i) {
    // The modulo closes the ring: p299 requires p0. Each pack waits for the next, so no order can
    // satisfy them, and base stands apart from it.
    ring.push_back(extra_pack(name(i), quoted((i + 1) % 300)));
  }
  load_checked(ring, outcome, "a ring");
  EXPECT_GT(outcome.refused, 0u);
  EXPECT_GT(outcome.loaded, 0u);
}

// The base pack with rules and scenario keys set to the given values.
std::shared_ptr<const Content> extreme_content(const std::vector<std::pair<std::string, std::string>>& rules,
                                               const std::vector<std::pair<std::string, std::string>>& files = {}) {
  PackSource pack = content::base_source();
  std::string& manifest = pack.at("pack.toml");
  for (const auto& [key, value] : rules) {
    // The leading newline ties the match to the start of a line, so a key cannot match the tail of
    // a longer one. A key on the very first line would not be found, and a key in several tables
    // is changed only in the first.
    const std::size_t at = manifest.find("\n" + key + " = ");
    // ASSERT cannot be used here because it returns nothing and this function returns a pointer,
    // so a missing key is reported and skipped by hand.
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) continue;
    const std::size_t end = manifest.find('\n', at + 1);
    // at is the newline before the key, so the old line starts at at + 1 and has end - at - 1
    // characters: for "\nsupply_range = 5\n" that is 17 - 0 - 1 = 16. Both newlines stay.
    manifest.replace(at + 1, end - at - 1, key + " = " + value);
  }
  // Whole files are put in after the rules are edited, so a "pack.toml" passed here would discard
  // those edits.
  for (const auto& [file, text] : files) pack[file] = text;
  Result<Content, ContentError> loaded = Content::load({pack});
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().debug());
  // Unlike the packs given to load_checked, these must load. Callers have to check for null before
  // they use the result, as the failure recorded above does not stop them.
  if (!loaded.ok()) return nullptr;
  return std::make_shared<const Content>(std::move(loaded).value());
}

// Every key of the file set to the value where the key is one of the given.
std::string set_all(std::string text, const std::string& key, const std::string& value) {
  std::vector<std::string> lines = lines_of(text);
  for (std::string& l : lines) {
    // The " = " in the prefix keeps "cost" from matching a longer key that begins the same way. A
    // key that is not in the file changes nothing and is not reported, unlike in extreme_content.
    if (l.rfind(key + " = ", 0) == 0) l = key + " = " + value;
  }
  return join(lines);
}

// Runs the small world on the content for some days with wars and moving divisions.
void run_small_world(const std::shared_ptr<const Content>& content, int days) {
  fixture::World w = fixture::World::small(content);
  for (int i = 0; i < 2; ++i) {
    w.add_division(kAldoria, prov(1));
    // The comparison becomes the template's index: 1 when there are at least two templates, else
    // 0, so a content with a single template is not indexed past its end.
    w.add_division(kBorvia, prov(2), static_cast<std::uint32_t>(content->templates.size() > 1));
    w.add_division(kCendra, prov(9));
  }
  w.add_army(kAldoria);
  w.add_commander(kAldoria);
  w.declare_war(kAldoria, kBorvia);
  w.declare_war(kCendra, kBorvia);
  Simulation sim = w.simulation();
  TickReport report;
  // The results are dropped because extreme rules may well refuse these orders; what counts is
  // that the game stays consistent. The state takes the same number as its country.
  for (const CountryId c : {kAldoria, kBorvia, kCendra}) {
    (void)sim.apply(SetProduction{c, EquipmentId(0), 1}, report);
    (void)sim.apply(QueueConstruction{c, StateId(c.value), ConstructionId(2)}, report);
    (void)sim.apply(RecruitDivision{c, 0, sim.world.country(c).capital}, report);
  }
  // Walks the live list while giving orders, so MoveDivision must not add or remove divisions.
  // Borvia heads for province 0 and the others for province 3, which sends the sides at each
  // other.
  for (const Division& d : sim.world.divisions) {
    const ProvinceId target = d.owner == kBorvia ? prov(0) : prov(3);
    (void)sim.apply(MoveDivision{d.owner, d.id, target}, report);
  }
  // One tick is an hour, so 20 days are 480 ticks.
  for (int h = 0; h < days * 24; ++h) sim.tick();
  // The small world has 12 provinces, 3 states and 3 countries. Checking before the hostile
  // commands separates damage done by ordinary play from damage done by them.
  hostile::expect_consistent(sim, 12, 3, 3);
  // Then scripts' commands of every kind, valid or not, on the same content.
  hostile::run_hostile(sim, 4242, 10, 30, 30, {{kAldoria, kBorvia}, {kCendra, kBorvia}});
}

MapGenParams tiny_map() {
  MapGenParams p = MapGenParams::defaults();
  p.seed = 7;
  p.width = 240;
  p.height = 120;
  p.land_provinces = 40;
  p.sea_provinces = 8;
  p.countries = 4;
  return p;
}

// Generates a tiny map, starts a game on the content and runs it, AI on, for some days.
void run_generated(const std::shared_ptr<const Content>& content, int days) {
  Simulation sim = Simulation::with_content(tiny_map(), content);
  // The map is asked for four countries, but the hostile run below names countries 0 and 1, so two
  // are the least that will do.
  ASSERT_GE(sim.world.countries.size(), 2u);
  // Pairs neighbours in the list: four countries give 0 against 1 and 2 against 3, and with an odd
  // number the last stays at peace. Writing c + 1 < size avoids subtracting from an unsigned size.
  for (std::size_t c = 0; c + 1 < sim.world.countries.size(); c += 2) {
    TickReport report;
    (void)sim.apply(DeclareWar{CountryId(static_cast<std::uint16_t>(c)), CountryId(static_cast<std::uint16_t>(c + 1))},
                    report);
  }
  for (int h = 0; h < days * 24; ++h) sim.tick();
  // The sizes are read from the game itself, since here the generator decides them, unlike in the
  // small world.
  hostile::expect_consistent(sim, sim.geo.provinces.size(), sim.geo.states.size(), sim.world.countries.size());
  hostile::run_hostile(sim, 2424, 4, 30, 24, {{CountryId(0), CountryId(1)}});
  // Whatever the content, the game it makes saves a file that loads again.
  auto loaded = Simulation::from_save(save::parse_save(save::encode(sim.to_save())).value(), content);
  // The save is loaded with the same content the game ran on. Only success is required; the two
  // games are not compared.
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().display());
}

// Loads the minimal pack alone, without base beside it, and returns null after a recorded failure,
// as extreme_content does.
std::shared_ptr<const Content> minimal_content() {
  Result<Content, ContentError> loaded = Content::load({testing_packs::minimal_pack()});
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().debug());
  if (!loaded.ok()) return nullptr;
  return std::make_shared<const Content>(std::move(loaded).value());
}

TEST(ContentRobustness, GamesOnMinimalContent) {
  const std::shared_ptr<const Content> content = minimal_content();
  ASSERT_NE(content, nullptr);
  run_generated(content, 10);
}

// Absurd starting stocks saturate at the top of the range; a day's income and production on
// top of them must keep them up there, not wrap them round to a handful.
TEST(ContentRobustness, SaturatedStoresStaySaturated) {
  const std::string huge = "9223372036854775807";
  const std::shared_ptr<const Content> content = extreme_content({{"starting_stockpile_days", huge}});
  ASSERT_NE(content, nullptr);
  Simulation sim = Simulation::with_content(tiny_map(), content);
  // Stocks by country and then resource, copied before the first tick because the ticks change
  // them in place.
  std::vector<std::vector<std::uint64_t>> before;
  for (const Country& c : sim.world.countries) before.push_back(c.economy.stockpile);
  // Two days of ticks cross at least one change of day whatever hour the game starts at, so daily
  // income is included.
  for (int h = 0; h < 48; ++h) sim.tick();
  // Far below the top of the range, which leaves room for ordinary spending, yet far above what a
  // wrap leaves: the largest 64 bit value plus 10 wraps to 9.
  constexpr std::uint64_t kHigh = std::uint64_t{1} << 62;
  std::size_t high = 0;
  for (std::size_t c = 0; c < before.size(); ++c) {
    for (std::size_t r = 0; r < before[c].size(); ++r) {
      // Stocks that did not start near the top are passed over, as they have nothing to show about
      // saturation.
      if (before[c][r] < kHigh) continue;
      ++high;
      EXPECT_GE(sim.world.countries[c].economy.stockpile[r], kHigh) << "country " << c << " resource " << r;
    }
  }
  // Without this the test would pass with no stock checked at all, for instance if the starting
  // days stopped having an effect.
  EXPECT_GT(high, 0u);
}

TEST(ContentRobustness, GamesOnExtremeContent) {
  const std::string huge64 = "9223372036854775807";  // the largest TOML integer
  // The largest unsigned 32 bit value: adding 1 in 32 bits gives 0.
  const std::string huge32 = "4294967295";
  // All contents are built before the first game runs. Nested set_all calls work from the inside
  // out, each on the text the last one returned, so one file gets several changes. The huge
  // template is appended after the others were emptied, so it keeps its 4 * 255 = 1020 battalions
  // against a maximum of 0. Other cases contradict themselves on purpose: consumer goods of 1001
  // per thousand, or a starting efficiency of 5000 above a cap of 10.
  const std::vector<std::pair<std::string, std::shared_ptr<const Content>>> contents = {
      {"zero rules", extreme_content({{"factory_output", "0"},
                                      {"construction_output", "0"},
                                      {"max_factories_per_project", "0"},
                                      {"consumer_goods_permille", "0"},
                                      {"efficiency_start", "0"},
                                      {"efficiency_cap", "0"},
                                      {"max_infrastructure", "0"},
                                      {"training_hours", "0"},
                                      {"supply_range", "0"},
                                      {"supply_falloff", "0"},
                                      {"supply_per_infrastructure", "0"},
                                      {"attrition_below", "0"},
                                      {"divisions_per_army", "0"},
                                      {"commander_experience_per_level", "0"},
                                      {"starting_stockpile_days", "0"}})},
      {"huge rules", extreme_content({{"factory_output", huge64},
                                      {"construction_output", huge64},
                                      {"max_factories_per_project", huge64},
                                      {"consumer_goods_permille", "5000"},
                                      {"efficiency_start", huge32},
                                      {"efficiency_cap", huge32},
                                      {"max_infrastructure", "255"},
                                      {"max_battalions", huge32},
                                      {"training_hours", huge32},
                                      {"supply_range", huge64},
                                      {"supply_falloff", huge64},
                                      {"supply_per_infrastructure", huge64},
                                      {"attrition_below", huge32},
                                      {"divisions_per_army", huge32},
                                      {"commander_attack_per_level", huge32},
                                      {"commander_defense_per_level", huge32},
                                      {"commander_logistics_per_level", huge32},
                                      {"commander_planning_per_level", huge32},
                                      {"commander_experience_per_level", huge32},
                                      {"starting_stockpile_days", huge64}})},
      {"consumer goods above everything, training 0", extreme_content({{"consumer_goods_permille", "1001"},
                                                                       {"training_hours", "0"},
                                                                       {"max_infrastructure", "255"},
                                                                       {"supply_range", "0"}})},
      {"zero costs and stats",
       extreme_content({{"training_hours", "0"}},
                       {{"equipment.toml", set_all(content::base_source().at("equipment.toml"), "cost", "0")},
                        {"constructions.toml", set_all(content::base_source().at("constructions.toml"), "cost", "0")},
                        {"battalions.toml",
                         set_all(set_all(set_all(set_all(content::base_source().at("battalions.toml"), "speed", "0"),
                                                 "attack", "0"),
                                         "defense", "0"),
                                 "manpower", "0")}})},
      {"huge costs and stats",
       extreme_content(
           {{"training_hours", "1"}},
           {{"equipment.toml", set_all(set_all(content::base_source().at("equipment.toml"), "cost", huge64),
                                       "start_stock_per_million", huge64)},
            {"constructions.toml", set_all(content::base_source().at("constructions.toml"), "cost", huge64)},
            {"battalions.toml",
             set_all(set_all(set_all(set_all(set_all(content::base_source().at("battalions.toml"), "speed", huge64),
                                             "attack", huge64),
                                     "defense", huge64),
                             "supply", huge64),
                     "fuel", huge64)},
            {"terrain.toml",
             set_all(set_all(set_all(content::base_source().at("terrain.toml"), "movement", huge32), "density", huge64),
                     "defense", huge64)}})},
      {"zero terrain",
       extreme_content(
           {}, {{"terrain.toml",
                 set_all(set_all(set_all(content::base_source().at("terrain.toml"), "movement", "0"), "width", "0"),
                         "density", "0")}})},
      {"empty and huge templates, zero widths",
       extreme_content(
           {{"training_hours", "0"}, {"max_battalions", "0"}},
           {{"templates.toml",
             set_all(content::base_source().at("templates.toml"), "battalions", "{ infantry = 0 }")
                 .append("[[template]]\nid = \"huge\"\nname = \"Huge\"\nrole = \"line\"\n"
                         "battalions = { infantry = 255, artillery = 255, motorized = 255, armor = 255 }\n")},
            {"battalions.toml",
             set_all(set_all(content::base_source().at("battalions.toml"), "width", "0"), "supply", "0")}})},
      {"huge resource needs and deposits",
       extreme_content(
           {{"efficiency_start", "5000"}, {"efficiency_cap", "10"}, {"fuel_resource", "\"\""}},
           {{"equipment.toml", set_all(content::base_source().at("equipment.toml"), "resources",
                                       "{ steel = " + huge64 + ", oil = " + huge64 + " }")},
            {"deposits.toml",
             set_all(set_all(set_all(content::base_source().at("deposits.toml"), "chance", "100"), "min", huge32),
                     "max", huge32)}})},
      {"the far future", extreme_content({{"start_year", "2147483647"}, {"start_month", "12"}, {"start_day", "31"}})},
      {"the far past", extreme_content({{"start_year", "-2147483648"}})},
      {"a calendar out of range",
       extreme_content({{"start_year", "-2147483648"}, {"start_month", huge32}, {"start_day", huge32}})},
      {"month and day 0", extreme_content({{"start_month", "0"}, {"start_day", "0"}})},
  };
  for (const auto& [what, content] : contents) {
    SCOPED_TRACE(what);
    // Ends the whole test at the first content that did not load, so the ones after it are not
    // played.
    ASSERT_NE(content, nullptr);
    // The small world gives fixed borders and immediate wars; the generated one adds map
    // generation from the content's terrain and deposits, the AI and a save. A fatal check inside
    // either helper leaves only that helper.
    run_small_world(content, 20);
    run_generated(content, 5);
  }
}

}  // namespace
}  // namespace vardeck
