// Headless run of a new game: the default map parameters on the built-in content (another
// seed on request), or of a saved game, advanced a number of game days with every country run
// by the computer. Prints each day's events and, at the end, a summary of the world; saves
// the game and writes pictures of the map at the end on request.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "png_writer.hpp"
#include "sim/base_pack.hpp"
#include "sim/content.hpp"
#include "sim/date.hpp"
#include "sim/economy.hpp"
#include "sim/geo.hpp"
#include "sim/map_images.hpp"
#include "sim/mapgen.hpp"
#include "sim/save.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace {

using namespace vardeck;

constexpr std::string_view kUsage =
    "usage: vardeck_run [--days N] [--seed N] [--pack DIR]... [--load FILE] [--save FILE]\n"
    "                   [--map-png FILE] [--news-png PROVINCE FILE]\n"
    "  Makes a new game with the default parameters on the built-in content, advances it N\n"
    "  game days (default 365) and prints each day's events and a summary of the world.\n"
    "  --seed sets the map seed of a new game (default 1936).\n"
    "  --pack adds the content pack whose .toml files are in DIR to the base pack\n"
    "  (repeatable; the packs are loaded together, in dependency order).\n"
    "  --load continues the game saved in FILE instead of making a new one; it must have been\n"
    "  made with the same packs.\n"
    "  --save writes the game to FILE when the run ends.\n"
    "  --map-png FILE writes the political map at the end of the run as a PNG file.\n"
    "  --news-png PROVINCE FILE writes the newspaper map round the province (256 x 256).\n";

struct Options {
  std::uint64_t days = 365;
  std::uint64_t seed = MapGenParams::defaults().seed;
  std::vector<std::string> packs;   // folders of add-on packs
  std::optional<std::string> load;  // a save file to continue
  std::optional<std::string> save;  // where to save the game at the end
  std::optional<std::string> map_png;
  std::optional<std::pair<std::uint64_t, std::string>> news_png;  // province, file
};

std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Nothing on success; otherwise the message to print before the usage.
std::optional<std::string> parse_options(int argc, char** argv, Options& options, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
      return std::nullopt;
    }
    if (arg == "--map-png") {
      if (i + 1 >= argc) return std::string(arg) + " needs a file";
      options.map_png = argv[++i];
      continue;
    }
    if (arg == "--news-png") {
      if (i + 2 >= argc) return std::string(arg) + " needs a province and a file";
      const std::optional<std::uint64_t> province = parse_number(argv[++i]);
      if (!province) return std::string(arg) + " needs a province number, not '" + argv[i] + "'";
      options.news_png.emplace(*province, argv[++i]);
      continue;
    }
    if (arg == "--pack") {
      if (i + 1 >= argc) return std::string(arg) + " needs a folder";
      options.packs.emplace_back(argv[++i]);
      continue;
    }
    if (arg == "--load" || arg == "--save") {
      if (i + 1 >= argc) return std::string(arg) + " needs a file";
      (arg == "--load" ? options.load : options.save) = argv[++i];
      continue;
    }
    if (arg != "--days" && arg != "--seed") return "unknown argument '" + std::string(arg) + "'";
    if (i + 1 >= argc) return std::string(arg) + " needs a number";
    const std::optional<std::uint64_t> value = parse_number(argv[++i]);
    if (!value) return std::string(arg) + " needs a whole number, not '" + argv[i] + "'";
    (arg == "--days" ? options.days : options.seed) = *value;
  }
  return std::nullopt;
}

// A pack as a script hands it over: every .toml file of the folder (not its subfolders), by
// file name. Nothing on success; otherwise why the folder could not be read.
std::optional<std::string> read_pack(const std::string& folder, PackSource& pack) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return "cannot read the pack folder '" + folder + "': " + ec.message();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return "cannot read the pack folder '" + folder + "': " + ec.message();
    const fs::path& path = it->path();
    if (path.extension() != ".toml" || !it->is_regular_file(ec)) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return "cannot read '" + path.string() + "'";
    pack[path.filename().string()] = text.str();
  }
  return std::nullopt;
}

// The base pack plus the add-on packs, loaded together; nothing but the base content when
// there are no add-ons. Nothing on success; otherwise the message to print.
std::optional<std::string> load_content(const std::vector<std::string>& folders,
                                        std::shared_ptr<const Content>& content) {
  content = Content::base();
  if (folders.empty()) return std::nullopt;
  std::vector<PackSource> packs(1);
  for (const auto& [name, text] : base_pack_files()) packs[0][std::string(name)] = std::string(text);
  for (const std::string& folder : folders) {
    if (std::optional<std::string> problem = read_pack(folder, packs.emplace_back())) return problem;
  }
  Result<Content, ContentError> loaded = Content::load(packs);
  if (!loaded) return loaded.error().display();
  content = std::make_shared<const Content>(std::move(loaded).value());
  return std::nullopt;
}

std::string date_text(GameDate date) {
  const CivilDate d = date.ymd();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year), d.month, d.day);
  return buf;
}

// Texts for ids that come out of the world; an id outside its table is shown, not followed.
struct Names {
  const Simulation& sim;

  std::string country(CountryId id) const {
    if (!sim.world.has_country(id)) return "country #" + std::to_string(id.value);
    const Country& c = sim.world.country(id);
    return c.name + " (" + c.tag + ")";
  }
  std::string province(ProvinceId id) const {
    if (!sim.geo.has_province(id)) return "province #" + std::to_string(id.value);
    return sim.geo.province(id).name;
  }
  std::string state(StateId id) const {
    if (!sim.geo.has_state(id)) return "state #" + std::to_string(id.value);
    return sim.geo.state(id).name;
  }
  std::string resource(ResourceId id) const {
    if (id.index() >= sim.content->resources.size()) return "resource #" + std::to_string(id.value);
    const ResourceDef& r = sim.content->resources[id.index()];
    return r.name.empty() ? r.id : r.name;
  }
  std::string construction(ConstructionId id) const {
    if (id.index() >= sim.content->constructions.size()) return "construction #" + std::to_string(id.value);
    const ConstructionDef& c = sim.content->constructions[id.index()];
    return c.name.empty() ? c.id : c.name;
  }
};

std::string skill_name(std::uint8_t skill) {
  constexpr std::string_view kSkills[] = {"attack", "defense", "logistics", "planning"};
  return skill < 4 ? std::string(kSkills[skill]) : "skill " + std::to_string(skill);
}

std::string describe(const Names& n, const Event& event) {
  return std::visit(
      [&](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, WarDeclared>) {
          return n.country(e.attacker) + " declares war on " + n.country(e.defender);
        } else if constexpr (std::is_same_v<E, Capitulated>) {
          return n.country(e.country) + " capitulates to " + n.country(e.winner);
        } else if constexpr (std::is_same_v<E, DivisionDestroyed>) {
          return n.country(e.owner) + " loses its " + std::to_string(e.number) + ". " + e.template_ + " at " +
                 n.province(e.province);
        } else if constexpr (std::is_same_v<E, CommanderImproved>) {
          return "general " + e.name + " of " + n.country(e.owner) + " improves in " + skill_name(e.skill);
        } else if constexpr (std::is_same_v<E, CapitalFallen>) {
          return "the capital of " + n.country(e.country) + " falls to " + n.country(e.by);
        } else if constexpr (std::is_same_v<E, BattleWon>) {
          return n.country(e.winner) + " wins a battle against " + n.country(e.loser) + " at " +
                 n.province(e.province) + " (" + std::to_string(e.defenders) + " defending, " +
                 std::to_string(e.destroyed) + " destroyed)";
        } else if constexpr (std::is_same_v<E, Encircled>) {
          return std::to_string(e.divisions) + " divisions of " + n.country(e.owner) + " encircled at " +
                 n.province(e.province);
        } else {
          static_assert(std::is_same_v<E, Shortage>);
          return n.country(e.country) + " runs short of " + n.resource(e.resource);
        }
      },
      event);
}

// Whether the pictures asked for can be made on this map, checked before the run: nothing, or
// the message to print.
std::optional<std::string> check_pictures(const Simulation& sim, const Options& options) {
  if (options.news_png && options.news_png->first >= sim.geo.provinces.size()) {
    return "province " + std::to_string(options.news_png->first) + " does not exist: the map has " +
           std::to_string(sim.geo.provinces.size()) + " provinces";
  }
  return std::nullopt;
}

// The pictures asked for; nothing on success, otherwise the message to print.
std::optional<std::string> write_pictures(const Simulation& sim, const Options& options) {
  constexpr std::int64_t kNewsMapSize = 256;
  if (options.map_png) {
    auto pixels = map_images::political_map(sim.geo, sim.world);
    if (!pixels) return pixels.error().what;
    if (auto problem = png::write(*options.map_png, pixels.value())) return problem;
  }
  if (options.news_png) {
    const auto& [province, file] = *options.news_png;
    if (auto problem = check_pictures(sim, options)) return problem;
    auto pixels = map_images::news_map(sim.geo, sim.world, ProvinceId(static_cast<std::uint32_t>(province)),
                                       kNewsMapSize, kNewsMapSize);
    if (!pixels) return pixels.error().what;
    if (auto problem = png::write(file, pixels.value())) return problem;
  }
  return std::nullopt;
}

// A run that takes more than a second shows how far it has got, on one line of standard error
// rewritten in place, and only when that is a terminal: a log or a pipe gets nothing.
class Progress {
 public:
  explicit Progress(std::uint64_t days)
      : days_(days), shown_(isatty(STDERR_FILENO) == 1), next_(Clock::now() + std::chrono::seconds(1)) {}

  void day_done(std::uint64_t day) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(200);
    drawn_ = true;
    std::fprintf(stderr, "\rday %llu of %llu (%llu%%)", static_cast<unsigned long long>(day),
                 static_cast<unsigned long long>(days_),
                 static_cast<unsigned long long>(static_cast<unsigned __int128>(day) * 100 / days_));
    std::fflush(stderr);
  }

  // Clears the line, so that what is printed next on the same terminal starts clean; the
  // next day draws it again.
  void erase() {
    if (!drawn_) return;
    drawn_ = false;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t days_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point next_;
};

// What the run saw happen, for the summary.
struct Tally {
  std::uint64_t rejected = 0;
  std::uint64_t wars = 0;
  std::uint64_t capitulations = 0;
};

void print_summary(const Simulation& sim, const Tally& tally) {
  const WorldState& w = sim.world;
  std::vector<std::uint32_t> provinces(w.countries.size(), 0);
  std::vector<std::uint32_t> held(w.countries.size(), 0);  // owned and controlled
  std::vector<std::uint64_t> population(w.countries.size(), 0);
  for (const ProvinceState& p : w.provinces) {
    if (!p.owner || !w.has_country(*p.owner)) continue;
    ++provinces[p.owner->index()];
    if (p.controller == p.owner) ++held[p.owner->index()];
    population[p.owner->index()] += p.population;
  }
  std::vector<std::uint32_t> divisions(w.countries.size(), 0);
  for (const Division& d : w.divisions) {
    if (w.has_country(d.owner)) ++divisions[d.owner.index()];
  }

  std::printf("\nWorld on %s: %zu countries, %zu divisions, %zu wars, %zu armies, %zu commanders",
              date_text(w.date).c_str(), w.countries.size(), w.divisions.size(), w.wars.size(), w.armies.size(),
              w.commanders.size());
  std::printf(", %llu refused orders\n", static_cast<unsigned long long>(tally.rejected));
  std::printf("Wars declared: %llu, capitulations: %llu\n\n", static_cast<unsigned long long>(tally.wars),
              static_cast<unsigned long long>(tally.capitulations));
  std::printf("%-4s %-20s %-6s %9s %6s %13s %9s %10s %10s\n", "tag", "name", "alive", "provinces", "held", "population",
              "divisions", "civilian", "military");
  for (const Country& c : w.countries) {
    const economy::Industry ind = economy::industry(*sim.content, w, economy::owned_states(sim.geo, w, c.id));
    std::printf("%-4s %-20s %-6s %9u %6u %13llu %9u %10u %10u\n", c.tag.c_str(), c.name.c_str(), c.alive ? "yes" : "no",
                provinces[c.id.index()], held[c.id.index()], static_cast<unsigned long long>(population[c.id.index()]),
                divisions[c.id.index()], ind.civilian, ind.military);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (const std::optional<std::string> problem = parse_options(argc, argv, options, help)) {
    std::cerr << "vardeck_run: " << *problem << "\n" << kUsage;
    return 2;
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }

  std::shared_ptr<const Content> content;
  if (const std::optional<std::string> problem = load_content(options.packs, content)) {
    std::cerr << "vardeck_run: " << *problem << "\n";
    return 1;
  }
  // A count of days past the end of the game clock is refused up front rather than run
  // until the clock stands still.
  const auto days_left = [](GameDate from) { return from.days_left(); };
  const auto refuse_days = [&](GameDate from) {
    std::cerr << "vardeck_run: --days " << options.days << " runs past the end of the game clock"
              << " (at most " << days_left(from) << " days from " << date_text(from) << ")\n";
    return 2;
  };

  Simulation sim;
  if (options.load) {
    auto read = SaveGame::read(*options.load);
    if (!read) {
      std::cerr << "vardeck_run: " << read.error().display() << "\n";
      return 1;
    }
    auto loaded = Simulation::from_save(std::move(read).value(), content);
    if (!loaded) {
      std::cerr << "vardeck_run: " << loaded.error().display() << "\n";
      return 1;
    }
    sim = std::move(loaded).value();
    if (options.days > days_left(sim.world.date)) return refuse_days(sim.world.date);
    std::printf("Saved game %s, seed %llu: %zu provinces, %zu states, %zu countries, on %s\n", options.load->c_str(),
                static_cast<unsigned long long>(sim.geo.params.seed), sim.geo.provinces.size(), sim.geo.states.size(),
                sim.world.countries.size(), date_text(sim.world.date).c_str());
  } else {
    const Scenario& scenario = content->scenario;
    const GameDate start = GameDate::from_ymd(scenario.start_year, scenario.start_month, scenario.start_day).clamped();
    if (options.days > days_left(start)) return refuse_days(start);
    MapGenParams params = MapGenParams::defaults();
    params.seed = options.seed;
    sim = Simulation::with_content(params, content);
    std::printf("New game, seed %llu: %zu provinces, %zu states, %zu countries, starting %s\n",
                static_cast<unsigned long long>(params.seed), sim.geo.provinces.size(), sim.geo.states.size(),
                sim.world.countries.size(), date_text(sim.world.date).c_str());
  }
  const Names names{sim};
  if (const std::optional<std::string> problem = check_pictures(sim, options)) {
    std::cerr << "vardeck_run: " << *problem << "\n";
    return 2;
  }

  // Each tick's happenings carry the date the tick ends on: the daily rules run in the tick
  // that reaches midnight, so they stand under the new day.
  Tally tally;
  Progress progress(options.days);
  for (std::uint64_t day = 0; day < options.days; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const TickReport report = sim.tick();
      tally.rejected += report.rejected.size();
      if (report.events.empty() && report.completed.empty()) continue;
      progress.erase();
      const std::string date = date_text(sim.world.date);
      for (const Event& e : report.events) {
        if (std::holds_alternative<WarDeclared>(e)) ++tally.wars;
        if (std::holds_alternative<Capitulated>(e)) ++tally.capitulations;
        std::printf("%s  %s\n", date.c_str(), describe(names, e).c_str());
      }
      for (const Completed& c : report.completed) {
        std::printf("%s  %s completes a %s in %s\n", date.c_str(), names.country(c.country).c_str(),
                    names.construction(c.kind).c_str(), names.state(c.state).c_str());
      }
    }
    progress.day_done(day + 1);
  }
  progress.erase();

  print_summary(sim, tally);
  if (options.save) {
    if (const auto written = sim.to_save().write(*options.save); !written) {
      std::cerr << "vardeck_run: " << written.error().display() << "\n";
      return 1;
    }
  }
  if (const std::optional<std::string> problem = write_pictures(sim, options)) {
    std::cerr << "vardeck_run: " << *problem << "\n";
    return 1;
  }
  return 0;
}
