/*
 * Folds a whole world into one 64-bit number by walking it from the top: the world's overload
 * hands each field to the overload for its type, and containers do the same for their elements,
 * until only integers are left to mix into the running hash. The result depends on the order of
 * the calls, so reordering them changes every digest. A field added to one of these structs must
 * be added to its overload by hand, or worlds that differ only there share a digest.
 */
#include "support/world_digest.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vardeck::testing {
namespace {

// FNV-1a over every field of a world, in declaration order, lengths included.
class Digest {
 public:
  std::uint64_t value() const { return h_; }

  // Each value goes in as eight bytes, lowest first, whatever its own width or the machine's byte
  // order: 0x0102 gives 02, 01 and six zeros.
  void add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (v >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  void add(bool b) { add(static_cast<std::uint64_t>(b)); }
  void add(const std::string& s) {
    // The length comes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" hold the same characters but start with different sizes.
    add(static_cast<std::uint64_t>(s.size()));
    // Plain char may be signed; going through unsigned char gives bytes above 127 the same value
    // on every platform.
    for (char c : s) add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
  }
  template <class Tag, class Rep>
  void add(Id<Tag, Rep> id) {
    add(static_cast<std::uint64_t>(id.value));
  }
  template <class T>
  void add(const std::optional<T>& o) {
    // The flag keeps an empty optional apart from one that holds 0.
    add(o.has_value());
    if (o) add(*o);
  }
  template <class T>
  void add(const std::vector<T>& v) {
    add(static_cast<std::uint64_t>(v.size()));
    for (const auto& x : v) add(x);
  }
  template <class T, std::size_t N>
  void add(const std::array<T, N>& a) {
    // No length here, since N is part of the type and cannot differ between two worlds.
    for (const auto& x : a) add(x);
  }
  template <class T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
  void add(T v) { add(static_cast<std::uint64_t>(v)); }

  void add(const ProvinceState& p) { add(p.owner), add(p.controller), add(p.population); }
  void add(const StateData& s) {
    add(s.infrastructure), add(s.civilian_factories), add(s.military_factories), add(s.deposits);
  }
  void add(const ProductionLine& l) {
    add(l.factories), add(l.efficiency), add(l.progress), add(l.supply), add(l.last_output);
  }
  void add(const ConstructionProject& c) { add(c.kind), add(c.state), add(c.progress); }
  void add(const Economy& e) {
    add(e.stockpile), add(e.income), add(e.demand), add(e.equipment), add(e.lines), add(e.construction);
    add(static_cast<std::uint64_t>(e.short_.size()));
    for (bool b : e.short_) add(b);
  }
  void add(const TemplateStats& t) {
    add(t.manpower), add(t.equipment), add(t.speed), add(t.attack), add(t.defense), add(t.width);
    add(t.armor_permille), add(t.supply), add(t.fuel);
  }
  void add(const Template& t) { add(t.name), add(t.role), add(t.battalions), add(t.stats); }
  void add(const Military& m) { add(m.manpower), add(m.templates), add(m.raised); }
  void add(const Country& c) {
    add(c.id), add(c.tag), add(c.name), add(c.color), add(c.capital), add(c.alive), add(c.ai);
    add(c.economy), add(c.military);
  }
  void add(const Movement& m) { add(m.path), add(m.progress); }
  void add(const CommandBonus& b) { add(b.attack), add(b.defense), add(b.logistics), add(b.planning); }
  void add(const Division& d) {
    add(d.id), add(d.owner), add(d.number), add(d.template_), add(d.location), add(d.training);
    add(d.movement), add(d.strength), add(d.organization), add(d.supply), add(d.army), add(d.bonus);
    add(d.cut_off);
  }
  void add(const War& w) { add(w.attacker), add(w.defender), add(static_cast<std::uint64_t>(w.since.hours)); }
  void add(const Battle& b) { add(b.province), add(b.attackers), add(b.defenders); }
  void add(const Commander& c) {
    add(c.id), add(c.owner), add(c.name), add(c.aggression), add(c.skills), add(c.experience), add(c.army);
  }
  void add(const ArmyOrder& o) {
    // The index goes in first because different orders can carry the same province and would
    // otherwise hash alike.
    add(static_cast<std::uint64_t>(o.index()));
    std::visit(
        [this](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // An order type that is neither Hold nor Advance must have a `province` member, or this
          // stops compiling.
          if constexpr (std::is_same_v<V, Hold>) add(v.provinces);
          else if constexpr (std::is_same_v<V, Advance>) add(v.target);
          else add(v.province);
        },
        o);
  }
  void add(const Army& a) { add(a.id), add(a.owner), add(a.number), add(a.commander), add(a.order); }
  void add(const WorldState& w) {
    add(static_cast<std::uint64_t>(w.date.hours)), add(w.provinces), add(w.states), add(w.countries);
    add(w.divisions), add(w.next_division), add(w.wars), add(w.battles), add(w.supply);
    add(w.commanders), add(w.armies), add(w.next_commander), add(w.next_army), add(w.rng.state);
  }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t digest(const WorldState& w) {
  Digest d;
  d.add(w);
  return d.value();
}

}  // namespace vardeck::testing
