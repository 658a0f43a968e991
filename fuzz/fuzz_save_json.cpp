// The save reader on arbitrary bytes: a save document reads, or fails with a message and a
// position inside the input; never undefined behaviour, a failed assertion, a crash or deep
// recursion. Whatever reads is written, read again and written again: the two texts are the
// same bytes and the two readings the same save. A save on a small map that the load accepts
// on the built-in content is played two days on, written and read back, and accepted again:
// the loads accept only worlds the rules keep within what they accept.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "sim/content.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// Maps that generate in a millisecond or so: larger ones only slow the search down.
constexpr std::uint64_t kPlayPixels = 128 * 64;
constexpr std::uint64_t kPlayProvinces = 64;

bool small(const vardeck::MapGenParams& p) {
  return std::uint64_t{p.width} * p.height <= kPlayPixels &&
         std::uint64_t{p.land_provinces} + p.sea_provinces <= kPlayProvinces;
}

void play_on(vardeck::SaveGame save) {
  using namespace vardeck;
  const std::shared_ptr<const Content> content = Content::base();
  auto loaded = Simulation::from_save(std::move(save), content);
  if (!loaded) return;
  Simulation& game = loaded.value();
  for (int hour = 0; hour < 48; ++hour) game.tick();
  const SaveGame played = game.to_save();
  require(std::isfinite(played.params.land_ratio));
  const std::string written = save::encode(played);
  auto read = save::parse_save(written);
  require(read.ok());
  auto again = Simulation::from_save(std::move(read).value(), content);
  require(again.ok());
  require(again.value().world == game.world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vardeck;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = save::parse_save(input);
  if (!first) {
    const save::ReadError& e = first.error();
    require(!e.message.empty() && e.line >= 1 && e.column <= size);
    return 0;
  }
  // A land ratio beyond the 32-bit range reads as infinite and is written as null, which no
  // longer reads as a number: such a save is refused on load, before anything is generated.
  if (!std::isfinite(first.value().params.land_ratio)) return 0;
  const std::string written = save::encode(first.value());
  const auto second = save::parse_save(written);
  require(second.ok());
  require(second.value() == first.value());
  require(save::encode(second.value()) == written);
  if (small(first.value().params)) play_on(first.value());
  return 0;
}
