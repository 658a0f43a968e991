/*
 * Turns commands into changes of the world and moves the game forward one hour at a time. Commands
 * wait in `pending` until a tick or apply_pending() takes them out; std::visit then hands each to
 * the Applier overload for its type, which returns Unit or a refusal text. One TickReport travels
 * by reference through the whole tick and gathers refusals, events and border changes. Within a
 * tick the order of steps matters, since each works on the world the earlier ones left; commands
 * from the AI and from army orders pass through the same checks as queued ones.
 */
#include "sim/sim.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sim/ai.hpp"
#include "sim/armies.hpp"
#include "sim/economy.hpp"
#include "sim/forces.hpp"
#include "sim/logistics.hpp"
#include "sim/mapgen.hpp"
#include "sim/military.hpp"
#include "sim/orders.hpp"
#include "sim/scenario.hpp"
#include "sim/utf8.hpp"
#include "sim/war.hpp"

namespace vardeck {
namespace {

using Outcome = Result<Unit, std::string>;

Outcome refuse(const char* text) { return err(std::string(text)); }

// The length of the white-space character at the start of the text (0 when there is none):
// ASCII white space and the other Unicode white-space characters in UTF-8.
std::size_t white_space_at(std::string_view s) {
  if (s.empty()) return 0;
  // Plain char may be signed, and a byte such as 0x85 would then be negative and match none of the
  // tests below.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  if (s.size() >= 2 && c == 0xc2 && (b(1) == 0x85 || b(1) == 0xa0)) return 2;
  if (s.size() >= 3) {
    // Three bytes packed into one number let a run of characters be tested as a range: e2 80 83
    // becomes 0xe28083, which lies between 0xe28080 and 0xe2808a.
    const unsigned u = (unsigned{c} << 16) | (unsigned{b(1)} << 8) | b(2);
    if (u == 0xe19a80) return 3;                   // U+1680
    if (u >= 0xe28080 && u <= 0xe2808a) return 3;  // U+2000 to U+200A
    if (u == 0xe280a8 || u == 0xe280a9) return 3;  // U+2028, U+2029
    if (u == 0xe280af || u == 0xe2819f) return 3;  // U+202F, U+205F
    if (u == 0xe38080) return 3;                   // U+3000
  }
  return 0;
}

// Whether the name has anything but white space in it.
bool blank(std::string_view name) {
  // Strips white space from the front until another character stops it. An empty name counts as
  // blank, while a malformed byte counts as content, so the UTF-8 check has to be made separately.
  while (!name.empty()) {
    const std::size_t w = white_space_at(name);
    if (w == 0) return false;
    name.remove_prefix(w);
  }
  return true;
}

// Applies one command to the world; the texts are the system's fixed refusals.
class Applier {
 public:
  Applier(Simulation& sim, TickReport& report)
      : sim_(sim), geo_(sim.geo), content_(*sim.content), world_(sim.world), report_(report) {}

  // A country that issues a command must exist and still be in the game.
  std::optional<Outcome> issuer(CountryId country) const {
    // Existence is tested first because the next line uses the id to look the country up.
    if (!world_.has_country(country)) return refuse("no such country");
    if (!world_.country(country).alive) return refuse("country no longer exists");
    return std::nullopt;
  }

  // The country's own army, or the refusal.
  Result<Army*, std::string> own_army(CountryId country, ArmyId id) {
    // The pointer leads into the world's own list, so it must not be used after an army has been
    // added or removed.
    Army* army = world_.army_mut(id);
    if (!army) return err(std::string("no such army"));
    if (army->owner != country) return err(std::string("army belongs to another country"));
    return army;
  }

  // Moving and stopping rely on this owner test instead of issuer(): a country that does not own
  // the division is refused here.
  Result<Division*, std::string> own_division(CountryId country, DivisionId id) {
    Division* division = world_.division_mut(id);
    if (!division) return err(std::string("no such division"));
    if (division->owner != country) return err(std::string("division belongs to another country"));
    return division;
  }

  // Hands over a land province outright. The country named is the receiver, not an issuer, so it
  // may be one that has lost all its land: owning this province brings it back into the game.
  Outcome operator()(const SetOwner& c) {
    if (!valid_province(geo_, world_, c.province)) return refuse("no such province");
    if (geo_.province(c.province).sea) return refuse("sea provinces cannot be owned");
    if (!world_.has_country(c.country)) return refuse("no such country");
    ProvinceState& province = world_.province(c.province);
    const std::optional<CountryId> previous = province.owner;
    province.controller = c.country;
    province.owner = c.country;
    // The alive flags depend on owners alone, so with the same owner there is nothing more to
    // update; control has already gone back to the owner above.
    if (previous == c.country) return Unit{};
    report_.borders_changed = true;
    // Has to follow the change of owner, because refresh_alive() searches the provinces: a country
    // whose only province this was is now found to own none.
    if (previous && world_.has_country(*previous)) sim_.refresh_alive(*previous);
    world_.country(c.country).alive = true;
    return Unit{};
  }

  Outcome operator()(const SetProduction& c) {
    if (auto refused = issuer(c.country)) return *refused;
    Economy& economy = world_.country(c.country).economy;
    if (c.equipment.index() >= content_.equipment.size() || c.equipment.index() >= economy.lines.size()) {
      return refuse("no such equipment");
    }
    const std::uint64_t military =
        economy::industry(content_, world_, economy::held_states(geo_, world_, c.country)).military;
    std::uint64_t total = 0;  // at most 2^16 lines of 32-bit counts: no wrap-around in 64 bits
    for (std::size_t i = 0; i < economy.lines.size(); ++i) {
      // Adds up the lines as they would be after the change. With 10 military factories and lines
      // of 4, 3 and 2, raising the second to 4 gives 10 and passes, while 5 gives 11 and is
      // refused.
      total += i == c.equipment.index() ? c.factories : economy.lines[i].factories;
    }
    if (total > military) return refuse("not enough military factories");
    economy.set_line_factories(c.equipment, c.factories, content_.rules.efficiency_start);
    return Unit{};
  }

  Outcome operator()(const QueueConstruction& c) {
    if (auto refused = issuer(c.country)) return *refused;
    // A returned text is the refusal; an empty optional lets the project join the end of the
    // queue.
    if (std::optional<std::string> text =
            economy::check_construction(geo_, content_, world_, c.country, c.state, c.kind)) {
      return err(std::move(*text));
    }
    world_.country(c.country).economy.construction.push_back({c.kind, c.state, 0});
    return Unit{};
  }

  Outcome operator()(const CancelConstruction& c) {
    if (auto refused = issuer(c.country)) return *refused;
    std::vector<ConstructionProject>& queue = world_.country(c.country).economy.construction;
    if (c.index >= queue.size()) return refuse("no such construction project");
    // The index counts positions at the moment of applying, and later projects move up by one.
    // Cancelling 0 and then 1 in a queue of A, B, C therefore removes A and C.
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(c.index));
    return Unit{};
  }

  // Replaces the template at the given index, or adds a new one at the end when no index is given.
  Outcome operator()(const SetTemplate& c) {
    if (auto refused = issuer(c.country)) return *refused;
    if (c.battalions.size() != content_.battalions.size()) {
      return refuse("template does not match the loaded content");
    }
    // Summed in 64 bits because the counts are single bytes: 200 and 100 would wrap to 44 in a
    // byte and pass for a small template.
    std::uint64_t battalions = 0;
    for (const std::uint8_t n : c.battalions) battalions += n;
    if (battalions < 1 || battalions > content_.rules.max_battalions) {
      return refuse("template needs 1 to 20 battalions");
    }
    if (blank(c.name)) return refuse("template needs a name");
    // Every text of the world goes into its saves, and a save must read back.
    if (!utf8::valid(c.name)) return refuse("template name is not valid UTF-8");
    std::vector<Template>& templates = world_.country(c.country).military.templates;
    if (c.index && *c.index >= templates.size()) return refuse("no such template");
    Template made = Template::create(content_, c.name, TemplateRole::custom, c.battalions);
    if (c.index) {
      // Replacing in place leaves the other templates at their positions, which RecruitDivision
      // uses to pick one.
      templates[*c.index] = std::move(made);
    } else {
      templates.push_back(std::move(made));
    }
    return Unit{};
  }

  Outcome operator()(const RecruitDivision& c) {
    if (auto refused = issuer(c.country)) return *refused;
    if (!valid_province(geo_, world_, c.province)) return refuse("no such province");
    const ProvinceState& province = world_.province(c.province);
    // Both must match: own land under occupation and foreign land under own control are refused,
    // and so is a province without an owner, as an empty optional equals no country.
    if (province.owner != c.country || province.controller != c.country) {
      return refuse("divisions must be raised in own land provinces");
    }
    Country& country = world_.country(c.country);
    if (c.template_ >= country.military.templates.size()) return refuse("no such template");
    const TemplateStats& stats = country.military.templates[c.template_].stats;
    if (country.military.manpower < stats.manpower) return refuse("not enough manpower");
    std::vector<std::uint64_t>& stock = country.economy.equipment;
    if (!military::covers_equipment(stock, stats)) return refuse("not enough equipment");
    // The last test before anything is paid. The amounts below are unsigned and would wrap if
    // taken from too small a stock, and a refusal after this point would lose what was already
    // paid.
    if (!has_id_left(world_.next_division)) return refuse("no division ids left");
    country.military.manpower -= stats.manpower;
    for (std::size_t i = 0; i < stats.equipment.size() && i < stock.size(); ++i) {
      stock[i] -= stats.equipment[i];
    }
    // The division starts with its training hours to serve; until they reach zero MoveDivision
    // refuses it and find_battles passes it over.
    world_.spawn_division(c.country, c.template_, c.province, content_.rules.training_hours);
    return Unit{};
  }

  Outcome operator()(const MoveDivision& c) {
    auto found = own_division(c.country, c.division);
    if (!found) return err(found.error());
    Division& division = *found.value();
    if (division.training != 0) return refuse("division is still training");
    std::optional<std::vector<ProvinceId>> path =
        military::find_path(geo_, content_, world_, c.country, division.location, c.target);
    // An empty path is refused as well, since the front of a path names the province to be entered
    // next.
    if (!path || path->empty()) return refuse("no path to target");
    // The new movement replaces one already under way; nothing of the old path is kept.
    division.movement = Movement{std::move(*path), 0};
    return Unit{};
  }

  Outcome operator()(const StopDivision& c) {
    auto found = own_division(c.country, c.division);
    if (!found) return err(found.error());
    // This also ends an attack, because find_battles takes only divisions with a path as
    // attackers. A division that stands still accepts the command without a refusal.
    found.value()->movement.reset();
    return Unit{};
  }

  Outcome operator()(const DeclareWar& c) {
    if (auto refused = issuer(c.country)) return *refused;
    // The target passes the same test as the issuer, so no war can be opened against a country
    // that has left the game.
    if (auto refused = issuer(c.target)) return *refused;
    if (c.target == c.country) return refuse("cannot declare war on yourself");
    // Without this test the same war would be listed twice.
    if (world_.at_war(c.country, c.target)) return refuse("already at war");
    world_.wars.push_back({c.country, c.target, world_.date});
    report_.events.emplace_back(WarDeclared{c.country, c.target});
    return Unit{};
  }

  Outcome operator()(const SetAi& c) {
    // Only existence is asked for, so the flag can also be switched for a country that is no
    // longer alive.
    if (!world_.has_country(c.country)) return refuse("no such country");
    world_.country(c.country).ai = c.enabled;
    return Unit{};
  }

  Outcome operator()(const CreateArmy& c) {
    if (auto refused = issuer(c.country)) return *refused;
    if (!command::raise_army(world_, c.country)) return refuse("no army ids left");
    return Unit{};
  }

  Outcome operator()(const DisbandArmy& c) {
    if (auto refused = issuer(c.country)) return *refused;
    auto found = own_army(c.country, c.army);
    if (!found) return err(found.error());
    // Copied out now, because the army is erased below and the pointer in `found` must not be read
    // after that.
    const std::optional<CommanderId> commander = found.value()->commander;
    // Divisions and the commander refer to the army by id, so these links are cleared before it
    // goes. The divisions themselves stay where they are, without an army.
    for (Division& d : world_.divisions) {
      if (d.army == c.army) d.army.reset();
    }
    if (commander) {
      if (Commander* leader = world_.commander_mut(*commander)) leader->army.reset();
    }
    std::erase_if(world_.armies, [&](const Army& a) { return a.id == c.army; });
    return Unit{};
  }

  // Moves the listed divisions into an army, or out of any army when none is given.
  Outcome operator()(const AssignToArmy& c) {
    const forces::DivisionIndex index(world_.divisions);
    if (c.army) {
      if (auto refused = issuer(c.country)) return *refused;
      auto found = own_army(c.country, *c.army);
      if (!found) return err(found.error());
      // Divisions already in the army do not count twice; an id listed twice does.
      std::uint64_t members = 0;
      for (const Division& d : world_.divisions) {
        if (d.army == c.army) ++members;
      }
      for (const DivisionId id : c.divisions) {
        const std::optional<std::size_t> pos = index.find(id);
        if (pos && world_.divisions[*pos].army != c.army) ++members;
      }
      // Tested for the whole list before the first division moves. With a capacity of 10 and 8
      // members, a list of one member and two others makes 10 and passes; three others make 11 and
      // none is moved.
      if (members > command::army_capacity(content_)) {
        return refuse("army is full");
      }
    }
    // Divisions are handled one by one: those before a failing id keep their new army.
    for (const DivisionId id : c.divisions) {
      const std::optional<std::size_t> pos = index.find(id);
      if (!pos) return refuse("no such division");
      Division& division = world_.divisions[*pos];
      if (division.owner != c.country) return refuse("division belongs to another country");
      // Overwrites the former army, so a division can change armies in one step.
      division.army = c.army;
    }
    return Unit{};
  }

  Outcome operator()(const AssignCommander& c) {
    if (auto refused = issuer(c.country)) return *refused;
    auto found = own_army(c.country, c.army);
    if (!found) return err(found.error());
    // Stays null when no commander is named, which leaves the army without one.
    Commander* given = nullptr;
    if (c.commander) {
      given = world_.commander_mut(*c.commander);
      if (!given) return refuse("no such commander");
      if (given->owner != c.country) return refuse("commander serves another country");
    }
    // Looked up again below: the army pointer stays valid (no army is added or removed), but
    // the commander's old army may be this one.
    Army* army = found.value();
    // The link is stored on both sides, so both old ties are cut before the new one is written. If
    // commander 1 of army A is given to army B, led by commander 2, then A loses its commander, 2
    // loses his army, and B and 1 are joined. Giving an army the commander it has clears the link
    // here and restores it below.
    if (given && given->army) {
      if (Army* old = world_.army_mut(*given->army)) old->commander.reset();
    }
    if (army->commander) {
      if (Commander* current = world_.commander_mut(*army->commander)) current->army.reset();
    }
    army->commander = c.commander;
    if (given) given->army = c.army;
    return Unit{};
  }

  Outcome operator()(const SetArmyOrder& c) {
    if (auto refused = issuer(c.country)) return *refused;
    auto found = own_army(c.country, c.army);
    if (!found) return err(found.error());
    // An absent order clears the current one and needs no check. A given order is only stored
    // here; orders::daily() reads the world for it on the next new day.
    if (c.order) {
      Outcome checked = orders::check(geo_, world_, c.country, *c.order);
      if (!checked) return checked;
    }
    found.value()->order = c.order;
    return Unit{};
  }

 private:
  // Kept for refresh_alive(), the one call that needs the whole game.
  Simulation& sim_;
  const Geography& geo_;
  const Content& content_;
  WorldState& world_;
  TickReport& report_;
};

// Applies commands produced during the tick at once, noting the refused ones.
void apply_all(Simulation& sim, const std::vector<Command>& commands, TickReport& report) {
  // Each command is checked against the world its predecessors left, and a refusal does not stop
  // the ones after it.
  for (const Command& command : commands) {
    Outcome outcome = sim.apply(command, report);
    if (!outcome) report.rejected.push_back({command, std::move(outcome.error())});
  }
}

}  // namespace

Simulation Simulation::create(const MapGenParams& params) { return with_content(params, Content::base()); }

Simulation Simulation::with_content(const MapGenParams& params, std::shared_ptr<const Content> content) {
  Geography geo = mapgen::generate(params);
  WorldState world = scenario::initial_state(geo, *content);
  // Moved only now, since building the world still reads the map and the content.
  return from_parts(std::move(geo), std::move(world), std::move(content));
}

// Takes the parts as they are without comparing them, so the world must already fit the map.
Simulation Simulation::from_parts(Geography geo, WorldState world, std::shared_ptr<const Content> content) {
  Simulation sim;
  sim.geo = std::move(geo);
  sim.world = std::move(world);
  sim.content = std::move(content);
  return sim;
}

void Simulation::submit(Command command) { pending.push_back(std::move(command)); }

TickReport Simulation::apply_pending() {
  TickReport report;
  // Taken out whole first, so `pending` is empty while the commands run and anything submitted
  // later waits for the next call.
  std::vector<Command> queue = std::move(pending);
  pending.clear();
  apply_all(*this, queue, report);
  return report;
}

Result<Unit, std::string> Simulation::apply(const Command& command, TickReport& report) {
  Applier applier(*this, report);
  // The variant's current type selects the overload, so a new kind of command needs its own
  // operator() in Applier before this compiles.
  return std::visit(applier, command);
}

void Simulation::refresh_alive(CountryId country) {
  if (!world.has_country(country)) return;
  // Counts owners, not controllers: a country whose land is entirely occupied is still alive.
  world.country(country).alive = std::any_of(world.provinces.begin(), world.provinces.end(),
                                             [&](const ProvinceState& p) { return p.owner == country; });
}

TickReport Simulation::tick() {
  // The clock stops at its last hour: there nothing runs, the queue included, and the hour
  // count never passes the end of the calendar.
  if (world.date >= GameDate::last()) return TickReport{};
  // The queue comes before the military hour, so a movement ordered now already counts in this
  // hour.
  TickReport report = apply_pending();
  military::hourly(geo, *content, world, report);
  world.date.hours += 1;
  // Read after the clock has moved: the tick from hour 23 to hour 0 is the one that runs the daily
  // steps.
  report.new_day = world.date.hour() == 0;
  if (!report.new_day) return report;

  economy::grow_population(world);
  economy::daily(geo, *content, world, report);
  military::grow_manpower(world);
  logistics::daily(geo, *content, world, report);
  // Reinforcing pays from manpower and equipment stocks, so it follows the day's economy and
  // manpower steps.
  war::reinforce(world);
  // The capitulation events go straight into the report: the monthly step between them and
  // the AI's commands makes no events, so they keep their place after logistics.
  if (war::check_capitulations(world, report) > 0) {
    report.borders_changed = true;
    // Capitulation erases the loser's divisions, so this runs before the monthly step, the AI and
    // the orders look at the armies.
    command::prune(world);
  }
  const bool first_of_month = world.date.ymd().day == 1;
  if (first_of_month) command::monthly(*content, world);

  // Every country plans on the world as it was before any of the day's planned commands. The
  // planner draws from a copy of the generator, put back before its commands are applied, so
  // that it can read the world without being able to change it.
  Rng rng = world.rng;
  const std::vector<Command> planned = ai::daily(geo, *content, world, rng);
  world.rng = rng;
  apply_all(*this, planned, report);
  // The orders are worked out after the AI's commands have been applied, so an army order the AI
  // has just set is acted on the same day.
  apply_all(*this, orders::daily(geo, *content, world), report);

  report.new_month = first_of_month;
  return report;
}

}  // namespace vardeck
