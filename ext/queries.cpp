// Province, state and country queries, with each country's flag design.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include "ext/convert.hpp"
#include "ext/ids.hpp"
#include "ext/vardeck_game.hpp"
#include "sim/economy.hpp"
#include "sim/saturate.hpp"

namespace vardeck {

namespace {

std::int64_t country_or_none(const std::optional<CountryId>& country) { return ext::id_or_none(country); }

// The colours a flag draws from besides the country's own.
constexpr std::array<std::array<float, 3>, 7> kFlagPalette = {{
    {0.95f, 0.94f, 0.90f},
    {0.10f, 0.10f, 0.10f},
    {0.75f, 0.12f, 0.12f},
    {0.90f, 0.72f, 0.15f},
    {0.10f, 0.18f, 0.45f},
    {0.10f, 0.42f, 0.20f},
    {0.55f, 0.10f, 0.25f},
}};

// The sum of the three channel differences, with alpha left out: 0 for equal colours and up to 3
// for black against white. The palette's red and black give 0.65 + 0.02 + 0.02 = 0.69.
float colour_distance(const godot::Color& a, const godot::Color& b) {
  const float dr = std::fabs(a.r - b.r);
  const float dg = std::fabs(a.g - b.g);
  const float db = std::fabs(a.b - b.b);
  return dr + dg + db;
}

// A flag for a generated country: a pattern and two palette colours that stand apart from
// the country colour and from each other, from a hash of the map seed and the country index
// alone, so a country keeps its flag for the whole game and across saves.
godot::Dictionary flag_design(std::uint64_t seed, CountryId country, const godot::Color& own) {
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;
  // Unsigned multiplication wraps by definition, so the result is the same on every platform.
  // Flags are worked out anew at each call, so a change to these steps, the constants or the
  // palette order would give existing countries other flags.
  const std::uint64_t k = seed ^ (static_cast<std::uint64_t>(country.value) * kGolden);
  const std::uint64_t a = k ^ (k >> 33);
  const std::uint64_t m1 = a * kMix;
  const std::uint64_t h1 = m1 ^ (m1 >> 33);
  // Continues from m1, so that the pattern (h1) and the starting colour (h2) come from two
  // different values.
  const std::uint64_t m2 = m1 * kMix;
  const std::uint64_t h2 = m2 ^ (m2 >> 33);

  // Red and black, 0.69 apart, may share a flag; black and dark blue, only 0.08 + 0.35 = 0.43
  // apart, may not.
  constexpr float kApart = 0.6f;
  std::vector<godot::Color> chosen;
  // Starts at a hashed place in the palette and goes round it, trying each colour at most once: a
  // start at 5 tries 5, 6, 0, 1 and so on. It stops at two colours, or after seven tries with
  // fewer.
  for (std::uint64_t i = 0; i < kFlagPalette.size() && chosen.size() < 2; ++i) {
    const std::array<float, 3>& p = kFlagPalette[(h2 + i) % kFlagPalette.size()];
    const godot::Color candidate(p[0], p[1], p[2], 1.0f);
    bool apart = colour_distance(candidate, own) > kApart;
    for (const godot::Color& c : chosen) apart = apart && colour_distance(candidate, c) > kApart;
    if (apart) chosen.push_back(candidate);
  }
  godot::Array colors;
  // The country's own colour always comes first, with the chosen ones after it in the order they
  // were found.
  colors.push_back(own);
  for (const godot::Color& c : chosen) colors.push_back(c);

  godot::Dictionary flag;
  // Gives a pattern from 0 to 6. This 7 is separate from the palette's size, so a longer palette
  // leaves the patterns alone.
  flag["pattern"] = static_cast<std::int64_t>(h1 % 7);
  flag["colors"] = colors;
  return flag;
}

}  // namespace

// Counts every entry in the list without testing the alive flag that country_info reports.
std::int64_t VardeckGame::country_count() const {
  return reading(__func__, [&] { return static_cast<std::int64_t>(sim_.world.countries.size()); });
}

// Joins the province's geography, such as name, terrain and neighbours, with its state in the
// world, such as population, owner and controller.
godot::Dictionary VardeckGame::province_info(std::int64_t id) const {
  return reading(__func__, [&] {
    const ProvinceId p = ext::province_arg(id);
    const ProvinceGeo& geo = ext::province_geo(sim_, p);
    const ProvinceState& state = ext::province_state(sim_, p);
    // The supply list may be shorter than the province list; a province beyond its end shows 0
    // instead of reading past it.
    const std::int64_t supply = p.index() < sim_.world.supply.size() ? sim_.world.supply[p.index()] : 0;
    godot::Dictionary d;
    d["name"] = ext::to_godot(geo.name);
    d["land"] = !geo.sea;
    d["terrain"] = static_cast<std::int64_t>(terrain_index(geo.terrain));
    d["area"] = static_cast<std::int64_t>(geo.area);
    d["population"] = static_cast<std::int64_t>(state.population);
    d["coastal"] = geo.coastal;
    d["neighbors"] = static_cast<std::int64_t>(geo.neighbors.size());
    d["owner"] = country_or_none(state.owner);
    d["controller"] = country_or_none(state.controller);
    d["supply"] = supply;
    d["state"] = ext::id_or_none(geo.state);
    return d;
  });
}

godot::Dictionary VardeckGame::state_info(std::int64_t id) const {
  return reading(__func__, [&] {
    const StateId s = ext::state_arg(id);
    const StateGeo& geo = ext::state_geo(sim_, s);
    const StateData& data = ext::state_data(sim_, s);
    // All the slots, not the free ones, as the factories are not subtracted: 6 provinces with
    // infrastructure 3 give 6 + 3 + 2 = 11.
    const std::int64_t slots = static_cast<std::int64_t>(geo.provinces.size()) + data.infrastructure + 2;
    godot::Dictionary d;
    d["name"] = ext::to_godot(geo.name);
    d["provinces"] = static_cast<std::int64_t>(geo.provinces.size());
    d["infrastructure"] = static_cast<std::int64_t>(data.infrastructure);
    d["max_infrastructure"] = static_cast<std::int64_t>(sim_.content->rules.max_infrastructure);
    d["civilian"] = static_cast<std::int64_t>(data.civilian_factories);
    d["military"] = static_cast<std::int64_t>(data.military_factories);
    d["slots"] = slots;
    d["income"] = ext::packed_i64(economy::state_income(data));
    // The owner is read from the seat province, so a state whose provinces are divided shows the
    // owner of its seat.
    d["owner"] = country_or_none(ext::province_state(sim_, geo.seat).owner);
    return d;
  });
}

godot::Dictionary VardeckGame::country_info(std::int64_t id) const {
  return reading(__func__, [&] {
    const CountryId c = ext::country_arg(id);
    const Country& country = ext::country(sim_, c);
    // The province count and the population both come from this list, so they cover the same
    // provinces.
    const std::vector<ProvinceId> owned = sim_.world.owned_by(c);
    std::uint64_t population = 0;
    for (const ProvinceId p : owned) population = add_sat(population, sim_.world.province(p).population);
    godot::PackedInt32Array enemies;
    for (const CountryId e : sim_.world.enemies_of(c)) enemies.push_back(static_cast<std::int32_t>(e.value));
    // Used both as the country's colour and for its flag, so the flag's first colour matches it
    // exactly.
    const godot::Color color = ext::color_of(country.color);

    godot::Dictionary d;
    d["name"] = ext::to_godot(country.name);
    d["tag"] = ext::to_godot(country.tag);
    d["color"] = color;
    d["capital"] = static_cast<std::int64_t>(country.capital.value);
    d["capital_name"] = ext::to_godot(ext::province_geo(sim_, country.capital).name);
    d["alive"] = country.alive;
    d["provinces"] = static_cast<std::int64_t>(owned.size());
    d["population"] = static_cast<std::int64_t>(population);
    d["enemies"] = enemies;
    d["flag"] = flag_design(sim_.geo.params.seed, c, color);
    return d;
  });
}

bool VardeckGame::at_war(std::int64_t a, std::int64_t b) const {
  return reading(__func__, [&] {
    // Negative ids answer false before country_arg sees them, so a script may ask with a negative
    // value standing for no country.
    if (a < 0 || b < 0) return false;
    return sim_.world.at_war(ext::country_arg(a), ext::country_arg(b));
  });
}

// The answer is the reason for a refusal, so an empty string means that building is allowed.
godot::String VardeckGame::can_build(std::int64_t country, std::int64_t state, std::int64_t kind) const {
  return reading(__func__, [&] {
    // C++ does not fix the order in which the three ids are converted, so with several bad ones it
    // is open which is reported.
    const std::optional<std::string> refusal =
        economy::check_construction(sim_.geo, *sim_.content, sim_.world, ext::country_arg(country),
                                    ext::state_arg(state), ext::construction_arg(kind));
    return refusal ? ext::to_godot(*refusal) : godot::String();
  });
}

}  // namespace vardeck
