/*
 * Looks up, queries and extends the game state. Provinces and countries are reached directly by
 * position, while divisions, armies and commanders are searched for by id, since their position
 * need not match it. Only spawn_division changes the state itself; the rest read it or hand out
 * access to it.
 */
#include "sim/world.hpp"

#include <cassert>

namespace vardeck {
namespace {

// The pointer leads into the vector, so adding or removing elements can leave it dangling.
template <class T, class IdT>
T* find_by_id(std::vector<T>& items, IdT id) {
  for (T& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

template <class T, class IdT>
const T* find_by_id(const std::vector<T>& items, IdT id) {
  for (const T& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

// The bounds check is an assert, so a build with NDEBUG indexes without it and the caller must
// have checked the id.
const ProvinceState& WorldState::province(ProvinceId id) const {
  assert(has_province(id));
  return provinces[id.index()];
}

ProvinceState& WorldState::province(ProvinceId id) {
  assert(has_province(id));
  return provinces[id.index()];
}

const Country& WorldState::country(CountryId id) const {
  assert(has_country(id));
  return countries[id.index()];
}

Country& WorldState::country(CountryId id) {
  assert(has_country(id));
  return countries[id.index()];
}

const Division* WorldState::division(DivisionId id) const { return find_by_id(divisions, id); }
Division* WorldState::division_mut(DivisionId id) { return find_by_id(divisions, id); }
const Army* WorldState::army(ArmyId id) const { return find_by_id(armies, id); }
Army* WorldState::army_mut(ArmyId id) { return find_by_id(armies, id); }
const Commander* WorldState::commander(CommanderId id) const { return find_by_id(commanders, id); }
Commander* WorldState::commander_mut(CommanderId id) { return find_by_id(commanders, id); }

bool WorldState::at_war(CountryId a, CountryId b) const {
  for (const War& w : wars) {
    if ((w.attacker == a && w.defender == b) || (w.attacker == b && w.defender == a)) return true;
  }
  return false;
}

// Goes by owner alone, so a province under another country's control is still listed.
std::vector<ProvinceId> WorldState::owned_by(CountryId country) const {
  std::vector<ProvinceId> out;
  for (std::size_t i = 0; i < provinces.size(); ++i) {
    if (provinces[i].owner == country) out.push_back(ProvinceId(static_cast<std::uint32_t>(i)));
  }
  return out;
}

// Two wars against the same country list it twice.
std::vector<CountryId> WorldState::enemies_of(CountryId country) const {
  std::vector<CountryId> out;
  for (const War& w : wars) {
    if (w.attacker == country) {
      out.push_back(w.defender);
    } else if (w.defender == country) {
      out.push_back(w.attacker);
    }
  }
  return out;
}

std::optional<DivisionId> WorldState::spawn_division(CountryId country, std::uint32_t template_index,
                                                     ProvinceId province, std::uint32_t training) {
  Country& owner = this->country(country);
  assert(template_index < owner.military.templates.size());
  // The id is taken before anything else changes, so a spent counter returns with raised and
  // divisions as they were.
  const std::optional<std::uint32_t> taken = take_id(next_division);
  if (!taken) return std::nullopt;
  const DivisionId id(*taken);
  ++owner.military.raised;

  Division d;
  d.id = id;
  d.owner = country;
  // raised was incremented above, so a country at 4 numbers its next division 5.
  d.number = owner.military.raised;
  d.template_ = owner.military.templates[template_index];
  d.location = province;
  d.training = training;
  divisions.push_back(std::move(d));
  return id;
}

}  // namespace vardeck
