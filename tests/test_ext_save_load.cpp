// VardeckGame's save_game and load_game: a saved game comes back as it was, pending commands
// included, with the clock reset; a load that fails leaves the game, its queue and its clock
// as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <godot_cpp/variant/variant.hpp>
#include <vardeck_host/host.hpp>

#include "ext/convert.hpp"
#include "sim/base_pack.hpp"
#include "sim/commands.hpp"
#include "support/ext_host.hpp"

namespace vardeck {
namespace {

using godot::Variant;

// Returns the typed text, so two answers are equal only if their kinds match as well.
std::string text_of(const test::Node& node, const std::string& method, const std::vector<Variant>& args = {}) {
  const host::CallResult r = node.call(method, args);
  EXPECT_TRUE(r.ok()) << method << ": " << (r.errors.empty() ? "" : r.errors[0]);
  return host::typed_text(r.value);
}

// The last two arguments are the same in every call, so the tests vary only the time and the
// pause. At this speed one second is 24 game hours, and 0.01 seconds is 0.24 of an hour.
godot::Dictionary advance(const test::Node& node, double delta, bool paused) {
  const host::CallResult r = node.call("advance", {Variant(delta), Variant(paused), Variant(2), Variant(0)});
  EXPECT_TRUE(r.ok());
  return r.value;
}

// What the scripts see of a game, through the node's read-only methods.
std::string answers(const test::Node& node) {
  // All answers are joined into one string, so a single comparison covers every query listed here.
  // A new read-only query has to be added by hand to be covered.
  std::string out = text_of(node, "date") + "\n" + text_of(node, "capitals") + "\n" +
                    text_of(node, "unit_stacks", {Variant(false)}) + "\n" +
                    text_of(node, "unit_stacks", {Variant(true)}) + "\n" + text_of(node, "battle_markers") + "\n" +
                    text_of(node, "country_labels") + "\n" + text_of(node, "content_info") + "\n";
  for (std::int64_t country : {0, 1, 5}) {
    for (const char* method :
         {"country_info", "economy_info", "army_info", "armies_info", "commanders_info", "unassigned_divisions"}) {
      out += text_of(node, method, {Variant(country)}) + "\n";
    }
  }
  for (std::int64_t id : {0, 7, 300}) {
    // The remainder gives smaller ids for the states: 300 becomes 0, while 0 and 7 stay as they
    // are.
    out += text_of(node, "province_info", {Variant(id)}) + "\n" + text_of(node, "state_info", {Variant(id % 100)}) +
           "\n" + text_of(node, "division_info", {Variant(id)}) + "\n";
  }
  return out;
}

// Joins the pixel bytes of all images in the answer, in order, so one comparison covers the whole
// set.
std::vector<std::uint8_t> info_bytes(const test::Node& node, std::int64_t mode) {
  const host::CallResult r = node.call("info_images", {Variant(mode), Variant(-1), Variant(-1)});
  EXPECT_TRUE(r.ok());
  std::vector<std::uint8_t> bytes;
  const godot::Array pair = r.value;
  for (std::int64_t i = 0; i < pair.size(); ++i) {
    const godot::PackedByteArray data = godot::Ref<godot::Image>(pair[i])->get_data();
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  return bytes;
}

// A fresh folder of this test's own, removed afterwards.
class Folder {
 public:
  // Removes what an earlier run may have left, but doesn't create the folder. The first save has
  // to do that.
  explicit Folder(const std::string& name)
      : path_(std::filesystem::path(testing::TempDir()) / ("vardeck_ext_save_" + name)) {
    std::filesystem::remove_all(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  // An empty name gives the path of the folder itself, which the failure test uses as a path that
  // can't be a file.
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
};

// Failure has two forms: an error of the call itself, which is checked here, and a returned text
// such as "I/O error: ...", which is left to the caller. An empty text means success.
godot::String save_game(const test::Node& node, const std::string& path) {
  const host::CallResult r = node.call("save_game", {Variant(ext::to_godot(path))});
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

godot::String load_game(const test::Node& node, const std::string& path) {
  const host::CallResult r = node.call("load_game", {Variant(ext::to_godot(path))});
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  return r.value;
}

TEST(ExtSaveLoad, ASavedGameComesBackWithItsPendingCommands) {
  Folder folder("round_trip");
  test::Node node;
  advance(node, 3.0, false);  // three game days at 24 hours a second
  // Submitted after the advance, so the command is still waiting when the game is saved.
  node->simulation().submit(DeclareWar{CountryId(0), CountryId(1)});
  const std::string before = answers(node);
  const std::vector<std::uint8_t> political = info_bytes(node, 0);
  const std::vector<std::uint8_t> supply = info_bytes(node, 5);
  // A copy, as is the queue below, so playing on can't change what the loaded game is compared
  // with.
  const WorldState world = node->simulation().world;
  const std::vector<Command> pending = node->simulation().pending;

  // Into a folder that does not exist yet; the game is not changed by saving.
  const std::string path = folder.file("nested/saves/game.json");
  EXPECT_EQ(host::typed_text(Variant(save_game(node, path))), "\"\"");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(node->simulation().world, world);
  EXPECT_EQ(node->simulation().pending, pending);

  // Play on, leave a fraction of an hour on the clock, then load.
  advance(node, 1.0, false);
  advance(node, 0.01, false);
  // Without a remainder on the clock, the check for 0.0 after loading would pass even if load_game
  // never reset it. The first advance is 24 whole hours; the second leaves the fraction.
  ASSERT_GT(node->hour_accumulator(), 0.0);
  EXPECT_EQ(host::typed_text(Variant(load_game(node, path))), "\"\"");
  EXPECT_EQ(node->hour_accumulator(), 0.0);
  EXPECT_EQ(answers(node), before);
  EXPECT_EQ(info_bytes(node, 0), political);
  EXPECT_EQ(info_bytes(node, 5), supply);
  EXPECT_EQ(node->simulation().world, world);
  EXPECT_EQ(node->simulation().pending, pending);

  // The saved command is applied by the next advance, paused or not.
  const godot::Dictionary result = advance(node, 0.0, true);
  // Exactly one event is expected, so the command must be applied once, with no time passing.
  EXPECT_EQ(host::typed_text(result["events"]), "[{\"kind\": \"war_declared\", \"attacker\": 0, \"defender\": 1}]");
}

TEST(ExtSaveLoad, AFailedLoadChangesNothing) {
  Folder folder("failures");
  test::Node node;
  const std::string base_save = folder.file("base.json");
  // Saved before the add-on is loaded, so this file names the base pack alone. It also creates the
  // folder that the next file is written into.
  ASSERT_EQ(host::typed_text(Variant(save_game(node, base_save))), "\"\"");
  const std::string corrupt = folder.file("corrupt.json");
  // The temporary stream is closed at the end of the statement, so the cut-off JSON is on disk
  // before it is loaded.
  std::ofstream(corrupt) << "{\"version\": 11,";

  // Other content: the base pack and an add-on.
  godot::Dictionary base;
  for (const auto& [name, text] : base_pack_files()) base[ext::to_godot(name)] = ext::to_godot(text);
  godot::Dictionary addon;
  addon["pack.toml"] = "id = 'addon'\nname = 'Add-on'\nversion = '1'\nrequires = ['base']\n";
  godot::Array packs;
  packs.push_back(base);
  // The base pack comes first, and the refusal text below lists the loaded packs in the same
  // order.
  packs.push_back(addon);
  ASSERT_EQ(text_of(node, "load_content", {Variant(packs), Variant(7)}), "\"\"");

  advance(node, 1.0, false);
  advance(node, 0.01, false);
  // Comes after both advances, because an advance would apply the command and leave the queue
  // empty.
  node->simulation().submit(DeclareWar{CountryId(2), CountryId(3)});
  const WorldState world = node->simulation().world;
  const std::vector<Command> pending = node->simulation().pending;
  const double clock = node->hour_accumulator();
  const std::string before = answers(node);
  // A clock at zero couldn't show whether a failed load had reset it.
  ASSERT_GT(clock, 0.0);

  struct Case {
    std::string path;
    std::string starts_with;
  };
  // Only the start of each text is compared; the rest of an I/O error may differ between systems.
  // The last file is a valid save and is refused only for its content.
  const std::vector<Case> cases = {
      {folder.file("missing.json"), "I/O error: "},
      {folder.file(""), "I/O error: "},  // a folder
      {corrupt, "corrupt save: "},
      {base_save, "save was made with content [base 0.1.0] but [base 0.1.0, addon 1] is loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string text = ext::to_std(load_game(node, c.path));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind(c.starts_with, 0), 0u) << text;
    // Checked after each case, so a load that changes part of the game before failing is caught at
    // the path that caused it.
    EXPECT_EQ(node->simulation().world, world);
    EXPECT_EQ(node->simulation().pending, pending);
    EXPECT_EQ(node->hour_accumulator(), clock);
    EXPECT_EQ(answers(node), before);
  }

  // Saving where no file can be made is an error text too, and changes nothing.
  const std::string text = ext::to_std(save_game(node, folder.file("")));
  EXPECT_EQ(text.rfind("I/O error: ", 0), 0u) << text;
  EXPECT_EQ(node->simulation().pending, pending);
  EXPECT_EQ(node->hour_accumulator(), clock);
}

}  // namespace
}  // namespace vardeck
