/*
 * Hashes a whole Geography into one 64-bit number by feeding its fields, one after another,
 * through a single running FNV-1a state. digest() walks the pixels, elevation, provinces, states
 * and generation parameters, and the Fnv helpers turn each value into bytes. The result depends on
 * the order and width of what is fed in, so moving, adding or dropping a field changes the digests
 * of existing maps too.
 */
#include "support/geo_digest.hpp"

#include <bit>
#include <optional>
#include <string>

namespace vardeck::testing {
namespace {

// FNV-1a over the fields in declaration order; floats by their bit patterns, optional values
// with a presence byte, lists with their length, so that no two different maps collide by
// shifting bytes between fields.
struct Fnv {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void byte(std::uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  // Takes the bytes lowest first by shifting, so the digest does not depend on the machine's byte
  // order.
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Widened first, so a 32-bit value also feeds eight bytes: 5 gives the byte 5 and then seven
  // zeros.
  void u32(std::uint32_t v) { u64(v); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void text(const std::string& s) {
    u64(s.size());
    for (char c : s) byte(static_cast<std::uint8_t>(c));
  }
  // An absent value feeds the single byte 0, a present 0 feeds 1 and then eight zero bytes.
  void opt(const std::optional<std::uint32_t>& v) {
    byte(v ? 1 : 0);
    if (v) u32(*v);
  }
};

}  // namespace

std::uint64_t digest(const Geography& geo) {
  Fnv f;
  f.u64(geo.pixels.size());
  for (ProvinceId p : geo.pixels) f.u32(p.value);
  f.u64(geo.elevation.size());
  for (std::uint8_t b : geo.elevation) f.byte(b);
  f.u64(geo.provinces.size());
  for (const ProvinceGeo& p : geo.provinces) {
    f.text(p.name);
    f.u64(p.neighbors.size());
    for (ProvinceId q : p.neighbors) f.u32(q.value);
    f.opt(p.state ? std::optional<std::uint32_t>(p.state->value) : std::nullopt);
    f.f32(p.center.x);
    f.f32(p.center.y);
    f.u32(p.bounds.min_x);
    f.u32(p.bounds.min_y);
    f.u32(p.bounds.max_x);
    f.u32(p.bounds.max_y);
    f.u32(p.id.value);
    f.u32(p.area);
    f.byte(p.sea);
    f.byte(p.coastal);
    f.byte(static_cast<std::uint8_t>(p.terrain));
    f.opt(p.landmass);
  }
  f.u64(geo.states.size());
  for (const StateGeo& s : geo.states) {
    f.text(s.name);
    f.u64(s.provinces.size());
    for (ProvinceId q : s.provinces) f.u32(q.value);
    f.u32(s.id.value);
    f.u64(s.neighbors.size());
    for (StateId t : s.neighbors) f.u32(t.value);
    f.f32(s.center.x);
    f.f32(s.center.y);
    f.u32(s.landmass);
    f.u32(s.seat.value);
  }
  f.u32(geo.width);
  f.u32(geo.height);
  const MapGenParams& p = geo.params;
  f.u64(p.seed);
  f.u32(p.width);
  f.u32(p.height);
  f.f32(p.land_ratio);
  f.u32(p.land_provinces);
  f.u32(p.sea_provinces);
  f.u32(p.countries);
  f.u32(geo.landmasses);
  return f.h;
}

}  // namespace vardeck::testing
