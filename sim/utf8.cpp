/*
 * Reads UTF-8 strictly and without any state: decode() takes one code point, first_invalid() steps
 * through a text by the lengths it returns, and valid() asks whether that walk reached the end.
 */
#include "sim/utf8.hpp"

namespace vardeck::utf8 {

CodePoint decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) -> unsigned {
    // Past the end the value is 0x100, above every accepted range, so a sequence cut short fails
    // like a wrong byte.
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100u;
  };
  const unsigned lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t value = 0;
  // The range of the second byte narrows where the lead alone would allow an overlong form,
  // a surrogate or a value above U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned b = byte(at + k);
    if (b < low || b > high) return {};
    low = 0x80;
    high = 0xBF;
    // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (b & 0x3Fu);
  }
  return {value, length, true};
}

std::size_t first_invalid(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const CodePoint cp = decode(text, i);
    if (!cp.valid) return i;
    i += cp.length;
  }
  return text.size();
}

bool valid(std::string_view text) { return first_invalid(text) == text.size(); }

}  // namespace vardeck::utf8
