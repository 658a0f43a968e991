// Headless run of a new game: the default map parameters on the built-in content (another
// seed on request), or of a saved game, advanced a number of game days with every country run
// by the computer. Prints each day's events and, at the end, a summary of the world; saves
// the game and writes pictures of the map at the end on request.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "run/outputs.hpp"
#include "run/packs.hpp"
#include "png_writer.hpp"
#include "sim/content.hpp"
#include "sim/date.hpp"
#include "sim/economy.hpp"
#include "sim/geo.hpp"
#include "sim/map_images.hpp"
#include "sim/mapgen.hpp"
#include "sim/saturate.hpp"
#include "sim/save.hpp"
#include "sim/save/file.hpp"
#include "sim/sim.hpp"
#include "sim/world.hpp"

namespace {

using namespace vardeck;
using namespace vardeck::run;

constexpr std::string_view kUsage =
    "usage: vardeck_run [--days N] [--seed N] [--pack DIR]... [--load FILE] [--save FILE]\n"
    "                   [--map-png FILE] [--news-png PROVINCE FILE] [--verbose]\n"
    "  Makes a new game with the default parameters on the built-in content, advances it N\n"
    "  game days (default 365) and prints each day's events and a summary of the world.\n"
    "  --seed sets the map seed of a new game (default 1936).\n"
    "  --pack adds the content pack whose .toml files are in DIR to the base pack\n"
    "  (repeatable; the packs are loaded together, in dependency order).\n"
    "  --load continues the game saved in FILE instead of making a new one; it must have been\n"
    "  made with the same packs, and it keeps its own seed (--seed is refused with it).\n"
    "  --save writes the game to FILE when the run ends.\n"
    "  --map-png FILE writes the political map at the end of the run as a PNG file.\n"
    "  --news-png PROVINCE FILE writes the newspaper map round the province (256 x 256).\n"
    "  --verbose prints every battle; otherwise a day's battles are summed up in one line\n"
    "  per war.\n"
    "  Every option but --pack and --verbose may be given only once.\n"
    "  The files to write are checked before the first day is played; missing folders on\n"
    "  their way are made. When standard output fails (a closed pipe, a full disk), the log\n"
    "  stops there but the run goes on and writes its files, then says so and exits with 1.\n";

struct Options {
  std::uint64_t days = 365;
  // A --days too large for any count, as given: refused once the date it would count from is
  // known, with the bound from that date (a save's own, or a new game's start).
  std::optional<std::string> days_beyond;
  std::optional<std::uint64_t> seed;  // of a new game; the default map's when not given
  std::vector<std::string> packs;     // folders of add-on packs
  std::optional<std::string> load;    // a save file to continue
  std::optional<std::string> save;    // where to save the game at the end
  std::optional<std::string> map_png;
  std::optional<std::pair<std::uint64_t, std::string>> news_png;  // province, file
  bool verbose = false;                                           // every battle, not a daily sum
};

int stop(const Failure& failure) {
  std::cerr << "vardeck_run: " << failure.message << "\n";
  return failure.status;
}

// How an argument read as a whole number.
enum class Number { kRead, kNotNumber, kTooLarge };

Number parse_number(std::string_view text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ptr != end) return Number::kNotNumber;
  if (ec == std::errc::result_out_of_range) return Number::kTooLarge;
  return ec == std::errc() ? Number::kRead : Number::kNotNumber;
}

// The refusal of a number given as `text` for `what` (an option, or --news-png's province),
// which reads as `read` says it does not.
std::string bad_number(std::string_view what, std::string_view text, Number read) {
  if (read == Number::kTooLarge) {
    return std::string(what) + " " + std::string(text) + " is too large (at most " +
           std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")";
  }
  return std::string(what) + " needs a whole number, not '" + std::string(text) + "'";
}

// The name of a file or folder to use; an empty one names none.
std::optional<std::string> refuse_empty(std::string_view option, std::string_view name, std::string_view kind) {
  if (!name.empty()) return std::nullopt;
  return std::string(option) + " needs a " + std::string(kind) + ", not an empty name";
}

// Options that take one value: given again, the later would silently take the earlier's place.
constexpr std::string_view kOnce[] = {"--days", "--seed", "--load", "--save", "--map-png", "--news-png"};

// Nothing on success; otherwise the message to print before the usage.
std::optional<std::string> parse_options(int argc, char** argv, Options& options, bool& help) {
  std::vector<std::string_view> given;  // of kOnce
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
      return std::nullopt;
    }
    if (std::find(std::begin(kOnce), std::end(kOnce), arg) != std::end(kOnce)) {
      if (std::find(given.begin(), given.end(), arg) != given.end()) return std::string(arg) + " given twice";
      given.push_back(arg);
    }
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    if (arg == "--map-png") {
      if (i + 1 >= argc) return std::string(arg) + " needs a file";
      options.map_png = argv[++i];
      if (auto refused = refuse_empty(arg, *options.map_png, "file")) return refused;
      continue;
    }
    if (arg == "--news-png") {
      if (i + 2 >= argc) return std::string(arg) + " needs a province and a file";
      const std::string_view text = argv[++i];
      std::uint64_t province = 0;
      const Number read = parse_number(text, province);
      if (read == Number::kTooLarge) return bad_number("--news-png province", text, read);
      if (read != Number::kRead) return std::string(arg) + " needs a province number, not '" + std::string(text) + "'";
      options.news_png.emplace(province, argv[++i]);
      if (auto refused = refuse_empty(arg, options.news_png->second, "file")) return refused;
      continue;
    }
    if (arg == "--pack") {
      if (i + 1 >= argc) return std::string(arg) + " needs a folder";
      options.packs.emplace_back(argv[++i]);
      if (auto refused = refuse_empty(arg, options.packs.back(), "folder")) return refused;
      continue;
    }
    if (arg == "--load" || arg == "--save") {
      if (i + 1 >= argc) return std::string(arg) + " needs a file";
      std::optional<std::string>& file = arg == "--load" ? options.load : options.save;
      file = argv[++i];
      if (auto refused = refuse_empty(arg, *file, "file")) return refused;
      continue;
    }
    if (arg != "--days" && arg != "--seed") return "unknown argument '" + std::string(arg) + "'";
    if (i + 1 >= argc) return std::string(arg) + " needs a number";
    std::uint64_t value = 0;
    const Number read = parse_number(argv[++i], value);
    if (read == Number::kTooLarge && arg == "--days") {
      options.days_beyond = argv[i];
      continue;
    }
    if (read != Number::kRead) return bad_number(arg, argv[i], read);
    if (arg == "--days") {
      options.days = value;
    } else {
      options.seed = value;
    }
  }
  // A saved game carries the seed its map was made from; another one would be dropped unseen.
  if (options.load && options.seed) return "--seed cannot be used with --load: the save holds its own seed";
  return std::nullopt;
}

// The files the run is to write, in the order they are written: the save, then the pictures.
std::vector<Output> outputs_of(const Options& options) {
  std::vector<Output> out;
  if (options.save) out.push_back(save_output(*options.save));
  if (options.map_png) out.push_back(picture_output(Output::Kind::map_picture, *options.map_png));
  if (options.news_png) out.push_back(picture_output(Output::Kind::news_picture, options.news_png->second));
  return out;
}

// Standard output, which every line of the log and the summary goes through. A closed pipe or
// a full disk there must not cost the game: the first failed write stops the log (nothing
// more is written) and is kept, and the run goes on to write its files; the caller reports
// it at the end. Lines go out as they are printed to a terminal, and in large blocks
// elsewhere, so the failure of a buffered block is seen when finish() writes it.
class StandardOutput {
 public:
  StandardOutput() : line_by_line_(isatty(STDOUT_FILENO) == 1) {
    // With no standard output at all, the descriptor may later be handed to a file the
    // program writes: the log must never go there.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) error_ = EBADF;
  }

  void put(std::string_view text) {
    if (error_ != 0) return;
    held_ += text;
    if (held_.size() >= kBlock || (line_by_line_ && !held_.empty() && held_.back() == '\n')) write_held();
  }

  // As std::printf.
  __attribute__((format(printf, 2, 3))) void print(const char* format, ...) {
    if (error_ != 0) return;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size > 0) {
      std::string text(static_cast<std::size_t>(size), '\0');
      std::vsnprintf(text.data(), text.size() + 1, format, again);
      put(text);
    }
    va_end(again);
  }

  // Writes what is held. Nothing, or the cause of the first write that failed.
  std::optional<std::string> finish() {
    if (error_ == 0) write_held();
    if (error_ == 0) return std::nullopt;
    return std::system_category().message(error_);
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;

  void write_held() {
    std::string_view rest = held_;
    while (!rest.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    held_.clear();
  }

  std::string held_;
  int error_ = 0;
  bool line_by_line_;
};

// Every error about a save names its file first; the library's text follows as it is.
std::string save_problem(const std::string& file, const SaveError& error) { return file + ": " + error.display(); }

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
  std::string tag(CountryId id) const {
    if (!sim.world.has_country(id)) return "#" + std::to_string(id.value);
    return sim.world.country(id).tag;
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

// A count of days past the end of the game clock is refused up front rather than run until the
// clock stands still. Nothing, or the refusal.
std::optional<Failure> refuse_days(const Options& options, GameDate from) {
  const std::uint64_t days_left = from.days_left();
  if (!options.days_beyond && options.days <= days_left) return std::nullopt;
  const std::string days = options.days_beyond ? *options.days_beyond : std::to_string(options.days);
  return Failure{2, "--days " + days + " runs past the end of the game clock (at most " + std::to_string(days_left) +
                        " days from " + date_text(from) + ")"};
}

// Why a save does not load. A save refused for its content whose packs are the very ones
// loaded, by id and version, shows two equal lists: what differs is what is in the packs.
std::string load_problem(const std::string& file, const SaveError& error) {
  std::string problem = save_problem(file, error);
  const auto* mismatch = std::get_if<SaveError::ContentMismatch>(&error.kind);
  if (mismatch && mismatch->saved == mismatch->loaded) {
    problem += "; the packs have the same ids and versions, but their files have changed since the game was saved";
  }
  return problem;
}

std::optional<Failure> load_game(const Options& options, std::shared_ptr<const Content> content, Simulation& sim,
                                 StandardOutput& out) {
  auto read = SaveGame::read(*options.load);
  if (!read) return Failure{1, save_problem(*options.load, read.error())};
  auto loaded = Simulation::from_save(std::move(read).value(), std::move(content));
  if (!loaded) return Failure{1, load_problem(*options.load, loaded.error())};
  sim = std::move(loaded).value();
  if (auto refused = refuse_days(options, sim.world.date)) return refused;
  out.print("Saved game %s, seed %llu: %zu provinces, %zu states, %zu countries, on %s\n", options.load->c_str(),
            static_cast<unsigned long long>(sim.geo.params.seed), sim.geo.provinces.size(), sim.geo.states.size(),
            sim.world.countries.size(), date_text(sim.world.date).c_str());
  return std::nullopt;
}

std::optional<Failure> new_game(const Options& options, std::shared_ptr<const Content> content, Simulation& sim,
                                StandardOutput& out) {
  const Scenario& scenario = content->scenario;
  const GameDate start = GameDate::from_ymd(scenario.start_year, scenario.start_month, scenario.start_day).clamped();
  if (auto refused = refuse_days(options, start)) return refused;
  MapGenParams params = MapGenParams::defaults();
  if (options.seed) params.seed = *options.seed;
  sim = Simulation::with_content(params, std::move(content));
  out.print("New game, seed %llu: %zu provinces, %zu states, %zu countries, starting %s\n",
            static_cast<unsigned long long>(params.seed), sim.geo.provinces.size(), sim.geo.states.size(),
            sim.world.countries.size(), date_text(sim.world.date).c_str());
  return std::nullopt;
}

// Whether the pictures asked for can be made on this map, checked before the run: nothing, or
// the refusal.
std::optional<Failure> check_pictures(const Simulation& sim, const Options& options) {
  if (options.news_png && options.news_png->first >= sim.geo.provinces.size()) {
    return Failure{2, "province " + std::to_string(options.news_png->first) + " does not exist: the map has " +
                          std::to_string(sim.geo.provinces.size()) + " provinces"};
  }
  return std::nullopt;
}

// One picture, in the place its check looked at, written as saves are; nothing on success,
// otherwise the message to print.
std::optional<std::string> write_picture(const Output& output, const map_images::Pixels& pixels) {
  auto bytes = png::encode(pixels);
  if (!bytes) return "cannot write '" + output.file + "': " + bytes.error();
  if (auto failed = save::replace_file(output.target.string(), bytes.value())) {
    return "cannot write '" + output.file + "': " + *failed;
  }
  return std::nullopt;
}

// The save and the pictures asked for, at the end of the run, to the files checked before it.
std::optional<Failure> write_outputs(const Simulation& sim, const Options& options,
                                     const std::vector<Output>& outputs) {
  constexpr std::int64_t kNewsMapSize = 256;
  for (const Output& output : outputs) {
    if (output.kind == Output::Kind::save) {
      if (const auto written = sim.to_save().write(*options.save); !written) {
        return Failure{1, save_problem(*options.save, written.error())};
      }
      continue;
    }
    if (output.kind == Output::Kind::news_picture) {
      if (auto refused = check_pictures(sim, options)) return refused;
    }
    const map_images::ImageResult<map_images::Pixels> pixels =
        output.kind == Output::Kind::map_picture
            ? map_images::political_map(sim.geo, sim.world)
            : map_images::news_map(sim.geo, sim.world, ProvinceId(static_cast<std::uint32_t>(options.news_png->first)),
                                   kNewsMapSize, kNewsMapSize);
    if (!pixels) return Failure{1, pixels.error().what};
    if (auto problem = write_picture(output, pixels.value())) return Failure{1, *problem};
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

// Prints what each tick reports, under the date the tick ends on: the daily rules run in the
// tick that reaches midnight, so they stand under the new day. Two fronts can trade beaten
// defenders every hour for weeks, so unless every battle is asked for, a day's battles are
// summed up at the day's end in one line per war, in the order the wars first fought that day.
class EventLog {
 public:
  EventLog(const Simulation& sim, Progress& progress, StandardOutput& out, bool every_battle)
      : sim_(sim), names_{sim}, progress_(progress), out_(out), every_battle_(every_battle) {}

  // `wars` are those of the world before the tick: a war that ends in the tick (its loser
  // capitulating at midnight) still names the sides of its last battles.
  void record(const TickReport& report, const std::vector<War>& wars) {
    tally_.rejected += report.rejected.size();
    if (!report.events.empty() || !report.completed.empty()) {
      const std::string date = date_text(sim_.world.date);
      for (const Event& e : report.events) {
        if (std::holds_alternative<WarDeclared>(e)) ++tally_.wars;
        if (std::holds_alternative<Capitulated>(e)) ++tally_.capitulations;
        const auto* battle = std::get_if<BattleWon>(&e);
        if (battle && !every_battle_) {
          add_battle(date, *battle, wars);
        } else {
          print(date, describe(names_, e));
        }
      }
      for (const Completed& c : report.completed) {
        print(date, names_.construction(c.kind) + " completed in " + names_.state(c.state) + " by " +
                        names_.country(c.country));
      }
    }
    if (sim_.world.date.hour() == 23) end_day();
  }

  // Prints the battles summed up so far; at the end of each day and of the run.
  void end_day() {
    for (const WarDay& w : day_) {
      const std::string attacker = names_.tag(w.attacker);
      const std::string defender = names_.tag(w.defender);
      print(battle_date_, "war of " + names_.country(w.attacker) + " on " + names_.country(w.defender) + ": " +
                              std::to_string(w.battles) + (w.battles == 1 ? " battle, " : " battles, ") + attacker +
                              " won " + std::to_string(w.won[0]) + " and " + defender + " " + std::to_string(w.won[1]) +
                              ", divisions destroyed: " + attacker + " " + std::to_string(w.destroyed[0]) + ", " +
                              defender + " " + std::to_string(w.destroyed[1]));
    }
    day_.clear();
  }

  const Tally& tally() const { return tally_; }

 private:
  // One war's battles of the day; index 0 is the attacker's side, 1 the defender's.
  struct WarDay {
    CountryId attacker;
    CountryId defender;
    std::uint64_t battles = 0;
    std::uint64_t won[2] = {0, 0};
    std::uint64_t destroyed[2] = {0, 0};  // of that side's divisions
  };

  void add_battle(const std::string& date, const BattleWon& battle, const std::vector<War>& wars) {
    const auto between = [&](const War& w) {
      return (w.attacker == battle.winner && w.defender == battle.loser) ||
             (w.attacker == battle.loser && w.defender == battle.winner);
    };
    War war{battle.winner, battle.loser, GameDate{}};
    if (auto it = std::find_if(wars.begin(), wars.end(), between); it != wars.end()) {
      war = *it;
    } else if (auto now = std::find_if(sim_.world.wars.begin(), sim_.world.wars.end(), between);
               now != sim_.world.wars.end()) {
      war = *now;
    }
    if (day_.empty()) battle_date_ = date;
    auto entry = std::find_if(day_.begin(), day_.end(), [&](const WarDay& w) {
      return w.attacker == war.attacker && w.defender == war.defender;
    });
    if (entry == day_.end()) entry = day_.insert(day_.end(), WarDay{war.attacker, war.defender});
    const std::size_t winner = battle.winner == war.attacker ? 0 : 1;
    ++entry->battles;
    ++entry->won[winner];
    entry->destroyed[1 - winner] += battle.destroyed;
  }

  void print(const std::string& date, const std::string& text) {
    progress_.erase();
    out_.put(date + "  " + text + "\n");
  }

  const Simulation& sim_;
  const Names names_;
  Progress& progress_;
  StandardOutput& out_;
  bool every_battle_;
  Tally tally_;
  std::vector<WarDay> day_;
  std::string battle_date_;
};

// Plays the days asked for, printing what happens.
Tally play(Simulation& sim, const Options& options, StandardOutput& out) {
  Progress progress(options.days);
  EventLog log(sim, progress, out, options.verbose);
  std::vector<War> wars;
  for (std::uint64_t day = 0; day < options.days; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      wars = sim.world.wars;
      log.record(sim.tick(), wars);
    }
    progress.day_done(day + 1);
  }
  log.end_day();
  progress.erase();
  return log.tally();
}

// The world at the end of the run; the counts of what happened are of this run's days, which
// after --load are not the whole game's.
void print_summary(const Simulation& sim, const Tally& tally, bool loaded, StandardOutput& out) {
  const WorldState& w = sim.world;
  std::vector<std::uint32_t> provinces(w.countries.size(), 0);
  std::vector<std::uint32_t> held(w.countries.size(), 0);  // owned and controlled
  std::vector<std::uint64_t> population(w.countries.size(), 0);
  for (const ProvinceState& p : w.provinces) {
    if (!p.owner || !w.has_country(*p.owner)) continue;
    ++provinces[p.owner->index()];
    if (p.controller == p.owner) ++held[p.owner->index()];
    population[p.owner->index()] = add_sat(population[p.owner->index()], p.population);
  }
  std::vector<std::uint32_t> divisions(w.countries.size(), 0);
  for (const Division& d : w.divisions) {
    if (w.has_country(d.owner)) ++divisions[d.owner.index()];
  }

  const char* in_run = loaded ? " in this run" : "";
  out.print("\nWorld on %s: %zu countries, %zu divisions, %zu wars, %zu armies, %zu commanders",
            date_text(w.date).c_str(), w.countries.size(), w.divisions.size(), w.wars.size(), w.armies.size(),
            w.commanders.size());
  out.print(", %llu refused orders%s\n", static_cast<unsigned long long>(tally.rejected), in_run);
  out.print("Wars declared%s: %llu, capitulations: %llu\n\n", in_run, static_cast<unsigned long long>(tally.wars),
            static_cast<unsigned long long>(tally.capitulations));
  out.print("%-4s %-20s %-6s %9s %6s %13s %9s %10s %10s\n", "tag", "name", "alive", "provinces", "held", "population",
            "divisions", "civilian", "military");
  for (const Country& c : w.countries) {
    const economy::Industry ind = economy::industry(*sim.content, w, economy::owned_states(sim.geo, w, c.id));
    out.print("%-4s %-20s %-6s %9u %6u %13llu %9u %10u %10u\n", c.tag.c_str(), c.name.c_str(), c.alive ? "yes" : "no",
              provinces[c.id.index()], held[c.id.index()], static_cast<unsigned long long>(population[c.id.index()]),
              divisions[c.id.index()], ind.civilian, ind.military);
  }
}

// The run from the checks of its files to their writing; the exit status.
int run_game(const Options& options, StandardOutput& out) {
  const std::vector<Output> outputs = outputs_of(options);
  if (const auto refused = check_outputs(outputs, options.load)) return stop(*refused);
  std::shared_ptr<const Content> content;
  if (const auto failed = load_content(options.packs, content)) return stop(*failed);
  Simulation sim;
  if (const auto failed = options.load ? load_game(options, content, sim, out) : new_game(options, content, sim, out)) {
    return stop(*failed);
  }
  if (const auto refused = check_pictures(sim, options)) return stop(*refused);
  const Tally tally = play(sim, options, out);
  print_summary(sim, tally, options.load.has_value(), out);
  if (const auto failed = write_outputs(sim, options, outputs)) return stop(*failed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own choices, never the library's (the engine owns the signals of a game that
  // uses it). A reader that goes away early (head, a pager quit) fails a write to standard
  // output instead of killing the run before its files are written; a file size limit fails
  // a write with EFBIG, which the writer reports and cleans up after as it does a full disk.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Options options;
  bool help = false;
  if (const std::optional<std::string> problem = parse_options(argc, argv, options, help)) {
    std::cerr << "vardeck_run: " << *problem << "\n" << kUsage;
    return 2;
  }
  StandardOutput out;
  int status = 0;
  if (help) {
    out.put(kUsage);
  } else {
    status = run_game(options, out);
  }
  if (const std::optional<std::string> failed = out.finish()) {
    std::cerr << "vardeck_run: standard output: " << *failed << "\n";
    if (status == 0) status = 1;
  }
  return status;
}
