#include "sim/names.hpp"

#include <array>
#include <string_view>

namespace vardeck {
namespace {

// A draw picks an entry by position, so the order and the repeated entries are part of the
// names a seed gives: the repeats make a, e and o more common and a coda empty one time in four.
constexpr std::array<std::string_view, 24> kOnsets = {"b",  "d",  "g",  "k",  "l",  "m",  "n",  "r",
                                                      "s",  "t",  "v",  "z",  "br", "dr", "gr", "kr",
                                                      "st", "tr", "th", "sh", "h",  "f",  "p",  "ch"};
constexpr std::array<std::string_view, 11> kVowels = {"a", "e", "i", "o", "u", "a", "e", "o", "ai", "ei", "au"};
constexpr std::array<std::string_view, 12> kCodas = {"", "", "", "n", "r", "l", "s", "th", "m", "k", "nd", "rn"};
constexpr std::array<std::string_view, 12> kCountrySuffixes = {"ia", "and", "or",  "ar",  "esh", "ovia",
                                                               "an", "ium", "ona", "eth", "ara", "ic"};

// A retry budget that keeps generation finite however crowded the set gets; past it a numbered
// fallback is unique by construction.
constexpr int kAttempts = 64;

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& table, Rng& rng) {
  return table[rng.below(static_cast<std::uint32_t>(N))];
}

bool is_lower_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

std::uint32_t top_bit(Rng& rng) { return static_cast<std::uint32_t>(rng.next_u64() >> 63); }

std::string country_candidate(Rng& rng) {
  std::string stem;
  do {
    stem = NameGen::raw_word(rng, 1 + top_bit(rng));
    while (!stem.empty() && is_lower_vowel(stem.back())) stem.pop_back();
  } while (stem.size() < 2);
  stem += pick(kCountrySuffixes, rng);
  return stem;
}

}  // namespace

std::string NameGen::raw_word(Rng& rng, std::uint32_t syllables) {
  std::string word;
  for (std::uint32_t i = 0; i < syllables; ++i) {
    const bool onset = i > 0 || rng.below(4) != 0;
    if (onset) word += pick(kOnsets, rng);
    word += pick(kVowels, rng);
    const bool last = i + 1 == syllables;
    if (last || rng.below(3) == 0) word += pick(kCodas, rng);
  }
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

template <class MakeCandidate>
std::string NameGen::unique(Rng& rng, MakeCandidate make) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = make(rng);
    if (used_.insert(name).second) return name;
  }
  // Words never hold a blank and the count grows with every name, so this cannot clash.
  std::string name = make(rng) + " " + std::to_string(used_.size());
  used_.insert(name);
  return name;
}

std::string NameGen::place(Rng& rng) {
  return unique(rng, [](Rng& r) { return raw_word(r, 2 + top_bit(r)); });
}

std::string NameGen::country(Rng& rng) { return unique(rng, country_candidate); }

}  // namespace vardeck
