// Unit counters, capitals and battle markers: what the map draws over the provinces.
#include "ext/vardeck_game.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include "ext/convert.hpp"
#include "ext/ids.hpp"

namespace vardeck {

namespace {

// The largest value, so in the sorted keys the stateless places come last, and standing divisions
// follow the moving ones of the same province and owner.
constexpr std::uint32_t kNoneU32 = std::numeric_limits<std::uint32_t>::max();

// place, owner, next province, step: counters come out in this order.
using StackKey = std::tuple<std::uint32_t, std::uint16_t, std::uint32_t, std::uint64_t>;

// One division to be drawn, under the key that decides which counter it joins. It holds an index,
// so it is valid only while the division list stays unchanged, as it does within one call.
struct Member {
  StackKey key;
  std::size_t division;  // position in the world's division list
};

godot::Vector2 vector_of(PointF point) { return godot::Vector2(point.x, point.y); }

// These number the slots of the tally in stack_kind. They are not the kinds sent to the scripts:
// armor is slot 1 but kind 2, motorized slot 2 but kind 1.
enum Symbol : std::uint8_t { kOther, kArmor, kMotorized, kArtillery };

// One symbol per battalion type, at the type's own index, so that stack_kind can look it up by
// position without comparing texts again for every division.
std::vector<Symbol> battalion_symbols(const Content& content) {
  std::vector<Symbol> symbols;
  symbols.reserve(content.battalions.size());
  for (const BattalionDef& b : content.battalions) {
    if (b.symbol == "armor") {
      symbols.push_back(kArmor);
    } else if (b.symbol == "motorized") {
      symbols.push_back(kMotorized);
    } else if (b.symbol == "artillery") {
      symbols.push_back(kArtillery);
    } else {
      symbols.push_back(kOther);
    }
  }
  return symbols;
}

// The counter's symbol from the battalions of all its divisions: armor from a share of 30 %,
// motorized from 50 %, artillery only when it outnumbers the battalions of other symbols.
std::int64_t stack_kind(const std::vector<Division>& divisions, const Member* first, const Member* last,
                        const std::vector<Symbol>& symbols) {
  std::uint32_t tally[4] = {0, 0, 0, 0};
  for (const Member* m = first; m != last; ++m) {
    const std::vector<std::uint8_t>& counts = divisions[m->division].template_.battalions;
    // A longer list would index past the end of symbols, so the whole call fails. A shorter one is
    // fine: the types it leaves out add nothing.
    if (counts.size() > symbols.size()) {
      ext::fail("division " + std::to_string(divisions[m->division].id.value) + " has " +
                std::to_string(counts.size()) + " battalion counts: the content has " + std::to_string(symbols.size()) +
                " battalion types");
    }
    for (std::size_t i = 0; i < counts.size(); ++i) tally[symbols[i]] += counts[i];
  }
  std::uint32_t total = tally[kOther] + tally[kArmor] + tally[kMotorized] + tally[kArtillery];
  // Without this a stack with no battalions would pass the armor test as 0 >= 0. With a total of 1
  // it fails every test and gets kind 0.
  if (total == 0) total = 1;
  const std::uint64_t wide_total = total;
  // The order of the tests decides ties between shares. Of 10 battalions, 3 armor and 5 motorized
  // meet both limits (30 >= 30 and 10 >= 10), and the stack shows as armor.
  if (std::uint64_t{tally[kArmor]} * 10 >= wide_total * 3) return 2;
  if (std::uint64_t{tally[kMotorized]} * 2 >= wide_total) return 1;
  // Only the kOther tally is compared: 4 artillery against 3 others, beside 1 armor and 2
  // motorized, still gives 3.
  if (tally[kArtillery] > tally[kOther]) return 3;
  return 0;
}

}  // namespace

godot::Array VardeckGame::capitals() const {
  return reading(__func__, [&] {
    godot::Array result;
    for (const Country& c : sim_.world.countries) {
      if (!c.alive) continue;
      godot::Dictionary marker;
      marker["owner"] = static_cast<std::int64_t>(c.id.value);
      marker["pos"] = vector_of(ext::province_geo(sim_, c.capital).center);
      result.push_back(marker);
    }
    return result;
  });
}

// Gives each division a key, sorts by key, then turns each run of equal keys into one counter. The
// first division of a run, the lead, supplies the position and the path for the whole counter, so
// the keys must keep apart divisions that should be drawn apart.
godot::Array VardeckGame::unit_stacks(bool per_state) const {
  return reading(__func__, [&] {
    const std::vector<Division>& divisions = sim_.world.divisions;
    std::vector<Member> members;
    members.reserve(divisions.size());
    for (std::size_t i = 0; i < divisions.size(); ++i) {
      const Division& d = divisions[i];
      // Divisions still in training get no counter.
      if (d.training != 0) continue;
      if (per_state) {
        const std::optional<StateId>& state = ext::province_geo(sim_, d.location).state;
        // Movement is left out of the key here. Divisions in provinces without a state share one
        // key per owner, so they form a single counter wherever they stand.
        members.push_back({{state ? state->value : kNoneU32, d.owner.value, 0, 0}, i});
      } else if (d.movement && !d.movement->path.empty()) {
        // Progress is part of the key, so divisions on the same step merge only when equally far
        // along: two at 40 share a counter, one at 41 has its own. Their later steps may differ,
        // and only the lead's path is shown.
        members.push_back(
            {{d.location.value, d.owner.value, d.movement->path.front().value, d.movement->progress + 1}, i});
      } else {
        members.push_back({{d.location.value, d.owner.value, kNoneU32, 0}, i});
      }
    }
    // Within a key the divisions keep their list order: the position breaks the tie.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      // The position makes every entry distinct, so the result does not depend on std::sort, which
      // may reorder equal elements.
      return std::tie(a.key, a.division) < std::tie(b.key, b.division);
    });

    const std::vector<Symbol> symbols = battalion_symbols(*sim_.content);
    // The keys are made once per call rather than from their text for every counter.
    const godot::Variant owner_key("owner");
    const godot::Variant province_key("province");
    const godot::Variant ids_key("ids");
    const godot::Variant pos_key("pos");
    const godot::Variant moving_key("moving");
    const godot::Variant path_key("path");
    const godot::Variant organization_key("organization");
    const godot::Variant strength_key("strength");
    const godot::Variant supply_key("supply");
    const godot::Variant kind_key("kind");
    godot::Array result;
    for (std::size_t begin = 0; begin < members.size();) {
      std::size_t end = begin + 1;
      while (end < members.size() && members[end].key == members[begin].key) ++end;
      const Division& lead = divisions[members[begin].division];
      const bool moving = !per_state && lead.movement && !lead.movement->path.empty();

      godot::Vector2 pos;
      const std::optional<StateId>& state = ext::province_geo(sim_, lead.location).state;
      // A state's counter sits on its seat province. Without a state it falls back to where the
      // lead is, even between two provinces.
      if (per_state && state) {
        pos = vector_of(ext::province_geo(sim_, ext::state_geo(sim_, *state).seat).center);
      } else {
        pos = ext::division_position(sim_, lead);
      }
      // Both arrays are sized once: they are copied into the counter whole.
      godot::PackedVector2Array path;
      if (moving) {
        const std::vector<ProvinceId>& steps = lead.movement->path;
        // One point more than there are steps: the line starts at the counter itself, then visits
        // the centre of each province on the path.
        path.resize(static_cast<std::int64_t>(steps.size()) + 1);
        godot::Vector2* point = path.ptrw();
        *point++ = pos;
        for (const ProvinceId p : steps) *point++ = vector_of(ext::province_geo(sim_, p).center);
      }

      // At least 1, because end starts one past begin; the averages below rely on it.
      const std::uint64_t count = end - begin;
      godot::PackedInt64Array ids;
      ids.resize(static_cast<std::int64_t>(count));
      std::int64_t* id = ids.ptrw();
      std::uint64_t organization = 0;
      std::uint64_t strength = 0;
      std::uint64_t supply = 0;
      for (std::size_t m = begin; m < end; ++m) {
        const Division& d = divisions[members[m].division];
        *id++ = d.id.value;
        organization += d.organization;
        strength += d.strength;
        supply += d.supply;
      }

      godot::Dictionary counter;
      counter[owner_key] = static_cast<std::int64_t>(std::get<1>(members[begin].key));
      // A negative number marks a counter of the per-state view: a lead in province 0 gives -1, in
      // province 12 gives -13. The leading -1 keeps province 0 distinguishable.
      counter[province_key] = per_state ? -1 - static_cast<std::int64_t>(lead.location.value)
                                        : static_cast<std::int64_t>(lead.location.value);
      counter[ids_key] = ids;
      counter[pos_key] = pos;
      counter[moving_key] = moving;
      counter[path_key] = path;
      // Averages round down: 10 and 11 give 10.
      counter[organization_key] = static_cast<std::int64_t>(organization / count);
      counter[strength_key] = static_cast<std::int64_t>(strength / count);
      counter[supply_key] = static_cast<std::int64_t>(supply / count);
      counter[kind_key] = stack_kind(divisions, members.data() + begin, members.data() + end, symbols);
      result.push_back(counter);
      begin = end;
    }
    return result;
  });
}

// One marker per battle, in list order, halfway between the embattled province and the one where
// the first attacker stands: x 100 and x 140 give 120.
godot::PackedVector2Array VardeckGame::battle_markers() const {
  return reading(__func__, [&] {
    godot::PackedVector2Array markers;
    for (const Battle& battle : sim_.world.battles) {
      const PointF a = ext::province_geo(sim_, battle.province).center;
      // Starting from a puts the marker on the battle's own province when there are no attackers
      // or the first one is not found.
      PointF b = a;
      if (!battle.attackers.empty()) {
        if (const Division* attacker = sim_.world.division(battle.attackers.front())) {
          b = ext::province_geo(sim_, attacker->location).center;
        }
      }
      markers.push_back(godot::Vector2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f));
    }
    return markers;
  });
}

}  // namespace vardeck
