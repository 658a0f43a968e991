/*
 * Copies the text byte by byte between two quotes, so multi-byte UTF-8 passes through unchanged
 * except for the C1 controls, which are caught as a pair before the single-byte escapes.
 */
#include "sim/quoted.hpp"

namespace vardeck {

std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto byte = static_cast<unsigned char>(ch);
    // U+0080..U+009F are control characters too; in UTF-8 they are 0xC2 and one more byte.
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {
        out += "\\u{";
        out += kHex[next >> 4];
        out += kHex[next & 0xf];
        out += '}';
        // Skips the second byte, which would otherwise be copied raw after its escape.
        ++i;
        continue;
      }
    }
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          if (byte >= 0x10) out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace vardeck
