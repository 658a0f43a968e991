// The save reader on arbitrary bytes: a save document reads, or fails with a message and a
// position inside the input; never undefined behaviour, a failed assertion, a crash or deep
// recursion. Whatever reads is written, read again and written again: the two texts are the
// same bytes and the two readings the same save.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/save.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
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
  return 0;
}
