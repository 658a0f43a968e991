#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "sim/names.hpp"
#include "sim/rng.hpp"

namespace vardeck {
namespace {

constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15ull;

constexpr std::array<std::string_view, 12> kSuffixes = {"ia", "and", "or",  "ar",  "esh", "ovia",
                                                        "an", "ium", "ona", "eth", "ara", "ic"};

// Each SplitMix64 step adds the same constant to the state, so the number of draws a call made
// follows from the states before and after.
std::uint64_t draws_between(std::uint64_t before, std::uint64_t after) {
  // The constant is odd, so it has an inverse modulo 2^64 (Newton's iteration).
  std::uint64_t inverse = kGamma;
  for (int i = 0; i < 5; ++i) inverse *= 2 - kGamma * inverse;
  return (after - before) * inverse;
}

bool is_vowel(char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; }

// Splits a word back into syllables using the tables' shapes: onset consonants, a vowel group,
// optional coda consonants. Returns 0 if the word holds a character the tables never produce.
int count_vowel_groups(const std::string& word) {
  int groups = 0;
  bool in_vowel = false;
  for (char c : word) {
    if (std::string_view("abcdefghiklmnoprstuvzABCDEFGHIKLMNOPRSTUVZ").find(c) == std::string_view::npos) return 0;
    const bool v = is_vowel(c);
    if (v && !in_vowel) ++groups;
    in_vowel = v;
  }
  return groups;
}

TEST(NameGen, SameStateAndSetGiveSameNameAndSameDraws) {
  for (std::uint64_t seed : {0ull, 1ull, 1936ull, 0xdeadbeefcafef00dull}) {
    Rng a(seed), b(seed);
    NameGen ga, gb;
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(ga.place(a), gb.place(b));
      ASSERT_EQ(ga.country(a), gb.country(b));
      ASSERT_EQ(a.state, b.state);
    }
  }
}

TEST(NameGen, RawWordMakesTheStatedDraws) {
  // One syllable: the onset decision, the onset unless skipped, the vowel and always the coda.
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    Rng rng(seed * 7777);
    const std::uint64_t before = rng.state;
    const std::string word = NameGen::raw_word(rng, 1);
    ASSERT_FALSE(word.empty());
    EXPECT_EQ(draws_between(before, rng.state), is_vowel(word[0]) ? 3u : 4u) << word;
  }
}

TEST(NameGen, PlaceNamesAreCapitalisedTwoOrThreeSyllableWordsAndNeverRepeat) {
  Rng rng(42);
  NameGen gen;
  std::set<std::string> seen;
  bool vowel_start = false;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = gen.place(rng);
    ASSERT_TRUE(seen.insert(name).second) << name;
    ASSERT_EQ(name.find(' '), std::string::npos) << name;
    ASSERT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    for (std::size_t k = 1; k < name.size(); ++k) ASSERT_TRUE(name[k] >= 'a' && name[k] <= 'z') << name;
    // Vowel groups can merge across a syllable boundary only when a syllable ends without a coda
    // and the next one started with a vowel, which later syllables never do.
    const int groups = count_vowel_groups(name);
    ASSERT_TRUE(groups == 2 || groups == 3) << name;
    vowel_start = vowel_start || is_vowel(name[0]);
  }
  EXPECT_EQ(gen.used_count(), 3000u);
  EXPECT_TRUE(vowel_start);
}

TEST(NameGen, FallsBackToNumberedNamesAfterSixtyFourTakenCandidates) {
  // Restarting from the same state replays the same candidates, so call n hands out the n-th
  // one until all 64 tries are taken. Places and countries share the rule.
  using Kind = std::string (NameGen::*)(Rng&);
  for (Kind kind : {&NameGen::place, &NameGen::country}) {
    const Rng start(1936);
    NameGen gen;
    std::set<std::string> candidates;
    for (int call = 0; call < 64; ++call) {
      Rng rng = start;
      candidates.insert((gen.*kind)(rng));
    }
    ASSERT_EQ(candidates.size(), 64u);
    Rng rng = start;
    const std::string fallback = (gen.*kind)(rng);
    const std::size_t blank = fallback.find(' ');
    ASSERT_NE(blank, std::string::npos) << fallback;
    EXPECT_EQ(fallback.substr(blank), " 64");
    EXPECT_EQ(candidates.count(fallback.substr(0, blank)), 0u);
    Rng again = start;
    EXPECT_EQ((gen.*kind)(again), fallback.substr(0, blank) + " 65");
    EXPECT_EQ(again.state, rng.state);
    EXPECT_EQ(gen.used_count(), 66u);

    // A second generator knows nothing of the first one's names.
    NameGen other;
    Rng fresh = start;
    EXPECT_EQ(candidates.count((other.*kind)(fresh)), 1u);
  }
}

TEST(NameGen, CountryNamesAreAStemOfTwoOrMoreLettersAndASuffix) {
  Rng rng(7);
  NameGen gen;
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = gen.country(rng);
    ASSERT_TRUE(seen.insert(name).second) << name;
    ASSERT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    // Some suffix must leave a stem of two or more letters not ending in a lower-case vowel.
    bool fits = false;
    for (std::string_view s : kSuffixes) {
      if (name.size() >= s.size() + 2 && std::string_view(name).substr(name.size() - s.size()) == s) {
        const char last = name[name.size() - s.size() - 1];
        fits = fits || std::string_view("aeiou").find(last) == std::string_view::npos;
      }
    }
    ASSERT_TRUE(fits) << name;
  }
}

}  // namespace
}  // namespace vardeck
