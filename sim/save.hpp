#pragma once
// Save games: a running game's map parameters, content identity, world and pending commands in
// one compact JSON file, written and read whole. The map itself is never saved: a load
// generates it again from the parameters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sim/commands.hpp"
#include "sim/geo.hpp"
#include "sim/result.hpp"
#include "sim/save/content.hpp"
#include "sim/save/reader.hpp"
#include "sim/world.hpp"

namespace vardeck {

// The format version written into every save and the only one a load accepts.
inline constexpr std::uint32_t SAVE_VERSION = 11;

// Why writing or reading a save failed.
struct SaveError {
  // Reading or writing a file failed; the system's description of why.
  struct Io {
    std::string message;
    friend bool operator==(const Io&, const Io&) = default;
  };
  // The file's text is not a save: the reader's message and position.
  struct Corrupt {
    save::ReadError error;
    friend bool operator==(const Corrupt&, const Corrupt&) = default;
  };
  struct UnsupportedVersion {
    std::uint32_t found = 0;
    friend bool operator==(const UnsupportedVersion&, const UnsupportedVersion&) = default;
  };
  // The map generated from the saved parameters does not fit the saved world, or the
  // parameters are beyond what the generator is asked to make.
  struct MapMismatch {
    friend bool operator==(const MapMismatch&, const MapMismatch&) = default;
  };
  // Only the fingerprints are compared; the pack lists are shown.
  struct ContentMismatch {
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::pair<std::string, std::string>> loaded;
    friend bool operator==(const ContentMismatch&, const ContentMismatch&) = default;
  };
  // The saved world names things the map or the content do not have, or holds a state the
  // rules never make (an edited save); or a save to be written has a land ratio that is not a
  // finite number. What is wrong, as a fixed text.
  struct Invalid {
    std::string what;
    friend bool operator==(const Invalid&, const Invalid&) = default;
  };

  using Kind = std::variant<Io, Corrupt, UnsupportedVersion, MapMismatch, ContentMismatch, Invalid>;
  Kind kind;

  // The formatter of clang 14 would join the requires-clause onto the declaration.
  // clang-format off
  template <class V>
    requires std::is_constructible_v<Kind, V&&>
  SaveError(V&& v) : kind(std::forward<V>(v)) {}
  // clang-format on

  // The text the scripts are shown.
  std::string display() const;

  friend bool operator==(const SaveError&, const SaveError&) = default;
};

// The contents of one save file. Field order is the file's key order.
struct SaveGame {
  std::uint32_t version = SAVE_VERSION;
  MapGenParams params;
  SavedContent content;
  WorldState state;
  std::vector<Command> pending;  // submitted and not yet applied, in submission order

  // Writes the save to the path (an operating-system path, used as given), creating missing
  // parent directories. The text goes to a temporary file in the same directory, which is
  // flushed to disk and then renamed over the path, so a failed write never damages an older
  // save; the temporary file is removed on failure. Fails with Invalid, before the disk is
  // touched, for a save no load could read back (a land ratio that is not finite, a text that
  // is not valid UTF-8), else only with Io.
  Result<Unit, SaveError> write(std::string_view path) const;
  // Reads and parses the whole file. Fails with Io or Corrupt; checks nothing the reading
  // does not (version, content and map are checked by Simulation::from_save).
  static Result<SaveGame, SaveError> read(std::string_view path);

  friend bool operator==(const SaveGame&, const SaveGame&) = default;
};

namespace save {

// The save as one compact JSON object, no whitespace and no final newline.
std::string encode(const SaveGame& save);
// One SaveGame from the whole text of a file, with only whitespace after it.
Result<SaveGame, ReadError> parse_save(std::string_view bytes);

// The file SaveGame::write replaces for the path: a symbolic link stays a link, so the file it
// names is the one replaced; any other path is replaced itself.
std::string write_target(std::string_view path);

// Whether map parameters are within what a load regenerates: a finite land ratio, at most
// kMaxMapPixels pixels and at most kMaxProvinces land and sea provinces asked for. A save can
// be edited; its parameters must never make the generator allocate without bound.
inline constexpr std::uint64_t kMaxMapPixels = std::uint64_t{1} << 24;
inline constexpr std::uint32_t kMaxProvinces = 65536;
bool regenerable(const MapGenParams& params);

// Checks every list length and every id of a loaded world against the map and the content, so
// that no rule can later read out of bounds, and every bounded value and link against what the
// rules keep, so that the game played on from an accepted world only ever writes saves that
// load again: none, or a fixed text naming the first fault.
std::optional<std::string> check_world(const Geography& geo, const Content& content, const WorldState& world);

}  // namespace save

}  // namespace vardeck
