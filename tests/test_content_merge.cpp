/*
 * Checks how one content table is merged onto another by merge_table. Hand-written cases parse a
 * base, patches and an expected table from TOML text, merge the patches in order and compare the
 * tables. A second, slower merge written here as a linear scan acts as the reference: random
 * patches go through both merges and the results are compared as rendered text, so show() has to
 * tell apart the values that the random pool holds. The last tests pin down value equality, on
 * which matching entries by id rests, including NaN, which equals nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sim/content/load.hpp"

using namespace vardeck;
using namespace vardeck::content;

namespace {

// A parse failure is recorded without stopping the test, and an empty table comes back, so the
// caller's loop still reaches its later cases.
Table toml(const std::string& text) {
  auto parsed = parse("test.toml", text);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().display());
  return parsed.ok() ? std::move(parsed).value() : Table{};
}

// A compact rendering of a value so a failed comparison shows what was merged.
std::string show(const Value& v);
// Entries come out in the table's own iteration order, each with a trailing comma, so a table
// holding v = 1 renders as {v=1,}.
std::string show(const Table& t) {
  std::string out = "{";
  for (const auto& [key, value] : t) out += key + "=" + show(value) + ",";
  return out + "}";
}
// The kinds are tried in turn and the last line dereferences the table pointer unchecked, so a new
// kind of value needs its own branch above it. The text keeps look-alikes apart: integer 1 gives
// 1, float 1.0 gives 1.000000f and -0.0 gives -0.000000f. Date-times are the exception: two
// different ones render the same.
std::string show(const Value& v) {
  if (const auto* s = v.get_if<std::string>()) return content::quoted(*s);
  if (const auto* i = v.get_if<std::int64_t>()) return std::to_string(*i);
  if (const auto* d = v.get_if<double>()) return std::to_string(*d) + "f";
  if (const auto* b = v.get_if<bool>()) return *b ? "true" : "false";
  if (v.is<DateTime>()) return "datetime";
  if (const auto* a = v.get_if<Array>()) {
    std::string out = "[";
    for (const Value& item : *a) out += show(item) + ",";
    return out + "]";
  }
  return show(*v.get_if<Table>());
}

// One row of the rules test. The base, the patches and the expected result are TOML text, and an
// empty base stands for an empty table.
struct MergeCase {
  const char* name;
  const char* base;
  std::vector<const char*> patches;  // merged one after the other
  const char* expected;
};

}  // namespace

TEST(ContentMerge, Rules) {
  // The least obvious row has a list of entries as an id. The first patch item equals the id of
  // the first base entry, so the two merge, ids included: the inner item with remove = true
  // deletes its match and leaves the id as []. The next patch item, with id [], then finds this
  // entry at place 0 before the older [] entry, so x = 3 lands there.
  const std::vector<MergeCase> cases = {
      {"missing key is inserted unchanged, remove inside stays an ordinary key",
       "",
       {"[[e]]\nid = 'a'\nremove = true\n"},
       "[[e]]\nid = 'a'\nremove = true\n"},
      {"tables merge key by key to any depth",
       "[rules]\nx = 1\ny = 2\n[rules.deep]\na = 1\n",
       {"[rules]\ny = 5\n[rules.deep]\nb = 2\n"},
       "[rules]\nx = 1\ny = 5\n[rules.deep]\na = 1\nb = 2\n"},
      {"changed entry keeps its place, new entries follow in patch order",
       "e = [{id = 'a', v = 1}, {id = 'b', v = 2}]",
       {"e = [{id = 'c', v = 3}, {id = 'a', v = 9}, {id = 'd'}]"},
       "e = [{id = 'a', v = 9}, {id = 'b', v = 2}, {id = 'c', v = 3}, {id = 'd'}]"},
      {"nested table of an entry gains keys and keeps the earlier ones",
       "e = [{id = 'a', amounts = {steel = 1, oil = 2}}]",
       {"e = [{id = 'a', amounts = {steel = 5, rubber = 3}}]"},
       "e = [{id = 'a', amounts = {steel = 5, oil = 2, rubber = 3}}]"},
      {"array of texts inside an entry is replaced whole",
       "e = [{id = 'a', lines = ['x', 'y']}]",
       {"e = [{id = 'a', lines = ['z']}]"},
       "e = [{id = 'a', lines = ['z']}]"},
      {"remove true deletes the match, later entries move up, further keys ignored",
       "e = [{id = 'a'}, {id = 'b'}, {id = 'c'}]",
       {"e = [{id = 'b', remove = true, v = 7}]"},
       "e = [{id = 'a'}, {id = 'c'}]"},
      {"removing a missing entry changes nothing and is not appended",
       "e = [{id = 'a'}]",
       {"e = [{id = 'zz', remove = true}]"},
       "e = [{id = 'a'}]"},
      {"remove false or of another kind merges and leaves no remove key",
       "e = [{id = 'a', v = 1}]",
       {"e = [{id = 'a', v = 2, remove = false}, {id = 'b', remove = 'yes'}, {id = 'c', remove = 1}]"},
       "e = [{id = 'a', v = 2}, {id = 'b'}, {id = 'c'}]"},
      {"empty patch array clears the list", "e = [{id = 'a'}]", {"e = []"}, "e = []"},
      {"after clearing, ids append in patch order and removing items vanish",
       "e = [{id = 'a'}]",
       {"e = []", "e = [{id = 'b'}, {id = 'a', remove = true}, {id = 'c'}]"},
       "e = [{id = 'b'}, {id = 'c'}]"},
      {"an item without id replaces the whole list",
       "e = [{id = 'a'}, {id = 'b'}]",
       {"e = [{id = 'c'}, {name = 'no id'}]"},
       "e = [{id = 'c'}, {name = 'no id'}]"},
      {"an item that is not a table replaces the whole list",
       "e = [{id = 'a'}]",
       {"e = [{id = 'b'}, 3]"},
       "e = [{id = 'b'}, 3]"},
      {"arrays of numbers are replaced", "v = [1, 2, 3]", {"v = [4]"}, "v = [4]"},
      {"two patch items with one new id: append, then merge into the appended one",
       "e = [{id = 'a'}]",
       {"e = [{id = 'n', v = 1}, {id = 'n', w = 2}]"},
       "e = [{id = 'a'}, {id = 'n', v = 1, w = 2}]"},
      {"remove then same id again: the second matches the next equal entry",
       "e = [{id = 'a', v = 1}, {id = 'a', v = 2}]",
       {"e = [{id = 'a', remove = true}, {id = 'a', v = 3}]"},
       "e = [{id = 'a', v = 3}]"},
      {"remove then same id again with no further match: appended",
       "e = [{id = 'a', v = 1}, {id = 'b'}]",
       {"e = [{id = 'a', remove = true}, {id = 'a', v = 3}]"},
       "e = [{id = 'b'}, {id = 'a', v = 3}]"},
      {"of two equal base ids only the first is changed",
       "e = [{id = 'a', v = 1}, {id = 'a', v = 2}]",
       {"e = [{id = 'a', v = 9}]"},
       "e = [{id = 'a', v = 9}, {id = 'a', v = 2}]"},
      {"base items without id never match and stay in place",
       "e = [{name = 'x'}, 5, {id = 'a'}]",
       {"e = [{id = 'a', v = 1}, {id = 'b'}]"},
       "e = [{name = 'x'}, 5, {id = 'a', v = 1}, {id = 'b'}]"},
      {"integer, float and text ids are different ids",
       "e = [{id = 1, v = 'int'}]",
       {"e = [{id = 1.0, v = 'float'}, {id = '1', v = 'text'}, {id = 1, w = true}]"},
       "e = [{id = 1, v = 'int', w = true}, {id = 1.0, v = 'float'}, {id = '1', v = 'text'}]"},
      {"ids compare case-sensitively",
       "e = [{id = 'Oil'}]",
       {"e = [{id = 'oil'}]"},
       "e = [{id = 'Oil'}, {id = 'oil'}]"},
      {"array and table ids compare element by element",
       "e = [{id = [1, 'x'], v = 1}, {id = {k = 1}, v = 2}]",
       {"e = [{id = [1, 'x'], v = 3}, {id = {k = 1}, v = 4}, {id = [1], v = 5}]"},
       "e = [{id = [1, 'x'], v = 3}, {id = {k = 1}, v = 4}, {id = [1], v = 5}]"},
      {"date-time ids equal when date, time and offset are equal",
       "e = [{id = 1979-05-27T07:32:00Z, v = 1}, {id = 1979-05-27, v = 2}]",
       {"e = [{id = 1979-05-27T07:32:00+00:00, v = 3}, {id = 1979-05-27T07:32:00, v = 4}, {id = 1979-05-27, v = 5}]"},
       "e = [{id = 1979-05-27T07:32:00Z, v = 3}, {id = 1979-05-27, v = 5}, {id = 1979-05-27T07:32:00, v = 4}]"},
      {"0.0 and -0.0 are one id; the patch value replaces the id",
       "e = [{id = 0.0, v = 1}]",
       {"e = [{id = -0.0, w = 2}]"},
       "e = [{id = -0.0, v = 1, w = 2}]"},
      {"an id that is a list of entries can change in the merge; the entry is then found by its new id",
       "e = [{id = [{id = 1, remove = true}], v = 1}, {id = [], v = 2}]",
       {"e = [{id = [{id = 1, remove = true}], w = 1}, {id = [], x = 3}]"},
       "e = [{id = [], v = 1, w = 1, x = 3}, {id = [], v = 2}]"},
      {"remove in the first provider deletes nothing",
       "",
       {"[[resource]]\nid = 'steel'\nremove = true\n"},
       "[[resource]]\nid = 'steel'\nremove = true\n"},
      {"a table onto a text and a text onto a table replace",
       "a = 'text'\n[b]\nx = 1\n",
       {"b = 'now text'\n[a]\ny = 2\n"},
       "b = 'now text'\n[a]\ny = 2\n"},
      {"an array onto a non-array and a scalar onto an array replace",
       "a = 1\nb = [{id = 'x'}]\n",
       {"a = [{id = 'x'}]\nb = 2\n"},
       "a = [{id = 'x'}]\nb = 2\n"},
  };
  for (const MergeCase& c : cases) {
    Table base = toml(c.base);
    // Each patch meets the result of the one before. This is how a row can clear a list with its
    // first patch and fill it again with the second.
    for (const char* patch : c.patches) merge_table(base, toml(patch));
    const Table expected = toml(c.expected);
    EXPECT_EQ(base, expected) << c.name << "\n got:      " << show(base) << "\n expected: " << show(expected);
  }
}

namespace {

// The merge as a plain scan of the base for every patch item: slow, but obviously the rule.
void scan_merge_table(Table& base, Table patch);

// Two tables merge key by key, and two arrays merge entry by entry if the patch array qualifies;
// in other combinations the patch value takes the place of the base value.
void scan_merge_value(Value& base, Value patch) {
  Table* base_table = base.get_if<Table>();
  Table* patch_table = patch.get_if<Table>();
  if (base_table != nullptr && patch_table != nullptr) return scan_merge_table(*base_table, std::move(*patch_table));
  Array* base_array = base.get_if<Array>();
  Array* patch_array = patch.get_if<Array>();
  const auto has_id = [](const Value& v) { return v.get_if<Table>() != nullptr && v.get_if<Table>()->count("id") > 0; };
  // The test for an empty patch is needed because all_of is true for an empty range: without it, e
  // = [] would run the loop zero times and leave the list as it was instead of clearing it.
  if (base_array == nullptr || patch_array == nullptr || patch_array->empty() ||
      !std::all_of(patch_array->begin(), patch_array->end(), has_id)) {
    base = std::move(patch);
    return;
  }
  // Each item searches the list as the earlier items left it. Two items with the new id 'n'
  // therefore give one entry: the first is appended, the second finds it and merges into it.
  for (Value& item_value : *patch_array) {
    Table& item = *item_value.get_if<Table>();
    // The first equal id wins, so later duplicates stay untouched. has_id must come first, since a
    // base item may be a number or a table without id.
    auto match = std::find_if(base_array->begin(), base_array->end(), [&](const Value& entry) {
      return has_id(entry) && entry.get_if<Table>()->at("id") == item.at("id");
    });
    // Copied out before the erase below destroys it. The key is dropped whatever its value, so
    // remove = false or remove = 'yes' leaves no trace in the merged entry.
    const Value remove = item.count("remove") ? item.at("remove") : Value(false);
    item.erase("remove");
    // Only the boolean true removes; the integer 1 is a different kind and compares unequal. A
    // removal without a match does nothing, and in particular is not appended.
    if (remove == Value(true)) {
      if (match != base_array->end()) base_array->erase(match);
    } else if (match != base_array->end()) {
      // The id is merged like the other keys, so a patch id of -0.0 that matched 0.0 replaces it.
      scan_merge_table(*match->get_if<Table>(), std::move(item));
    } else {
      // item refers into item_value, so the value pushed here has already lost its remove key.
      base_array->push_back(std::move(item_value));
    }
  }
}

// A key missing from the base takes the patch value as it stands, without a look inside. Entries
// in a newly added list therefore keep their remove keys, even remove = true.
void scan_merge_table(Table& base, Table patch) {
  for (auto& [key, value] : patch) {
    auto it = base.find(key);
    if (it == base.end()) {
      base.emplace(key, std::move(value));
    } else {
      scan_merge_value(it->second, std::move(value));
    }
  }
}

}  // namespace

// Random lists over a small pool of ids (kinds that look alike, NaN, repeats, items without
// id, removals of every kind, nested entry lists) merged in several rounds must come out
// exactly as the plain scan makes them, order included.
TEST(ContentMerge, IndexedMergeMatchesAPlainScan) {
  // The pool is small so that ids repeat often, and it mixes values that are easily confused: 1,
  // 1.0 and "1" are three ids, while 0.0 and -0.0 are one.
  const std::vector<Value> ids = {Value("a"),
                                  Value("b"),
                                  Value("A"),
                                  Value("1"),
                                  Value(1),
                                  Value(1.0),
                                  Value(0.0),
                                  Value(-0.0),
                                  Value(std::nan("")),
                                  Value(true),
                                  Value(Array{Value(1)}),
                                  Value(Table{{"k", Value(1)}})};
  const std::vector<Value> removes = {Value(true), Value(false), Value("yes"), Value(1)};
  // With a fixed seed and plain modulo picks, a failing round comes up again on the next run.
  // pick(n) gives 0 to n - 1 and needs n above zero.
  std::mt19937 rng(7);
  const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // A std::function, since the lambda calls itself for nested lists. Depth falls by one per level,
  // so a start at 2 allows two levels of nesting.
  std::function<Table(int)> entry = [&](int depth) {
    Table item{{"id", ids[pick(ids.size())]}, {"v", Value(static_cast<int>(pick(100)))}};
    if (pick(3) == 0) item.emplace("remove", removes[pick(removes.size())]);
    if (depth > 0 && pick(4) == 0) {
      Array nested;
      for (std::size_t i = pick(4) + 1; i > 0; --i) nested.emplace_back(entry(depth - 1));
      item.emplace("nested", std::move(nested));
    }
    return item;
  };
  for (int round = 0; round < 300; ++round) {
    Table indexed;
    Table scanned;
    for (int patch_no = 0; patch_no < 4; ++patch_no) {
      Array items;
      // Between 0 and 11 items; with none, and no replacement item added below, the patch clears
      // the list.
      for (std::size_t i = pick(12); i > 0; --i) items.emplace_back(entry(2));
      // Now and then an item that makes the patch a plain replacement.
      if (pick(10) == 0) items.emplace_back(pick(2) ? Value(5) : Value(Table{{"name", Value("x")}}));
      Table patch{{"e", Value(std::move(items))}};
      // The patch is passed without a move because both merges need the same input.
      merge_table(indexed, patch);
      scan_merge_table(scanned, patch);
      // Compared as text because a NaN id makes a table unequal to its own copy, and because ==
      // would not notice 0.0 in place of -0.0. Both tables carry over to the next patch, so the
      // test stops at the first difference.
      ASSERT_EQ(show(indexed), show(scanned)) << "round " << round << ", patch " << patch_no;
    }
  }
}

// Since NaN is unequal even to itself, the patch entry finds no match and is appended as a second
// entry.
TEST(ContentMerge, NanIdMatchesNothing) {
  Table base = toml("e = [{id = nan, v = 1}]");
  merge_table(base, toml("e = [{id = nan, v = 2}]"));
  const Array& entries = *base.at("e").get_if<Array>();
  // Has to stop the test on failure, as the lines below index the second entry.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(std::isnan(*entries[1].get_if<Table>()->at("id").get_if<double>()));
  EXPECT_EQ(entries[1].get_if<Table>()->at("v"), Value(2));
}

// Id matching relies on these rules: the kind must agree before the value counts, and arrays
// compare by length and items.
TEST(ContentMerge, ValueEquality) {
  EXPECT_EQ(Value(1), Value(std::int64_t{1}));
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value("1"));
  EXPECT_EQ(Value(0.5), Value(0.5));
  EXPECT_EQ(Value(0.0), Value(-0.0));  // numeric, not bitwise
  EXPECT_NE(Value(std::nan("")), Value(std::nan("")));
  EXPECT_EQ(Value(Array{Value(1), Value("a")}), Value(Array{Value(1), Value("a")}));
  EXPECT_NE(Value(Array{Value(1)}), Value(Array{Value(1), Value(1)}));
  EXPECT_NE(Value(true), Value(1));
}
