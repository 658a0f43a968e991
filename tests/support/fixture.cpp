/*
 * Builds small, fully known game worlds for tests from a grid of cells, with content written out
 * by hand or the library's own. A MapLayout goes through build_geography, which derives pixels,
 * neighbours, coasts, landmasses and states; World::make then adds the starting economy and hands
 * the states to the countries. The World helpers edit that state in place, and simulation() turns
 * it into a game to run. Edits belong between make or small and simulation(), which takes the
 * world as it stands at that moment.
 */
#include "support/fixture.hpp"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "sim/military.hpp"

namespace vardeck::fixture {
namespace {

ResourceDef resource(std::string id, std::string name) { return ResourceDef{std::move(id), std::move(name)}; }

EquipmentDef equipment(std::string id, std::string name, std::string unit, std::uint64_t cost,
                       std::vector<std::uint64_t> resources, std::uint32_t ai_weight, std::uint64_t start_share,
                       std::uint64_t start_stock) {
  EquipmentDef e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.unit = std::move(unit);
  e.cost = cost;
  e.resources = std::move(resources);
  e.ai_weight = ai_weight;
  e.start_share = start_share;
  e.start_stock_per_million = start_stock;
  return e;
}

BattalionDef battalion(std::string id, std::string name, std::uint64_t manpower, std::vector<std::uint64_t> equipment,
                       std::uint64_t speed, std::uint64_t attack, std::uint64_t defense, std::uint32_t width,
                       bool armored, std::uint64_t supply, std::uint64_t fuel) {
  BattalionDef b;
  // The copy into symbol has to come before id is moved from on the next line.
  b.symbol = id;
  b.id = std::move(id);
  b.name = std::move(name);
  b.manpower = manpower;
  b.equipment = std::move(equipment);
  b.speed = speed;
  b.attack = attack;
  b.defense = defense;
  b.width = width;
  b.armored = armored;
  b.supply = supply;
  b.fuel = fuel;
  return b;
}

// The resource is a plain position in the content's resource list, wrapped into a ResourceId here.
DepositRule deposit(std::string id, Terrain terrain, std::uint16_t resource, std::uint32_t chance, std::uint32_t min,
                    std::uint32_t max, bool south) {
  DepositRule d;
  d.id = std::move(id);
  d.terrain = terrain;
  d.resource = ResourceId(resource);
  d.chance = chance;
  d.min = min;
  d.max = max;
  d.south = south;
  return d;
}

// The lists refer to each other by position: equipment costs and deposits follow the order of
// resources, battalion equipment the order of equipment, and template counts the order of
// battalions. Reordering or inserting an entry means updating the lists that count on it. For
// example, the infantry division's {6, 1, 0, 0} is six infantry and one artillery battalion, which
// need 6 * 100 + 20 = 620 rifles.
Content make_base_like() {
  Content c;
  c.packs = {PackInfo{"base", "Vardeck", "0.1.0", {}}};
  c.scenario = Scenario{1936, 1, 1, 180};

  Rules& r = c.rules;
  r.factory_output = 4500;
  r.construction_output = 5000;
  r.max_factories_per_project = 15;
  r.consumer_goods_permille = 300;
  r.efficiency_start = 300;
  r.efficiency_cap = 1000;
  r.max_infrastructure = 5;
  r.max_battalions = 20;
  r.training_hours = 720;
  r.supply_range = 200000;
  r.supply_falloff = 150000;
  r.supply_per_infrastructure = 15;
  r.attrition_below = 300;
  r.fuel_resource = "oil";
  r.divisions_per_army = 12;
  r.commander_attack_per_level = 50;
  r.commander_defense_per_level = 50;
  r.commander_logistics_per_level = 50;
  r.commander_planning_per_level = 100;
  r.commander_experience_per_level = 800;

  c.resources = {resource("steel", "Steel"), resource("oil", "Oil"), resource("coal", "Coal"),
                 resource("rubber", "Rubber")};
  c.equipment = {equipment("rifles", "Rifles", "rifles", 500, {1, 0, 0, 0}, 40, 40, 500),
                 equipment("artillery", "Artillery", "guns", 3500, {2, 0, 1, 0}, 25, 20, 25),
                 equipment("trucks", "Trucks", "trucks", 2500, {1, 1, 0, 1}, 15, 20, 0),
                 equipment("tanks", "Tanks", "tanks", 8000, {2, 1, 1, 0}, 20, 20, 0)};
  c.battalions = {battalion("infantry", "Infantry", 1000, {100, 0, 0, 0}, 800, 3, 5, 2, false, 1, 0),
                  battalion("artillery", "Artillery", 500, {20, 12, 0, 0}, 800, 9, 2, 3, false, 2, 0),
                  battalion("motorized", "Motorized", 1200, {100, 0, 35, 0}, 2000, 4, 5, 2, false, 2, 1),
                  battalion("armor", "Armor", 500, {20, 0, 10, 50}, 1600, 10, 4, 2, true, 3, 2)};
  c.constructions = {
      ConstructionDef{"civilian_factory", "Civilian factory", ConstructionEffect::civilian_factory, 10800000},
      ConstructionDef{"military_factory", "Military factory", ConstructionEffect::military_factory, 7200000},
      ConstructionDef{"infrastructure", "Infrastructure", ConstructionEffect::infrastructure, 3000000}};
  c.templates = {TemplateDef{"infantry_division", "Infantry Division", TemplateRole::line, {6, 1, 0, 0}},
                 TemplateDef{"motorized_division", "Motorized Division", TemplateRole::mobile, {0, 0, 4, 0}},
                 TemplateDef{"armored_division", "Armored Division", TemplateRole::armored, {0, 0, 2, 3}}};
  c.terrain = {TerrainDef{"ocean", 10, 0, 0, 40},         TerrainDef{"plains", 10, 1000, 0, 40},
               TerrainDef{"forest", 15, 550, 150, 30},    TerrainDef{"hills", 18, 500, 250, 30},
               TerrainDef{"mountains", 35, 180, 500, 20}, TerrainDef{"desert", 13, 90, 0, 40},
               TerrainDef{"marsh", 22, 300, 300, 20},     TerrainDef{"tundra", 16, 120, 100, 30}};
  c.deposits = {deposit("mountain_ore", Terrain::Mountains, 0, 60, 2, 6, false),
                deposit("mountain_coal", Terrain::Mountains, 2, 20, 1, 3, false),
                deposit("hill_ore", Terrain::Hills, 0, 35, 1, 4, false),
                deposit("hill_coal", Terrain::Hills, 2, 35, 1, 4, false),
                deposit("forest_coal", Terrain::Forest, 2, 15, 1, 3, false),
                deposit("forest_rubber", Terrain::Forest, 3, 35, 1, 4, true),
                deposit("desert_oil", Terrain::Desert, 1, 30, 3, 10, false),
                deposit("marsh_oil", Terrain::Marsh, 1, 20, 2, 6, false),
                deposit("marsh_rubber", Terrain::Marsh, 3, 30, 1, 3, true),
                deposit("plains_oil", Terrain::Plains, 1, 5, 2, 6, false),
                deposit("tundra_oil", Terrain::Tundra, 1, 8, 2, 8, false)};
  // Position 1 is oil in the list above and has to agree with the rules' fuel_resource, as nothing
  // here looks the name up.
  c.fuel = ResourceId(1);
  return c;
}

}  // namespace

// The static is built on the first call and shared by later ones, so callers get the same object;
// it is const because a change would show up in other tests.
std::shared_ptr<const Content> base_like_content() {
  static const std::shared_ptr<const Content> content = std::make_shared<const Content>(make_base_like());
  return content;
}

std::shared_ptr<const Content> base_content() { return Content::base(); }

MapGenParams small_generated_params() {
  MapGenParams p = MapGenParams::defaults();
  p.width = 240;
  p.height = 120;
  p.land_provinces = 60;
  p.sea_provinces = 10;
  p.countries = 4;
  return p;
}

// Five by three cells of 4 pixels make a map of 20 by 12. Provinces 0 to 9 are land and form one
// landmass; 10 is the sea along the east edge and 11 the sea in the southwest corner. West and
// South meet only at a corner, between provinces 5 and 8, so they are not neighbours.
MapLayout small_map_layout() {
  MapLayout m;
  m.cell_size = 4;
  m.cells = {{0, 1, 2, 3, 10}, {4, 5, 6, 7, 10}, {11, 11, 8, 9, 10}};
  m.terrain = {Terrain::Plains,    Terrain::Forest, Terrain::Hills,  Terrain::Plains, Terrain::Marsh, Terrain::Plains,
               Terrain::Mountains, Terrain::Plains, Terrain::Desert, Terrain::Tundra, Terrain::Ocean, Terrain::Ocean};
  m.states = {{"West", {0, 1, 4, 5}, 0}, {"East", {2, 3, 6, 7}, 3}, {"South", {8, 9}, 9}};
  return m;
}

// The steps build on each other: neighbours come from the pixels, coasts and landmasses from the
// neighbours, and states from the provinces' centres and landmasses. A layout that names an
// undefined province, puts sea in a state or leaves land without one throws.
Geography build_geography(const MapLayout& layout) {
  Geography g;
  const std::uint32_t rows = static_cast<std::uint32_t>(layout.cells.size());
  // The first row sets the width; a shorter row further down makes the at() in the pixel loop
  // throw.
  const std::uint32_t cols = rows == 0 ? 0 : static_cast<std::uint32_t>(layout.cells[0].size());
  g.width = cols * layout.cell_size;
  g.height = rows * layout.cell_size;
  g.params.width = g.width;
  g.params.height = g.height;

  const std::size_t count = layout.terrain.size();
  g.provinces.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    ProvinceGeo& p = g.provinces[i];
    p.id = ProvinceId(static_cast<std::uint32_t>(i));
    p.name = "Province " + std::to_string(i);
    p.terrain = layout.terrain[i];
    p.sea = layout.terrain[i] == Terrain::Ocean;
    // The bounds start inside out, so the first pixel sets all four sides through min and max. A
    // province without a cell keeps them that way.
    p.bounds = PixelBounds{UINT32_MAX, UINT32_MAX, 0, 0};
  }
  for (const ProvinceGeo& p : g.provinces) {
    g.params.land_provinces += p.sea ? 0 : 1;
    g.params.sea_provinces += p.sea ? 1 : 0;
  }

  g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
  g.elevation.resize(g.pixels.size());
  std::vector<double> sum_x(count, 0.0), sum_y(count, 0.0);
  for (std::uint32_t y = 0; y < g.height; ++y) {
    for (std::uint32_t x = 0; x < g.width; ++x) {
      // Integer division maps a pixel to its cell: on the small map, pixel (9, 5) falls in column
      // 2 of row 1, which is province 6.
      const std::uint32_t id = layout.cells.at(y / layout.cell_size).at(x / layout.cell_size);
      if (id >= count) throw std::invalid_argument("fixture map names an undefined province");
      // Pixels are stored row by row, so (9, 5) on a map 20 wide is at 5 * 20 + 9 = 109.
      const std::size_t at = static_cast<std::size_t>(y) * g.width + x;
      g.pixels[at] = ProvinceId(id);
      ProvinceGeo& p = g.provinces[id];
      g.elevation[at] = p.sea ? 60 : 160;
      ++p.area;
      sum_x[id] += static_cast<double>(x);
      sum_y[id] += static_cast<double>(y);
      p.bounds.min_x = std::min(p.bounds.min_x, x);
      p.bounds.min_y = std::min(p.bounds.min_y, y);
      p.bounds.max_x = std::max(p.bounds.max_x, x);
      p.bounds.max_y = std::max(p.bounds.max_y, y);
    }
  }

  // Side contact makes neighbours, as in the generator.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (std::uint32_t y = 0; y < g.height; ++y) {
    for (std::uint32_t x = 0; x < g.width; ++x) {
      const std::uint32_t k = g.province_at(x, y).value;
      // Looking only right and down meets each pair of touching pixels once. Corners do not count
      // as contact, and the map does not wrap round at its edges.
      if (x + 1 < g.width) {
        const std::uint32_t j = g.province_at(x + 1, y).value;
        // The lower id goes first, so that a border gives the same pair whichever side is scanned
        // first.
        if (j != k) pairs.emplace_back(std::min(j, k), std::max(j, k));
      }
      if (y + 1 < g.height) {
        const std::uint32_t j = g.province_at(x, y + 1).value;
        if (j != k) pairs.emplace_back(std::min(j, k), std::max(j, k));
      }
    }
  }
  // unique drops only adjacent repeats, so the sort must come first. Two cells sharing a full side
  // of 4 pixels give the same pair four times.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (auto [a, b] : pairs) {
    g.provinces[a].neighbors.push_back(ProvinceId(b));
    g.provinces[b].neighbors.push_back(ProvinceId(a));
  }
  for (ProvinceGeo& p : g.provinces) {
    std::sort(p.neighbors.begin(), p.neighbors.end());
    // At least 1, so a province without pixels gets the centre (0, 0) instead of a division by
    // zero. Otherwise the centre is the mean pixel position: columns 0 to 3 give 1.5.
    const double n = static_cast<double>(std::max<std::uint32_t>(p.area, 1));
    p.center = PointF{static_cast<float>(sum_x[p.id.index()] / n), static_cast<float>(sum_y[p.id.index()] / n)};
  }
  for (ProvinceGeo& p : g.provinces) {
    if (p.sea) continue;
    p.coastal =
        std::any_of(p.neighbors.begin(), p.neighbors.end(), [&](ProvinceId q) { return g.provinces[q.index()].sea; });
  }

  // Landmasses numbered by their lowest province id.
  for (ProvinceGeo& start : g.provinces) {
    // The test is whether a number is set, not its value, so landmass 0 counts as visited too.
    if (start.sea || start.landmass) continue;
    const std::uint32_t number = g.landmasses++;
    std::vector<ProvinceId> stack{start.id};
    // Provinces are marked when they are pushed, not when popped, so none enters the stack twice.
    start.landmass = number;
    while (!stack.empty()) {
      const ProvinceId at = stack.back();
      stack.pop_back();
      for (ProvinceId q : g.provinces[at.index()].neighbors) {
        ProvinceGeo& next = g.provinces[q.index()];
        // Sea stops the spread, so land on two sides of a strait gets different numbers unless it
        // joins elsewhere.
        if (next.sea || next.landmass) continue;
        next.landmass = number;
        stack.push_back(q);
      }
    }
  }

  for (std::size_t s = 0; s < layout.states.size(); ++s) {
    const MapLayout::State& def = layout.states[s];
    StateGeo st;
    st.name = def.name;
    st.id = StateId(static_cast<std::uint32_t>(s));
    st.seat = ProvinceId(def.seat);
    for (std::uint32_t m : def.provinces) st.provinces.push_back(ProvinceId(m));
    std::sort(st.provinces.begin(), st.provinces.end());
    double cx = 0.0, cy = 0.0, area = 0.0;
    for (ProvinceId m : st.provinces) {
      // at() throws on a member that is not on the map, before anything is written through it.
      ProvinceGeo& p = g.provinces.at(m.index());
      if (p.sea) throw std::invalid_argument("fixture state holds a sea province");
      p.state = st.id;
      const double a = static_cast<double>(p.area);
      // Weighting by area makes the state's centre the mean of its pixels. West has four provinces
      // of 16 pixels with centres at x = 1.5 and 5.5, two of each, so its own x is 3.5.
      cx += static_cast<double>(p.center.x) * a;
      cy += static_cast<double>(p.center.y) * a;
      area += a;
    }
    st.center = PointF{static_cast<float>(cx / area), static_cast<float>(cy / area)};
    // The seat is not checked against the state's provinces; a sea seat has no landmass and falls
    // back to 0.
    st.landmass = g.provinces.at(def.seat).landmass.value_or(0);
    g.states.push_back(std::move(st));
  }
  // A pass of its own, because a province's state is known for sure only once the loop above has
  // been through all the states.
  for (StateGeo& st : g.states) {
    for (ProvinceId m : st.provinces) {
      for (ProvinceId q : g.provinces[m.index()].neighbors) {
        const auto other = g.provinces[q.index()].state;
        // Sea provinces have no state, so states facing each other across water are not
        // neighbours.
        if (other && *other != st.id) st.neighbors.push_back(*other);
      }
    }
    std::sort(st.neighbors.begin(), st.neighbors.end());
    // States often touch along several provinces: West and East meet at 1 and 2 and again at 5 and
    // 6, yet each lists the other once.
    st.neighbors.erase(std::unique(st.neighbors.begin(), st.neighbors.end()), st.neighbors.end());
  }
  for (const ProvinceGeo& p : g.provinces) {
    if (!p.sea && !p.state) throw std::invalid_argument("fixture land province without a state");
  }
  return g;
}

// The content must not be null, as its rules and lists are read here. Countries take their ids
// from their place in the list, and a state that no setup names stays without owner or controller.
World World::make(std::shared_ptr<const Content> content, const MapLayout& map,
                  const std::vector<CountrySetup>& countries) {
  World w;
  w.content = std::move(content);
  w.geo = build_geography(map);
  const Content& c = *w.content;
  WorldState& ws = w.world;
  ws.date = GameDate::from_ymd(c.scenario.start_year, c.scenario.start_month, c.scenario.start_day);
  ws.provinces.resize(w.geo.provinces.size());
  for (const ProvinceGeo& p : w.geo.provinces) {
    // Sea keeps a population of 0. On the small map, West's four provinces hold 2,000,000 people
    // together.
    if (!p.sea) ws.provinces[p.id.index()].population = 500000;
  }
  const std::size_t resources = c.resources.size();
  for (std::size_t s = 0; s < w.geo.states.size(); ++s) {
    StateData sd;
    sd.infrastructure = 3;
    sd.civilian_factories = 4;
    sd.military_factories = 2;
    sd.deposits.assign(resources, 0);
    ws.states.push_back(std::move(sd));
  }
  ws.supply.assign(w.geo.provinces.size(), 1000);
  // A fixed seed lets a test's random draws repeat from run to run.
  ws.rng = Rng(42);

  for (std::size_t i = 0; i < countries.size(); ++i) {
    const CountrySetup& setup = countries[i];
    Country country;
    country.id = CountryId(static_cast<std::uint16_t>(i));
    country.tag = setup.tag;
    country.name = setup.name;
    country.color = setup.color;
    country.capital = ProvinceId(setup.capital);
    Economy& e = country.economy;
    // The per-resource lists need one entry for each resource of the content, and equipment and
    // lines one for each equipment type, because they are read by position.
    e.stockpile.assign(resources, 1000);
    e.income.assign(resources, 0);
    e.demand.assign(resources, 0);
    e.equipment.assign(c.equipment.size(), 10000);
    ProductionLine line;
    line.efficiency = c.rules.efficiency_start;
    e.lines.assign(c.equipment.size(), line);
    e.short_.assign(resources, false);
    country.military.manpower = 100000;
    country.military.templates = Template::defaults(c);
    ws.countries.push_back(std::move(country));
    // Runs after the provinces and states exist, since it writes to both owner and controller. If
    // two setups name the same state, the later one gets it.
    for (std::uint32_t s : setup.states) w.give_state(StateId(s), CountryId(static_cast<std::uint16_t>(i)));
  }
  return w;
}

// Aldoria is country 0 and holds West, Borvia is 1 with East, and Cendra is 2 with South; each
// capital is its state's seat. It starts with no wars, divisions, armies or commanders.
World World::small(std::shared_ptr<const Content> content) {
  return make(
      std::move(content), small_map_layout(),
      {CountrySetup{"ALD", "Aldoria", {200, 60, 60}, {0}, 0}, CountrySetup{"BOR", "Borvia", {60, 60, 200}, {1}, 3},
       CountrySetup{"CEN", "Cendra", {60, 160, 60}, {2}, 9}});
}

// Charges the owner nothing, so its manpower and equipment stay at their starting amounts. value()
// throws if no id is left.
DivisionId World::add_division(CountryId country, ProvinceId where, std::uint32_t template_index,
                               std::uint32_t training) {
  return world.spawn_division(country, template_index, where, training).value();
}

// Throws on an unknown id where the world's own lookup returns null. Adding another division may
// move the list, so the reference should not be kept across add_division.
Division& World::division(DivisionId id) {
  Division* d = world.division_mut(id);
  if (d == nullptr) throw std::invalid_argument("fixture has no such division");
  return *d;
}

// Sets both fields, leaving the province unoccupied. The country's alive flag is not updated, even
// if it loses its last province.
void World::set_owner(ProvinceId province, CountryId country) {
  world.province(province).owner = country;
  world.province(province).controller = country;
}

// Leaves the owner alone, so another country here makes the province occupied, and none clears its
// control.
void World::set_controller(ProvinceId province, std::optional<CountryId> country) {
  world.province(province).controller = country;
}

void World::give_state(StateId state, CountryId country) {
  for (ProvinceId p : geo.state(state).provinces) set_owner(p, country);
}

// Dated with the world's current date, so a test that needs another date sets it first. Nothing
// checks for an existing war: a repeat adds a second entry.
void World::declare_war(CountryId attacker, CountryId defender) {
  world.wars.push_back(War{attacker, defender, world.date});
}

ArmyId World::add_army(CountryId country) {
  Army a;
  a.id = ArmyId(world.next_army++);
  a.owner = country;
  // Counts the owner's armies before this one is added, so a country's first army is 1 whatever
  // the other countries have.
  a.number = 1 + static_cast<std::uint32_t>(std::count_if(world.armies.begin(), world.armies.end(),
                                                          [&](const Army& x) { return x.owner == country; }));
  world.armies.push_back(a);
  return a.id;
}

// The link is stored on both sides, in the commander's army and the army's commander, and the two
// have to agree. An unknown army throws before the commander joins the list.
CommanderId World::add_commander(CountryId country, std::optional<ArmyId> army, std::array<std::uint8_t, 4> skills,
                                 std::uint8_t aggression) {
  Commander c;
  c.id = CommanderId(world.next_commander++);
  c.owner = country;
  c.name = "General " + std::to_string(c.id.value);
  c.aggression = aggression;
  c.skills = skills;
  c.army = army;
  if (army) {
    Army* a = world.army_mut(*army);
    if (a == nullptr) throw std::invalid_argument("fixture has no such army");
    a->commander = c.id;
  }
  world.commanders.push_back(std::move(c));
  // Read from the list because c has been moved from.
  return world.commanders.back().id;
}

// Only the divisions record the army, and its id is not checked. An unknown division throws, with
// those before it in the list already assigned.
void World::assign(ArmyId army, const std::vector<DivisionId>& divisions) {
  for (DivisionId d : divisions) division(d).army = army;
}

// Leaves the fixture unchanged, so a test can edit it further and call this again for a fresh
// game.
Simulation World::simulation() const {
  Simulation s;
  s.geo = geo;
  s.world = world;
  s.content = content;
  return s;
}

}  // namespace vardeck::fixture
