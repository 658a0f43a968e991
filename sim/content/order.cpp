// Ordering packs by their requirements.
#include <algorithm>
#include <set>
#include <string>

#include "sim/content/load.hpp"

namespace vardeck::content {

Result<std::vector<ManifestedPack>, ContentError> order_packs(std::vector<ManifestedPack> packs) {
  // Every requirement is checked before ordering, so a missing pack is reported even where the
  // packs also form a cycle.
  std::set<std::string> installed;
  for (const ManifestedPack& pack : packs) installed.insert(pack.info.id);
  for (const ManifestedPack& pack : packs) {
    for (const std::string& required : pack.info.requires_) {
      if (installed.count(required) == 0) {
        return err(ContentError{ContentError::MissingDependency{pack.info.id, required}});
      }
    }
  }

  std::set<std::string> placed;
  std::vector<bool> is_placed(packs.size(), false);
  std::vector<ManifestedPack> order;
  order.reserve(packs.size());
  while (order.size() < packs.size()) {
    // Collect the whole pass before placing any of it: a pack that becomes ready through a
    // pack of this pass waits for the next one.
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < packs.size(); ++i) {
      if (is_placed[i]) continue;
      const auto& requires_ = packs[i].info.requires_;
      if (std::all_of(requires_.begin(), requires_.end(),
                      [&](const std::string& id) { return placed.count(id) > 0; })) {
        ready.push_back(i);
      }
    }
    if (ready.empty()) {
      ContentError::DependencyCycle cycle;
      for (std::size_t i = 0; i < packs.size(); ++i) {
        if (!is_placed[i]) cycle.packs.push_back(packs[i].info.id);
      }
      return err(ContentError{std::move(cycle)});
    }
    std::stable_sort(ready.begin(), ready.end(),
                     [&](std::size_t a, std::size_t b) { return packs[a].info.id < packs[b].info.id; });
    for (std::size_t i : ready) {
      placed.insert(packs[i].info.id);
      is_placed[i] = true;
      order.push_back(packs[i]);
    }
  }
  return order;
}

}  // namespace vardeck::content
