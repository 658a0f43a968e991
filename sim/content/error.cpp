// Display and debug texts of ContentError.
#include <string>

#include "sim/content.hpp"
#include "sim/content/value.hpp"
#include "sim/overload.hpp"

namespace vardeck {

namespace {

// Writes sep only between items, so an empty list gives an empty string and a single item comes
// back unchanged.
std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += sep;
    out += items[i];
  }
  return out;
}

}  // namespace

// std::visit picks the lambda for the alternative held in kind, so a new alternative needs its own
// lambda here and in debug() before this compiles. A cycle of packs a and b reads "content packs
// depend on each other: a, b".
std::string ContentError::display() const {
  return std::visit(
      Overload{
          [](const Parse& e) { return e.file + ": " + e.message; },
          [](const MissingManifest&) { return std::string("a content pack has no pack.toml"); },
          [](const MissingDependency& e) {
            return "pack '" + e.pack + "' requires '" + e.requires_ + "', which is not installed";
          },
          [](const DependencyCycle& e) { return "content packs depend on each other: " + join(e.packs, ", "); },
          [](const DuplicatePack& e) { return "content pack '" + e.pack + "' is installed twice"; },
          [](const Invalid& e) { return "invalid content: " + e.message; },
      },
      kind);
}

// Names the alternative and passes its strings through quoted, which sets them apart from the
// field labels. load_base prints this form to stderr before it aborts.
std::string ContentError::debug() const {
  using content::quoted;
  return std::visit(
      Overload{
          [](const Parse& e) { return "Parse { file: " + quoted(e.file) + ", message: " + quoted(e.message) + " }"; },
          [](const MissingManifest&) { return std::string("MissingManifest"); },
          [](const MissingDependency& e) {
            return "MissingDependency { pack: " + quoted(e.pack) + ", requires: " + quoted(e.requires_) + " }";
          },
          [](const DependencyCycle& e) {
            // Each id is quoted before joining, so the separators fall between the quoted ids.
            std::vector<std::string> ids;
            for (const std::string& id : e.packs) ids.push_back(quoted(id));
            return "DependencyCycle([" + join(ids, ", ") + "])";
          },
          [](const DuplicatePack& e) { return "DuplicatePack(" + quoted(e.pack) + ")"; },
          [](const Invalid& e) { return "Invalid(" + quoted(e.message) + ")"; },
      },
      kind);
}

}  // namespace vardeck
