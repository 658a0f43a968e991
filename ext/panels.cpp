// The economy panel and the military panels: recruitment, one division, the armies, the
// commanders, a template being designed and the divisions outside any army.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include "ext/convert.hpp"
#include "ext/ids.hpp"
#include "ext/vardeck_game.hpp"
#include "sim/economy.hpp"
#include "sim/military.hpp"
#include "sim/saturate.hpp"

namespace vardeck {

namespace {

// Values up to the signed 64-bit maximum pass through unchanged and larger ones come out negative,
// which is why eta_days and division_info clamp with std::min before calling this.
std::int64_t as_int(std::uint64_t value) { return static_cast<std::int64_t>(value); }

// Map speed (milli-pixels an hour) in km/h: a map pixel is about 5 km.
std::int64_t speed_kmh(std::uint64_t speed) { return as_int(mul_div_sat(speed, 5, 1000)); }

// The index check has to come before the lookup, because the kind arrives from a queued project in
// the world state and is used to index the content's list. The result is a reference into the
// content, so it must not outlive it.
const ConstructionDef& construction_of(const Content& content, ConstructionId kind) {
  if (kind.index() >= content.constructions.size()) {
    ext::fail("construction kind " + std::to_string(kind.value) + " does not exist: the content has " +
              std::to_string(content.constructions.size()) + " constructions");
  }
  return content.construction_def(kind);
}

// Whole days until a project is done with f factories on it; -1 when it gets none or when
// the content's construction output is 0, so that it never moves.
std::int64_t eta_days(std::uint64_t remaining, std::uint64_t factories, std::uint64_t output) {
  // Tested before the remaining work, so a project with nothing left to do but no factories gives
  // -1, not 0.
  if (factories == 0) return -1;
  if (remaining == 0) return 0;
  const std::uint64_t per_day = mul_sat(output, factories);
  // Besides an output of 0, this keeps the division below from dividing by zero.
  if (per_day == 0) return -1;
  // Rounds a started day up: with 1000 left, an output of 5 and 15 factories, a day adds 75, so
  // 1000 / 75 is 13 with 25 over, which gives 14 days.
  const std::uint64_t days = remaining / per_day + (remaining % per_day != 0 ? 1 : 0);
  // Without the clamp a huge day count would turn negative in the cast and could be mistaken for
  // the -1 that means no end in sight.
  return as_int(std::min<std::uint64_t>(days, std::numeric_limits<std::int64_t>::max()));
}

// Describes a template together with whether the country could raise one division of it now,
// measured against its current manpower and equipment stock.
godot::Dictionary template_entry(const Template& t, const Country& country) {
  const bool manpower_ok = t.stats.manpower <= country.military.manpower;
  godot::Dictionary d;
  d["name"] = ext::to_godot(t.name);
  d["battalions"] = ext::packed_bytes(t.battalions);
  d["manpower"] = as_int(t.stats.manpower);
  d["equipment"] = ext::packed_i64(t.stats.equipment);
  d["speed_kmh"] = speed_kmh(t.stats.speed);
  d["manpower_ok"] = manpower_ok;
  // Implies manpower_ok, so a script that sees affordable false and manpower_ok true knows that
  // equipment is what is short. The stock is not looked at when manpower already falls short.
  d["affordable"] = manpower_ok && military::covers_equipment(country.economy.equipment, t.stats);
  return d;
}

// Searches both sides of every battle until the id turns up, so the cost grows with the number of
// battles and their divisions.
bool fighting(const WorldState& world, DivisionId id) {
  for (const Battle& b : world.battles) {
    if (std::find(b.attackers.begin(), b.attackers.end(), id) != b.attackers.end()) return true;
    if (std::find(b.defenders.begin(), b.defenders.end(), id) != b.defenders.end()) return true;
  }
  return false;
}

// The standing order as the scripts read it back: its word, the line of a hold, the
// province of an advance or a reserve.
void set_order(godot::Dictionary& d, const std::optional<ArmyOrder>& order) {
  // These starting values are what an army without an order shows: an empty word, an empty line
  // and -1. All three keys are written in every case, so a script can read them without testing
  // for them first.
  godot::String word;
  godot::PackedInt64Array line;
  std::int64_t target = -1;
  if (order) {
    // Each order kind fills just its own part: a hold leaves the target at -1, while an advance
    // and a reserve leave the line empty and share order_target, so the word tells which of the
    // two it is.
    std::visit(
        [&](const auto& o) {
          using O = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<O, Hold>) {
            word = ext::to_godot("hold");
            line = ext::id_array(o.provinces);
          } else if constexpr (std::is_same_v<O, Advance>) {
            word = ext::to_godot("advance");
            target = o.target.value;
          } else {
            // A further kind of order added to ArmyOrder stops the build here instead of being
            // reported as a reserve.
            static_assert(std::is_same_v<O, Reserve>);
            word = ext::to_godot("reserve");
            target = o.province.value;
          }
        },
        *order);
  }
  d["order"] = word;
  d["order_provinces"] = line;
  d["order_target"] = target;
}

}  // namespace

godot::Dictionary VardeckGame::economy_info(std::int64_t id) const {
  // __func__ is taken outside the lambda on purpose: inside it, the name would be that of the
  // lambda's call operator, not of this method.
  return reading(__func__, [&] {
    const Content& content = *sim_.content;
    const Rules& rules = content.rules;
    const CountryId c = ext::country_arg(id);
    // The one list of held states feeds both the industry count and the income below, so the two
    // figures rest on the same territory.
    const std::vector<StateId> held = economy::held_states(sim_.geo, sim_.world, c);
    const economy::Industry industry = economy::industry(content, sim_.world, held);
    const Economy& economy = ext::country(sim_, c).economy;
    // The loop over the lines indexes the equipment stock with the line's index, so the stock must
    // be at least as long as the lines. The check runs before any of the panel is built.
    if (economy.lines.size() < content.equipment.size() || economy.equipment.size() < economy.lines.size()) {
      ext::fail("country " + std::to_string(c.value) +
                " has fewer production lines or equipment stocks than "
                "the content has equipment");
    }

    // Worked out from the world as it stands, not read from the last day's figures.
    std::vector<std::uint64_t> income(content.resources.size(), 0);
    for (const StateId s : held) {
      const std::vector<std::uint64_t> yield = economy::state_income(ext::state_data(sim_, s));
      // A state's yield may be shorter or longer than the content's resource list: missing entries
      // add nothing, and extra ones are left out instead of being written past the end of income.
      const std::size_t covered = std::min(yield.size(), income.size());
      for (std::size_t r = 0; r < covered; ++r) income[r] += yield[r];
    }

    godot::Array lines;
    for (std::size_t i = 0; i < economy.lines.size(); ++i) {
      const ProductionLine& line = economy.lines[i];
      godot::Dictionary d;
      d["factories"] = static_cast<std::int64_t>(line.factories);
      d["efficiency"] = static_cast<std::int64_t>(line.efficiency);
      d["supply"] = static_cast<std::int64_t>(line.supply);
      d["last_output"] = as_int(line.last_output);
      d["stock"] = as_int(economy.equipment[i]);
      lines.push_back(d);
    }

    // Factories handed out as the daily construction step does, front of the queue first.
    // Every queued project is listed, also one whose state the country lost, which the next
    // day drops before it hands out factories.
    std::uint64_t free = economy::free_factories(industry);
    std::uint64_t building = 0;
    godot::Array construction;
    for (const ConstructionProject& p : economy.construction) {
      // With 20 free factories and a limit of 15 per project, the first project gets 15, the
      // second 5 and the third 0, whose eta_days is then -1.
      const std::uint64_t f = std::min<std::uint64_t>(rules.max_factories_per_project, free);
      const std::uint64_t cost = construction_of(content, p.kind).cost;
      // Progress at or past the cost counts as nothing left; a plain unsigned subtraction would
      // wrap to a huge number.
      const std::uint64_t remaining = p.progress >= cost ? 0 : cost - p.progress;
      godot::Dictionary d;
      d["kind"] = static_cast<std::int64_t>(p.kind.value);
      d["state_name"] = ext::to_godot(ext::state_geo(sim_, p.state).name);
      d["progress"] = static_cast<double>(p.progress) / static_cast<double>(cost);
      d["eta_days"] = eta_days(remaining, f, rules.construction_output);
      construction.push_back(d);
      // The share was capped at what is free, so this cannot wrap below zero.
      free -= f;
      building += f;
    }

    godot::Dictionary d;
    d["civilian"] = static_cast<std::int64_t>(industry.civilian);
    d["military"] = static_cast<std::int64_t>(industry.military);
    d["consumer_goods"] = static_cast<std::int64_t>(industry.consumer_goods);
    // The sum of the shares handed out in the loop above, so it stays below the free factories
    // when the queue is short or empty.
    d["building"] = as_int(building);
    d["assigned"] = static_cast<std::int64_t>(economy.assigned_factories());
    d["income"] = ext::packed_i64(income);
    d["demand"] = ext::packed_i64(economy::line_demand(content, economy));
    d["stockpile"] = ext::packed_i64(economy.stockpile);
    d["lines"] = lines;
    d["construction"] = construction;
    return d;
  });
}

// Goes once through all divisions of the world: the country's trained ones are merely counted, and
// those still in training get an entry each, in world order.
godot::Dictionary VardeckGame::army_info(std::int64_t id) const {
  return reading(__func__, [&] {
    const CountryId c = ext::country_arg(id);
    const Country& country = ext::country(sim_, c);
    godot::Array templates;
    for (const Template& t : country.military.templates) templates.push_back(template_entry(t, country));
    std::int64_t ready = 0;
    godot::Array training;
    for (const Division& d : sim_.world.divisions) {
      if (d.owner != c) continue;
      if (d.training == 0) {
        ++ready;
        continue;
      }
      godot::Dictionary entry;
      entry["number"] = static_cast<std::int64_t>(d.number);
      entry["template"] = ext::to_godot(d.template_.name);
      // Hours of training left, rounded up to days: 24 gives 1 and 25 gives 2. A division listed
      // here has at least one hour left, so it shows at least 1 day.
      entry["days"] = static_cast<std::int64_t>(d.training / 24 + (d.training % 24 != 0 ? 1 : 0));
      training.push_back(entry);
    }
    godot::Dictionary d;
    d["manpower"] = as_int(country.military.manpower);
    d["ready"] = ready;
    d["templates"] = templates;
    d["training"] = training;
    return d;
  });
}

godot::Dictionary VardeckGame::template_preview(const godot::PackedInt32Array& battalions) const {
  return reading(__func__, [&] {
    const Content& content = *sim_.content;
    // The template is a local value worked out from the content alone. It joins no country, so the
    // preview carries no name and no affordable flag, unlike template_entry.
    const Template t =
        Template::create(content, std::string(), TemplateRole::custom, ext::battalion_counts(content, battalions));
    godot::Dictionary d;
    d["manpower"] = as_int(t.stats.manpower);
    d["equipment"] = ext::packed_i64(t.stats.equipment);
    d["speed_kmh"] = speed_kmh(t.stats.speed);
    return d;
  });
}

godot::Dictionary VardeckGame::division_info(std::int64_t id) const {
  return reading(__func__, [&] {
    godot::Dictionary d;
    const Division* division = sim_.world.division(ext::division_arg(id));
    // An id that matches no division gives an empty dictionary instead of an error, so a script
    // has to test for that before it reads a key.
    if (!division) return d;
    // A movement always has a province left on its path; an empty one (only a hand-made save
    // holds it) shows as standing still.
    const bool moving = division->movement && !division->movement->path.empty();
    godot::String target;
    std::int64_t eta = -1;
    if (moving) {
      // The last province of the path is the final destination, not the next step. Calling back()
      // is allowed because moving has ruled out an empty path.
      target = ext::to_godot(ext::province_geo(sim_, division->movement->path.back()).name);
      const std::optional<std::uint64_t> hours = military::eta_hours(sim_.geo, *sim_.content, sim_.world, *division);
      // When no arrival time can be given, eta stays at -1 although the target is named, so -1
      // alone does not mean that the division stands still.
      if (hours) eta = as_int(std::min<std::uint64_t>(*hours, std::numeric_limits<std::int64_t>::max()));
    }
    // Null both for a division without an army and for one whose army id is not found; either
    // shows as -1 below.
    const Army* army = division->army ? sim_.world.army(*division->army) : nullptr;
    d["number"] = static_cast<std::int64_t>(division->number);
    d["template"] = ext::to_godot(division->template_.name);
    d["battalions"] = ext::packed_bytes(division->template_.battalions);
    d["strength"] = static_cast<std::int64_t>(division->strength);
    d["organization"] = static_cast<std::int64_t>(division->organization);
    d["supply"] = static_cast<std::int64_t>(division->supply);
    // This is the army's number, not its id, so it cannot be passed to methods that take an army
    // id; armies_info gives both.
    d["army"] = army ? static_cast<std::int64_t>(army->number) : std::int64_t{-1};
    d["location"] = ext::to_godot(ext::province_geo(sim_, division->location).name);
    d["fighting"] = fighting(sim_.world, division->id);
    d["target"] = target;
    d["eta_hours"] = eta;
    return d;
  });
}

godot::Array VardeckGame::armies_info(std::int64_t country) const {
  return reading(__func__, [&] {
    const CountryId c = ext::country_arg(country);
    // Pointers into the world's own list, so that sorting moves no army; they hold as long as that
    // list is not changed, and this method just reads it.
    std::vector<const Army*> armies;
    for (const Army& a : sim_.world.armies) {
      if (a.owner == c) armies.push_back(&a);
    }
    // Armies with the same number keep their order in the world, so the list does not shuffle
    // between calls.
    std::stable_sort(armies.begin(), armies.end(), [](const Army* x, const Army* y) { return x->number < y->number; });

    godot::Array out;
    for (const Army* army : armies) {
      std::vector<const Division*> members;
      for (const Division& d : sim_.world.divisions) {
        // Membership is read from the division's side. A division with no army compares unequal to
        // every id and is left out.
        if (d.army == army->id) members.push_back(&d);
      }
      std::uint64_t organization = 0;
      std::uint64_t strength = 0;
      std::uint64_t supply = 0;
      std::vector<DivisionId> ids;
      ids.reserve(members.size());
      for (const Division* d : members) {
        organization += d->organization;
        strength += d->strength;
        supply += d->supply;
        ids.push_back(d->id);
      }
      // At least 1, so that an army without divisions reports averages of 0 instead of dividing by
      // zero.
      const std::uint64_t n = std::max<std::uint64_t>(members.size(), 1);
      // Each position is divided by the count before it is added, in 32-bit floats.
      float cx = 0.0f;
      float cy = 0.0f;
      // May be 0, unlike n, but then the loop below does not run and the center stays at (0, 0).
      // With two divisions at x 100 and 300, the sum is 50 + 150 = 200.
      const float count = static_cast<float>(members.size());
      for (const Division* d : members) {
        const godot::Vector2 at = ext::division_position(sim_, *d);
        cx += static_cast<float>(at.x) / count;
        cy += static_cast<float>(at.y) / count;
      }
      godot::Dictionary entry;
      entry["id"] = static_cast<std::int64_t>(army->id.value);
      entry["number"] = static_cast<std::int64_t>(army->number);
      entry["commander"] = ext::id_or_none(army->commander);
      entry["ids"] = ext::id_array(ids);
      // Whole-number division drops the fraction: members with 50 and 75 average to 62.
      entry["organization"] = as_int(organization / n);
      entry["strength"] = as_int(strength / n);
      entry["supply"] = as_int(supply / n);
      entry["center"] = godot::Vector2(cx, cy);
      set_order(entry, army->order);
      out.push_back(entry);
    }
    return out;
  });
}

godot::Array VardeckGame::commanders_info(std::int64_t country) const {
  return reading(__func__, [&] {
    const CountryId c = ext::country_arg(country);
    godot::Array out;
    for (const Commander& k : sim_.world.commanders) {
      if (k.owner != c) continue;
      godot::Dictionary d;
      d["id"] = static_cast<std::int64_t>(k.id.value);
      d["name"] = ext::to_godot(k.name);
      d["aggression"] = static_cast<std::int64_t>(k.aggression);
      // The skills are copied into a byte vector first, the form in which they are handed to
      // packed_bytes.
      d["skills"] = ext::packed_bytes(std::vector<std::uint8_t>(k.skills.begin(), k.skills.end()));
      d["experience"] = static_cast<std::int64_t>(k.experience);
      d["army"] = ext::id_or_none(k.army);
      out.push_back(d);
    }
    return out;
  });
}

godot::PackedInt64Array VardeckGame::unassigned_divisions(std::int64_t country) const {
  return reading(__func__, [&] {
    const CountryId c = ext::country_arg(country);
    std::vector<DivisionId> ids;
    for (const Division& d : sim_.world.divisions) {
      // Divisions still in training are included, since just the owner and the missing army count
      // here.
      if (d.owner == c && !d.army) ids.push_back(d.id);
    }
    return ext::id_array(ids);
  });
}

bool VardeckGame::division_exists(std::int64_t id) const {
  // Answers false for the same ids for which division_info returns an empty dictionary, as both
  // use the same lookup.
  return reading(__func__, [&] { return sim_.world.division(ext::division_arg(id)) != nullptr; });
}

}  // namespace vardeck
