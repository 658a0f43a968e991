/*
 * Reduces content to a 64-bit FNV-1a hash of its JSON text, taken from a copy stripped of
 * presentation data so the caller's content stays untouched.
 */
#include <cstdio>
#include <cstdlib>

#include "sim/content/resolve.hpp"

namespace vardeck::content {

void write_json(json::Writer& w, const Content& c) { w.value(c); }

std::string fingerprint_text(const Content& content) {
  // Presentation data can change without changing how a game plays.
  Content copy = content;
  copy.eras.clear();
  copy.news.clear();
  copy.illustrations.clear();
  copy.newspapers = Newspapers{};
  for (PackInfo& p : copy.packs) p.name.clear();
  json::Writer w;
  write_json(w, copy);
  if (!w.ok() || !w.complete()) {
    std::fputs("content serializes\n", stderr);
    std::abort();
  }
  return w.take();
}

std::uint64_t fingerprint(const Content& content) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : fingerprint_text(content)) {
    // Without the cast, bytes above 0x7F would sign-extend where char is signed, giving different
    // hashes across platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace vardeck::content
