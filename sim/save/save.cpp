// The save file: its texts, its encoding and decoding, and writing and reading it whole.
#include "sim/save.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "sim/overload.hpp"
#include "sim/save/codec.hpp"
#include "sim/save/file.hpp"
#include "sim/save/records.hpp"
#include "sim/utf8.hpp"

namespace vardeck {
namespace {

std::string pack_list(const std::vector<std::pair<std::string, std::string>>& packs) {
  std::string out;
  for (std::size_t i = 0; i < packs.size(); ++i) {
    if (i > 0) out += ", ";
    out += packs[i].first;
    out += ' ';
    out += packs[i].second;
  }
  return out;
}

// The system takes paths as C strings: one with a NUL in it would name another file.
std::optional<SaveError> refuse_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return SaveError::Io{"path contains a NUL character"};
  return std::nullopt;
}

Result<std::string, SaveError> read_file(const std::string& path) {
  auto read = save::read_regular_file(path);
  if (!read) return err(SaveError(SaveError::Io{std::move(read.error().why)}));
  return std::move(read).value();
}

}  // namespace

std::string SaveError::display() const {
  return std::visit(Overload{
                        [](const Io& e) { return "I/O error: " + e.message; },
                        [](const Corrupt& e) { return "corrupt save: " + e.error.text(); },
                        [](const UnsupportedVersion& e) {
                          return "unsupported save version " + std::to_string(e.found) + " (expected " +
                                 std::to_string(SAVE_VERSION) + ")";
                        },
                        [](const MapMismatch&) { return std::string("save does not match the current map generator"); },
                        [](const ContentMismatch& e) {
                          return "save was made with content [" + pack_list(e.saved) + "] but [" + pack_list(e.loaded) +
                                 "] is loaded";
                        },
                        [](const Invalid& e) { return "invalid save: " + e.what; },
                    },
                    kind);
}

Result<Unit, SaveError> SaveGame::write(std::string_view path) const {
  if (auto refused = refuse_path(path)) return err(std::move(*refused));
  // A file no load accepts would be reported saved and then never open, in place of the
  // save it replaced, so what would make one is refused before anything on disk is touched:
  // a land ratio that is not a number, which the encoding writes as null, and a text that is
  // not UTF-8, which the encoding copies as it is. Outside its texts the encoding is ASCII.
  if (!std::isfinite(params.land_ratio)) {
    return err(SaveError(SaveError::Invalid{"the land ratio is not a finite number"}));
  }
  std::string text = save::encode(*this);
  if (!utf8::valid(text)) return err(SaveError(SaveError::Invalid{"a text is not valid UTF-8"}));
  if (auto failed = save::replace_file(save::write_target(path), text)) return err(SaveError(SaveError::Io{*failed}));
  return Unit{};
}

Result<SaveGame, SaveError> SaveGame::read(std::string_view path) {
  if (auto refused = refuse_path(path)) return err(std::move(*refused));
  auto bytes = read_file(std::string(path));
  if (!bytes) return err(bytes.error());
  auto parsed = save::parse_save(bytes.value());
  if (!parsed) return err(SaveError(SaveError::Corrupt{parsed.error()}));
  return std::move(parsed).value();
}

namespace save {

std::string encode(const SaveGame& save) { return to_json(save); }

std::string write_target(std::string_view path) {
  namespace fs = std::filesystem;
  const fs::path link(path);
  std::error_code ec;
  if (fs::is_symlink(link, ec)) {
    fs::path resolved = fs::canonical(link, ec);
    if (!ec) return resolved.string();
  }
  return std::string(path);
}

Result<SaveGame, ReadError> parse_save(std::string_view bytes) { return from_json<SaveGame>(bytes); }

}  // namespace save

}  // namespace vardeck
