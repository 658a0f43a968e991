#pragma once
// Pronounceable invented names from fixed syllable tables: places (provinces, states, the
// words of a commander's name) and countries. A generator never hands out a name twice; it
// has no randomness of its own and draws from the caller's generator.
#include <cstdint>
#include <set>
#include <string>

#include "sim/rng.hpp"

namespace vardeck {

class NameGen {
 public:
  NameGen() = default;

  // One random word of `syllables` syllables (at least 1), first letter upper case. Does not
  // consult or change the set of handed-out names.
  static std::string raw_word(Rng& rng, std::uint32_t syllables);

  // A place name of two or three syllables not handed out before by this generator.
  std::string place(Rng& rng);

  // A country name (a stem of one or two syllables and a suffix) not handed out before.
  std::string country(Rng& rng);

  // How many names this generator has handed out.
  std::size_t used_count() const { return used_.size(); }
  bool is_used(const std::string& name) const { return used_.count(name) != 0; }

 private:
  template <class MakeCandidate>
  std::string unique(Rng& rng, MakeCandidate make);

  std::set<std::string> used_;
};

}  // namespace vardeck
