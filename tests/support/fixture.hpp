#pragma once
// Small hand-made worlds for rule tests: a map of a dozen provinces built from a cell grid,
// a world of three countries on it, and content with the base pack's values built in code.
//
// The small map: 5 x 3 cells of 4 x 4 pixels (20 x 12 pixels). Land provinces 0-9 (land
// first, as the generator numbers them), sea 10-11. Double lines are state borders.
//
//    x:   0-3      4-7    ||  8-11     12-15   16-19
//        +--------+--------++--------+--------+--------+
//  y 0-3 | P0     | P1     || P2     | P3     | S10    |
//        | plains | forest || hills  | plains | sea    |
//        +--------+--------++--------+--------+        |
//  y 4-7 | P4     | P5     || P6     | P7     |        |
//        | marsh  | plains || mount. | plains |        |
//        +--------+--------++========+========+        |
//  y 8-11| S11             || P8     | P9     |        |
//        | sea             || desert | tundra |        |
//        +-----------------++--------+--------+--------+
//
//   state 0 "West"  = P0 P1 P4 P5, seat P0   Aldoria (ALD, country 0), capital P0
//   state 1 "East"  = P2 P3 P6 P7, seat P3   Borvia  (BOR, country 1), capital P3
//   state 2 "South" = P8 P9,       seat P9   Cendra  (CEN, country 2), capital P9
//
// Aldoria and Borvia border at P1|P2 and P5|P6; Borvia and Cendra at P6|P8 and P7|P9;
// Aldoria and Cendra do not touch (P5 and P8 meet only at a corner). Coastal: P3, P4, P5,
// P7, P8, P9. All land is one landmass. Province centres are the cell centres, e.g. P0 at
// (1.5, 1.5), so neighbouring cells are 4000 milli-pixels apart.
//
// To change the map, edit small_map_layout() (or build your own MapLayout): everything else
// (pixels, neighbours, centres, bounds, coastal flags, landmasses, state neighbours) is
// derived from the grid.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/content.hpp"
#include "sim/geo.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace vardeck::fixture {

inline constexpr CountryId kAldoria{0};
inline constexpr CountryId kBorvia{1};
inline constexpr CountryId kCendra{2};

constexpr ProvinceId prov(std::uint32_t i) { return ProvinceId(i); }
constexpr StateId state(std::uint32_t i) { return StateId(i); }

// The base pack's values (resources, equipment, battalions, constructions, templates,
// terrain, deposits, rules, scenario) built in code; no eras, news or illustrations and no
// fingerprint. Independent of content loading, so a rule test does not break with it.
std::shared_ptr<const Content> base_like_content();
// The built-in base content as loaded from the embedded pack.
std::shared_ptr<const Content> base_content();

// A map described by a grid of cells, each cell_size x cell_size pixels.
struct MapLayout {
  std::uint32_t cell_size = 4;
  std::vector<std::vector<std::uint32_t>> cells;  // province id per cell, row by row
  std::vector<Terrain> terrain;                   // per province; Ocean marks a sea province
  struct State {
    std::string name;
    std::vector<std::uint32_t> provinces;
    std::uint32_t seat = 0;
  };
  std::vector<State> states;
};

MapLayout small_map_layout();

// Generation parameters of a map small enough to generate in a few milliseconds, with four
// countries on it: for tests that need a generated world, not the hand-made one.
MapGenParams small_generated_params();

// Derives the whole Geography from the grid the way the map generator does (side contact
// makes neighbours, centres are pixel means, state centres area-weighted).
Geography build_geography(const MapLayout& layout);

// A country to put on the map: its states, capital and display data.
struct CountrySetup {
  std::string tag;
  std::string name;
  std::array<std::uint8_t, 3> color{};
  std::vector<std::uint32_t> states;
  std::uint32_t capital = 0;
};

// The map, the content and a world on them, with helpers to set up a situation.
struct World {
  std::shared_ptr<const Content> content;
  Geography geo;
  WorldState world;

  // The small map with Aldoria, Borvia and Cendra, each owning and controlling its state.
  // Every land province has 500000 people; every country 100000 manpower, the content's
  // default templates and 1000 of every resource and 10000 of every equipment in store.
  // Any content with the base pack's tables fits (base_content() for the loaded one).
  static World small(std::shared_ptr<const Content> content = base_like_content());
  // Any map and countries, same economy and military as small().
  static World make(std::shared_ptr<const Content> content, const MapLayout& map,
                    const std::vector<CountrySetup>& countries);

  // A ready division (training 0 unless given) of the country's template at that position.
  DivisionId add_division(CountryId country, ProvinceId where, std::uint32_t template_index = 0,
                          std::uint32_t training = 0);
  Division& division(DivisionId id);
  // Owner and controller both.
  void set_owner(ProvinceId province, CountryId country);
  void set_controller(ProvinceId province, std::optional<CountryId> country);
  // Gives every province of the state to the country (owner and controller).
  void give_state(StateId state, CountryId country);
  void declare_war(CountryId attacker, CountryId defender);
  // A new army (numbered after the country's others) without commander or order.
  ArmyId add_army(CountryId country);
  // A commander with the given skills; leads the army when one is given.
  CommanderId add_commander(CountryId country, std::optional<ArmyId> army = std::nullopt,
                            std::array<std::uint8_t, 4> skills = {1, 1, 1, 1}, std::uint8_t aggression = 50);
  // Puts the divisions into the army (no bonus recomputation).
  void assign(ArmyId army, const std::vector<DivisionId>& divisions);

  // A Simulation holding copies of this map, world and content, with no pending commands.
  Simulation simulation() const;
};

}  // namespace vardeck::fixture
