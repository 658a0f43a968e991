// Save games: every record both ways, the save document, writing and reading files, the load
// checks in their order, and a saved war that continues exactly as the game it was saved from.
#include "sim/save.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/content.hpp"
#include "sim/save/codec.hpp"
#include "sim/save/file.hpp"
#include "sim/save/records.hpp"
#include "sim/sim.hpp"
#include "support/fixture.hpp"
#include "support/hostile.hpp"

namespace vardeck {
namespace {

namespace fs = std::filesystem;

// Gives the error text of a failed read, or the word "read" when the text was accepted. The tables
// below can then compare one string per case, and an input that is wrongly accepted fails with
// "read" in the output instead of reaching for an error that does not exist.
template <class T>
std::string fault(std::string_view text) {
  const auto result = save::from_json<T>(text);
  return result ? std::string("read") : result.error().text();
}

// The ending of an error text for input that stands on a single line. Columns count characters
// from 1, and most faults are reported at the last character read, so "[100]" with too few
// elements is reported at its closing bracket, column 5. Cases with a line break, and empty input
// with its column 0, spell the ending out instead.
std::string column(std::size_t c) { return " at line 1 column " + std::to_string(c); }

// A directory of its own for each test process, removed at the end.
class TempDir {
 public:
  // The process id keeps test processes that run side by side apart. Removing the directory first
  // clears what an earlier process with the same id may have left. Within one process the path is
  // the same each time, so two of these objects must not be alive together: the second would empty
  // the directory of the first.
  TempDir() : path_(fs::temp_directory_path() / ("vardeck_save_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The overload with an error code is used because a destructor must not throw. A directory
    // that cannot be removed is left where it is.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode keeps every byte as it is in the file, so results can be compared with an encoding
// exactly. A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream closes when the function returns, so the text is in the file
// before the caller goes on to read it. Errors are not reported here.
void spit(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// What the engine's load does: replace the game only when reading and every check pass.
std::string load_into(Simulation& game, const std::string& path) {
  // Returns an empty string when the game was replaced and the displayed error otherwise. Reading
  // reports file and format faults, from_save reports the version, content, map and world faults.
  auto read = SaveGame::read(path);
  if (!read) return read.error().display();
  auto loaded = Simulation::from_save(std::move(read).value(), game.content);
  if (!loaded) return loaded.error().display();
  // The assignment comes last, after both early returns, so a refused file leaves the caller's
  // game as it was, pending commands included. HostileFilesLeaveTheGameInHand depends on this.
  game = std::move(loaded).value();
  return "";
}

// ---- records

TEST(SaveRecords, WorldRecordsReadWithTheirDefaultsAndForms) {
  // In the object form the two optional countries may be left out and read as none. In the array
  // form a value is known by its place alone, so both nulls have to be written: "[100]" is refused
  // further down.
  EXPECT_EQ(save::from_json<ProvinceState>(R"({"population":100})").value(), (ProvinceState{{}, {}, 100}));
  EXPECT_EQ(save::from_json<ProvinceState>("[null,null,100]").value(), (ProvinceState{{}, {}, 100}));
  EXPECT_EQ(save::from_json<ProvinceState>("[3,4,100]").value(), (ProvinceState{CountryId(3), CountryId(4), 100}));
  // Writing does not leave an empty optional out: it is written as null, so the written record has
  // the same keys whatever its values.
  EXPECT_EQ(save::to_json(ProvinceState{{}, CountryId(2), 5}), R"({"owner":null,"controller":2,"population":5})");

  const std::string economy =
      R"({"stockpile":[1],"income":[2],"demand":[3],"equipment":[4],)"
      R"("lines":[{"factories":1,"efficiency":300,"progress":5,"supply":1000,"last_output":0}],)"
      R"("construction":[{"kind":1,"state":2,"progress":3}]})";
  // The text has no "short" key, which is the one list of an economy that may be missing. The
  // array form allows the same by ending after six elements, while five are refused in the table
  // below with a text that still speaks of seven.
  const Economy read = save::from_json<Economy>(economy).value();
  EXPECT_TRUE(read.short_.empty());
  EXPECT_EQ(read.lines, (std::vector<ProductionLine>{{1, 300, 5, 1000, 0}}));
  EXPECT_EQ(read.construction, (std::vector<ConstructionProject>{{ConstructionId(1), StateId(2), 3}}));
  EXPECT_EQ(save::from_json<Economy>("[[1],[2],[3],[4],[],[]]").value().short_, std::vector<bool>{});
  EXPECT_EQ(save::from_json<Economy>("[[1],[2],[3],[4],[],[],[true,false]]").value().short_,
            (std::vector<bool>{true, false}));

  const std::string colour = R"({"id":0,"tag":"ALD","name":"Aldoria","color":)";
  // Drops the closing brace so that cases can add one more key. The added ,"short":null is 13
  // characters long, which puts the fault at this size plus 13, the last letter of null: the list
  // may be absent, but it may not be null.
  const std::string no_short = economy.substr(0, economy.size() - 1);
  struct Case {
    std::function<std::string(const std::string&)> read;
    std::string input;
    std::string error;
  };
  const auto province = fault<ProvinceState>;
  const auto economies = fault<Economy>;
  const auto country = fault<Country>;
  // The column shows when a fault is noticed. A repeated key is refused at the end of the key,
  // before its value: {"population":1 takes 15 characters, the first owner 10 more and the second
  // key 8, which gives 33. A number out of range is reported at its last digit, a missing field at
  // the closing brace. Of several missing fields the first in the record's order is named.
  const std::vector<Case> faults = {
      {province, "[100]", "invalid length 1, expected struct ProvinceState with 3 elements" + column(5)},
      {province, R"({"population":1,"owner":1,"owner":1})", "duplicate field `owner`" + column(33)},
      {province, R"({"owner":70000,"population":1})", "invalid value: integer `70000`, expected u16" + column(14)},
      {economies, no_short + R"(,"short":null})",
       "invalid type: null, expected a sequence" + column(no_short.size() + 13)},
      {economies, "[[1],[2],[3],[4],[]]", "invalid length 5, expected struct Economy with 7 elements" + column(20)},
      {country, colour + "[1,2,3,4]}", "trailing characters" + column(colour.size() + 8)},
      {country, colour + "[1,2]}", "invalid length 2, expected an array of length 3" + column(colour.size() + 5)},
      {country, colour + "[1,256,3]}", "invalid value: integer `256`, expected u8" + column(colour.size() + 6)},
      {fault<StateData>, R"({"infrastructure":300})", "invalid value: integer `300`, expected u8" + column(21)},
      {fault<ConstructionProject>, R"({"kind":70000})", "invalid value: integer `70000`, expected u16" + column(13)},
      {fault<WorldState>, "{}", "missing field `date`" + column(2)},
      {fault<WorldState>, R"({"date":{"hours":0}})", "missing field `provinces`" + column(20)},
  };
  for (const Case& c : faults) EXPECT_EQ(c.read(c.input), c.error) << c.input;
}

// A division in the array form: the template in its own array form, then location to cut_off.
const std::string kDivision13 =
    R"([1,2,3,["Inf","line",[9,0],[100,[1,2],1000,1,2,3,4,5,6]],5,0,null,1000,900,800,null,[1,2,3,4],true])";

TEST(SaveRecords, MilitaryRecordsWithTheirDefaultsAndForms) {
  // The thirteen elements are id, owner, number, template, location, training, movement, strength,
  // organization, supply, army, bonus and cut_off. The nested template ends in its statistics,
  // whose second element is the equipment list checked next.
  const Division d13 = save::from_json<Division>(kDivision13).value();
  EXPECT_EQ(d13.template_.stats.equipment, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(d13.supply, 800u);
  EXPECT_EQ(d13.bonus, (CommandBonus{1, 2, 3, 4}));
  EXPECT_TRUE(d13.cut_off);

  // The number in each name is the count of elements left. Each text is cut from the full form at
  // a point found by its content, then closed again. Bonus and cut_off are the last two elements
  // and may be missing from the end, so eleven and twelve elements read with defaults for the
  // rest.
  const std::size_t bonus_at = kDivision13.find(",[1,2,3,4]");
  const std::string d11 = kDivision13.substr(0, bonus_at) + "]";
  const std::string d12 = kDivision13.substr(0, bonus_at) + ",[1,2,3,4]]";
  const std::string d10 = kDivision13.substr(0, kDivision13.find(",null,[1,2,3,4]")) + "]";
  const std::string d9 = kDivision13.substr(0, kDivision13.find(",800,null")) + "]";
  const std::string d14 = kDivision13.substr(0, kDivision13.size() - 1) + ",false]";
  EXPECT_EQ(save::from_json<Division>(d11).value().bonus, CommandBonus{});
  EXPECT_FALSE(save::from_json<Division>(d11).value().cut_off);
  EXPECT_EQ(save::from_json<Division>(d12).value().bonus, (CommandBonus{1, 2, 3, 4}));
  EXPECT_FALSE(save::from_json<Division>(d12).value().cut_off);
  EXPECT_EQ(fault<Division>(d10), "invalid length 10, expected struct Division with 13 elements" + column(d10.size()));
  // Nine elements are also reported as length 10. The tenth, supply, has a default and is passed
  // over; the eleventh, army, has none in the array form, so the count stops there. The number
  // names the place where reading failed, not the length of the input.
  EXPECT_EQ(fault<Division>(d9), "invalid length 10, expected struct Division with 13 elements" + column(d9.size()));
  // The extra element is refused at its first letter. The text ends in "false]", six characters,
  // so the f stands five before the last one.
  EXPECT_EQ(fault<Division>(d14), "trailing characters" + column(d14.size() - 5));

  // The object form: movement and army may be null or left out; supply, bonus and cut_off
  // take their defaults; a misspelt key is one the record does not have.
  const std::string head =
      R"({"id":1,"owner":2,"number":3,"template":{"name":"Inf","role":"line","battalions":[9],"stats":)"
      R"({"manpower":1,"equipment":[],"speed":1,"attack":1,"defense":1,"width":1,"armor_permille":0,"supply":1,"fuel":0}},)"
      R"("location":5,"training":0,"strength":1000,"organization":900)";
  // The head has no closing brace, so each case below can add keys to it. With nothing added, all
  // five fields that may be absent are absent.
  const Division plain = save::from_json<Division>(head + "}").value();
  // A missing supply means full supply, 1000, not zero, so a division saved without the field is
  // not read as one that is starving.
  EXPECT_EQ(plain.supply, 1000u);
  EXPECT_EQ(plain.bonus, CommandBonus{});
  EXPECT_FALSE(plain.cut_off);
  EXPECT_FALSE(plain.movement);
  EXPECT_FALSE(plain.army);
  EXPECT_EQ(save::from_json<Division>(head + R"(,"movement":null,"army":null})").value(), plain);
  EXPECT_EQ(save::from_json<Division>(head + R"(,"Supply":5})").value().supply, 1000u);
  // The bonus as a whole may be missing, but one that is present must have all four values. The
  // fault is found at the brace that closes the bonus, 47 characters after the head, and not at
  // the end of the division.
  EXPECT_EQ(fault<Division>(head + R"(,"bonus":{"attack":1,"defense":1,"logistics":1}})"),
            "missing field `planning`" + column(head.size() + 47));
  EXPECT_EQ(fault<Division>(head + R"(,"cut_off":true,"cut_off":true})"),
            "duplicate field `cut_off`" + column(head.size() + 25));
  // Cutting here removes strength and the organization behind it. The error names strength, the
  // earlier of the two in the record's order.
  const std::size_t strength = head.find(",\"strength\":1000");
  EXPECT_EQ(fault<Division>(head.substr(0, strength) + "}"), "missing field `strength`" + column(strength + 1));
  EXPECT_EQ(fault<Division>(R"("Inf")"), "invalid type: string \"Inf\", expected struct Division" + column(5));

  const std::string stats_at = R"({"name":"Inf","role":"line","battalions":[9]})";
  EXPECT_EQ(fault<Template>(stats_at), "missing field `stats`" + column(stats_at.size()));
  // The input stops right after the wrong role, with no closing brace. The error is still about
  // the role, because a value is judged as soon as it is read and before the reader looks for the
  // rest.
  EXPECT_EQ(fault<Template>(R"({"name":"Inf","role":"Line")"),
            "unknown variant `Line`, expected one of `line`, `mobile`, `armored`, `custom`" + column(27));
  // A role in its tagged form, {"line":null}, is accepted inside a record as well as on its own.
  EXPECT_EQ(save::from_json<Template>(R"(["Inf",{"line":null},[],[0,[],0,0,0,0,0,0,0]])").value().role,
            TemplateRole::line);

  // In the array form the commander has to be written, even as null, while the order behind it may
  // be left off. With three elements the fault is therefore a missing commander. In the object
  // form both may be absent.
  EXPECT_EQ(save::from_json<Army>("[1,2,3,null]").value(), (Army{ArmyId(1), CountryId(2), 3, {}, {}}));
  EXPECT_EQ(save::from_json<Army>(R"({"id":1,"owner":2,"number":3})").value(),
            (Army{ArmyId(1), CountryId(2), 3, {}, {}}));
  EXPECT_EQ(fault<Army>("[1,2,3]"), "invalid length 3, expected struct Army with 5 elements" + column(7));
  // An order is written as an object with one key, the name of its kind, and the fields of that
  // kind inside it.
  EXPECT_EQ(save::to_json(Army{ArmyId(1), CountryId(2), 3, {}, Hold{{ProvinceId(17), ProvinceId(18), ProvinceId(25)}}}),
            R"({"id":1,"owner":2,"number":3,"commander":null,"order":{"Hold":{"provinces":[17,18,25]}}})");

  // The last element, the army, may be null but not missing in the array form. Skills are a fixed
  // array of exactly four, so three are refused at the inner bracket, before the rest of the
  // commander is read.
  EXPECT_EQ(fault<Commander>(R"([1,2,"Gen",50,[1,2,3,4],0])"),
            "invalid length 6, expected struct Commander with 7 elements" + column(26));
  EXPECT_EQ(fault<Commander>(R"([1,2,"Gen",50,[1,2,3],0,null])"),
            "invalid length 3, expected an array of length 4" + column(21));
  EXPECT_EQ(fault<Commander>(R"([1,2,"Gen",256,[1,2,3,4],0,null])"),
            "invalid value: integer `256`, expected u8" + column(14));
}

TEST(SaveRecords, RolesAreBareNamesOrTaggedUnits) {
  // Ties each place in the name table to the enumerator with the same value. If one of the two
  // were reordered alone, roles in saved files would change their meaning, and this loop would
  // fail.
  for (std::size_t i = 0; i < save::kTemplateRoleNames.size(); ++i) {
    const auto role = static_cast<TemplateRole>(i);
    const std::string name(save::kTemplateRoleNames[i]);
    EXPECT_EQ(save::to_json(role), "\"" + name + "\"");
    EXPECT_EQ(save::from_json<TemplateRole>("\"" + name + "\"").value(), role);
    EXPECT_EQ(save::from_json<TemplateRole>("{\"" + name + "\":null}").value(), role);
    EXPECT_EQ(save::from_json<TemplateRole>("{ \"" + name + "\" : null }").value(), role);
  }
  // Names are matched with their case. In {"armored":nil} the n commits the reader to null, so the
  // fault is at the i in column 13, where a u was due. A tagged value holds one key: in
  // {"line":null,"x":1} the comma in column 13 is already refused, whatever follows it.
  const std::string roles = "expected one of `line`, `mobile`, `armored`, `custom`";
  EXPECT_EQ(fault<TemplateRole>(R"("Armored")"), "unknown variant `Armored`, " + roles + column(9));
  EXPECT_EQ(fault<TemplateRole>(R"({"armored":0})"), "invalid type: integer `0`, expected unit" + column(12));
  EXPECT_EQ(fault<TemplateRole>(R"({"armored":nil})"), "expected ident" + column(13));
  EXPECT_EQ(fault<TemplateRole>(R"({"tank":null})"), "unknown variant `tank`, " + roles + column(7));
  EXPECT_EQ(fault<TemplateRole>(R"({"line":null,"x":1})"), "expected value" + column(13));
  EXPECT_EQ(fault<TemplateRole>("3"), "expected value" + column(1));
  EXPECT_EQ(fault<TemplateRole>(""), "EOF while parsing a value at line 1 column 0");
}

// Holds at least one command of each kind, optional fields both empty and filled, and each of the
// three orders. A new kind of command needs an entry here, since the test below counts the kinds
// it has seen. The ids need not exist in any game: these values are encoded and compared, not
// carried out.
std::vector<Command> every_command() {
  return {
      SetOwner{ProvinceId(7), CountryId(2)},
      SetProduction{CountryId(1), EquipmentId(3), 12},
      QueueConstruction{CountryId(1), StateId(4), ConstructionId(2)},
      CancelConstruction{CountryId(1), 0},
      SetTemplate{CountryId(0), std::nullopt, "Infantry", {9, 0, 0}},
      SetTemplate{CountryId(0), 2u, "Tank \"Mk II\"", {0, 4, 2}},
      RecruitDivision{CountryId(3), 0, ProvinceId(412)},
      MoveDivision{CountryId(3), DivisionId(17), ProvinceId(90)},
      StopDivision{CountryId(3), DivisionId(17)},
      DeclareWar{CountryId(3), CountryId(5)},
      SetAi{CountryId(0), false},
      CreateArmy{CountryId(3)},
      DisbandArmy{CountryId(3), ArmyId(8)},
      AssignToArmy{CountryId(3), std::nullopt, {DivisionId(1), DivisionId(2)}},
      AssignToArmy{CountryId(3), ArmyId(4), {}},
      AssignCommander{CountryId(3), ArmyId(4), std::nullopt},
      AssignCommander{CountryId(3), ArmyId(4), CommanderId(6)},
      SetArmyOrder{CountryId(3), ArmyId(4), std::nullopt},
      SetArmyOrder{CountryId(3), ArmyId(4), Hold{{ProvinceId(17), ProvinceId(18)}}},
      SetArmyOrder{CountryId(3), ArmyId(4), Advance{ProvinceId(9)}},
      SetArmyOrder{CountryId(3), ArmyId(4), Reserve{ProvinceId(10)}},
  };
}

TEST(SaveRecords, EveryCommandAndOrderBothWays) {
  std::set<std::size_t> kinds;
  for (const Command& c : every_command()) {
    kinds.insert(c.index());
    // The names used in saves and the names given by command_name are separate sources. Comparing
    // them by index catches one that was changed or moved without the other.
    EXPECT_EQ(save::kVariantNames<Command>[c.index()], command_name(c));
    const std::string text = save::to_json(c);
    EXPECT_EQ(save::from_json<Command>(text).value(), c) << text;
    // A second JSON parser reads the same text, so a mistake made alike in the writer and in the
    // reader does not go unnoticed. Its answer also proves that there is a single key, the name of
    // the command.
    const auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed.begin().key(), command_name(c));
  }
  // Fails when a kind is missing from every_command, so that a new command cannot be added without
  // its round trip being tested.
  EXPECT_EQ(kinds.size(), std::variant_size_v<Command>);
  EXPECT_EQ(save::to_json(Command{RecruitDivision{CountryId(3), 0, ProvinceId(412)}}),
            R"({"RecruitDivision":{"country":3,"template":0,"province":412}})");
  EXPECT_EQ(save::to_json(Command{CreateArmy{CountryId(3)}}), R"({"CreateArmy":{"country":3}})");
  EXPECT_EQ(save::to_json(Command{SetArmyOrder{CountryId(3), ArmyId(4), std::nullopt}}),
            R"({"SetArmyOrder":{"country":3,"army":4,"order":null}})");
  EXPECT_EQ(save::to_json(Command{SetTemplate{CountryId(0), std::nullopt, "Infantry", {9, 0, 0}}}),
            R"({"SetTemplate":{"country":0,"index":null,"name":"Infantry","battalions":[9,0,0]}})");
}

TEST(SaveRecords, CommandAndOrderFaults) {
  const std::string commands =
      "expected one of `SetOwner`, `SetProduction`, `QueueConstruction`, `CancelConstruction`, `SetTemplate`, "
      "`RecruitDivision`, `MoveDivision`, `StopDivision`, `DeclareWar`, `SetAi`, `CreateArmy`, `DisbandArmy`, "
      "`AssignToArmy`, `AssignCommander`, `SetArmyOrder`";
  struct Case {
    std::string input;
    std::string error;
  };
  // A command is an object with one key, so a bare name that is known fails for lack of a body,
  // and a bare name that is unknown fails as a variant. The body may be an object or an array. The
  // array must be complete: {"AssignCommander":[1,2]} is refused with 3 elements expected,
  // although the object form may leave the commander out, as the readings below show.
  const std::vector<Case> cases = {
      {R"("CreateArmy")", "invalid type: unit variant, expected struct variant" + column(12)},
      {R"("Recruit")", "unknown variant `Recruit`, " + commands + column(9)},
      {R"({"createArmy":{"country":3}})", "unknown variant `createArmy`, " + commands + column(13)},
      {R"({"DeclareWar":[3]})",
       "invalid length 1, expected struct variant Command::DeclareWar with 2 elements" + column(17)},
      {R"({"CreateArmy":{"country":3},"x":1})", "expected value" + column(28)},
      {R"({"CreateArmy":{"country":3})", "EOF while parsing an object" + column(27)},
      {R"({"CreateArmy":null})", "invalid type: null, expected struct variant Command::CreateArmy" + column(18)},
      {R"({"CreateArmy" {})", "expected `:`" + column(15)},
      {R"({"CreateArmy")", "EOF while parsing an object" + column(13)},
      {R"({"CreateArmy":{}})", "missing field `country`" + column(16)},
      {"{}", "expected value" + column(2)},
      {"{1:2}", "key must be a string" + column(2)},
      {"{", "EOF while parsing an object" + column(1)},
      {"null", "expected value" + column(1)},
      {"[1]", "expected value" + column(1)},
      {R"({"SetTemplate":[0,null,"Infantry"]})",
       "invalid length 3, expected struct variant Command::SetTemplate with 4 elements" + column(34)},
      {R"({"AssignCommander":[1,2]})",
       "invalid length 2, expected struct variant Command::AssignCommander with 3 elements" + column(24)},
      {R"({"SetArmyOrder":{"country":1,"army":2,"order":"Hold"}})",
       "invalid type: unit variant, expected struct variant" + column(52)},
      {R"({"SetArmyOrder":{"country":1,"army":2,"order":{"Attack":{}}}})",
       "unknown variant `Attack`, expected one of `Hold`, `Advance`, `Reserve`" + column(55)},
      {R"({"SetArmyOrder":{"country":1,"army":2,"order":{"Hold":[]}}})",
       "invalid length 0, expected struct variant ArmyOrder::Hold with 1 element" + column(56)},
  };
  for (const Case& c : cases) EXPECT_EQ(fault<Command>(c.input), c.error) << c.input;

  struct Read {
    std::string input;
    Command value;
  };
  // What the reader accepts beyond the writer's own form: spaces between all parts, fields in any
  // order, bodies as arrays, and optional fields that are null or absent. Each case gives the same
  // value as the plain form would.
  const std::vector<Read> reads = {
      {R"({"DeclareWar":[3,5]})", DeclareWar{CountryId(3), CountryId(5)}},
      {R"( { "DeclareWar" : { "target" : 5 , "country" : 3 } } )", DeclareWar{CountryId(3), CountryId(5)}},
      {R"({"SetTemplate":{"country":0,"name":"Infantry","battalions":[9,0,0]}})",
       SetTemplate{CountryId(0), std::nullopt, "Infantry", {9, 0, 0}}},
      {R"({"SetTemplate":[0,null,"Infantry",[9,0,0]]})",
       SetTemplate{CountryId(0), std::nullopt, "Infantry", {9, 0, 0}}},
      {R"({"AssignCommander":{"country":1,"army":2}})", AssignCommander{CountryId(1), ArmyId(2), std::nullopt}},
      {R"({"AssignToArmy":{"country":1,"divisions":[]}})", AssignToArmy{CountryId(1), std::nullopt, {}}},
      {R"({"SetArmyOrder":{"country":1,"army":2,"order":null}})", SetArmyOrder{CountryId(1), ArmyId(2), std::nullopt}},
      {R"({"SetArmyOrder":{"country":1,"army":2}})", SetArmyOrder{CountryId(1), ArmyId(2), std::nullopt}},
      {R"({"SetArmyOrder":[1,2,{"Hold":{"provinces":[]}}]})", SetArmyOrder{CountryId(1), ArmyId(2), Hold{}}},
      {R"({"SetArmyOrder":[1,2,{"Advance":[9]}]})", SetArmyOrder{CountryId(1), ArmyId(2), Advance{ProvinceId(9)}}},
  };
  for (const Read& r : reads) {
    const auto result = save::from_json<Command>(r.input);
    // An assertion, so that a failed read ends the test with its text before value() is asked for
    // a result that is not there.
    ASSERT_TRUE(result) << r.input << ": " << result.error().text();
    EXPECT_EQ(result.value(), r.value) << r.input;
  }
}

// ---- the document

TEST(SaveDocument, TopLevelFormsDefaultsAndFaults) {
  Simulation sim = Simulation::create(fixture::small_generated_params());
  // The command is submitted but no tick follows, so it is still waiting and the document has a
  // pending list with one entry.
  sim.submit(CreateArmy{CountryId(0)});
  const SaveGame save = sim.to_save();
  // Several cases below cut this text at fixed places. Its opening, {"version":11, is 13
  // characters long, so the text from offset 13 on is the rest of the document after the version
  // number.
  const std::string text = save::encode(save);
  const std::string params = save::to_json(save.params);
  const std::string content = save::to_json(save.content);
  // The world begins with its date, a signed count of hours that is negative before 1970. From the
  // start of 1936 to the start of 1970 are 34 years with 9 leap days, 12419 days in all, and 12419
  // times 24 is 298056, the number expected below with a minus sign.
  const std::string state = save::to_json(save.state);
  // The document is built here from its separately encoded parts, which fixes the names and order
  // of the top-level keys and the absence of spaces. It is an assertion because the texts below
  // are put together in the same way and would mean little if it failed.
  ASSERT_EQ(text, R"({"version":11,"params":)" + params + R"(,"content":)" + content + R"(,"state":)" + state +
                      R"(,"pending":[{"CreateArmy":{"country":0}}]})");
  EXPECT_EQ(save::parse_save(text).value(), save);
  // A new game starts at 00:00 on 1 January 1936.
  EXPECT_EQ(state.rfind(R"({"date":{"hours":-298056},"provinces":[{"owner":)", 0), 0u);

  // The pending list is the one part of a document that may be missing. Left out in the object
  // form, or off the end of the array form, it reads as an empty list. Without the state, either
  // form is refused.
  SaveGame without_pending = save;
  without_pending.pending.clear();
  const std::string no_pending =
      R"({"version":11,"params":)" + params + R"(,"content":)" + content + R"(,"state":)" + state + "}";
  EXPECT_EQ(save::parse_save(no_pending).value(), without_pending);
  EXPECT_EQ(save::parse_save("[11," + params + "," + content + "," + state + "]").value(), without_pending);
  EXPECT_EQ(save::parse_save(" \t\r\n" + text + "\n").value(), save);
  // Keys in another order, spaced out, read the same.
  const std::string reordered = "{ \"pending\" : [{\"CreateArmy\":{\"country\":0}}] ,\n\"state\":" + state +
                                ",\"content\":" + content + ",\"params\":" + params + ",\"version\":11}";
  EXPECT_EQ(save::parse_save(reordered).value(), save);
  // Any version in range reads; only loading compares it.
  EXPECT_EQ(save::parse_save(R"({"version":4294967295)" + text.substr(13)).value().version, 4294967295u);

  const std::string short_form = "[11," + params + "," + content + "]";
  const std::string no_state = R"({"version":11,"params":)" + params + R"(,"content":)" + content + "}";
  struct Case {
    std::string input;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF" + text, "expected value at line 1 column 1"},
      {text + "x", "trailing characters" + column(text.size() + 1)},
      {text + "\n}", "trailing characters at line 2 column 1"},
      {short_form, "invalid length 3, expected struct SaveGame with 5 elements" + column(short_form.size())},
      {no_state, "missing field `state`" + column(no_state.size())},
      {no_pending.substr(0, no_pending.size() - 1) + R"(,"pending":null})",
       "invalid type: null, expected a sequence" + column(no_pending.size() + 14)},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32" + column(13)},
      {R"({"version":11.0})", "invalid type: floating point `11.0`, expected u32" + column(15)},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32" + column(21)},
      {R"({"version":11,"pending":[null]})", "expected value" + column(26)},
      {text.substr(0, text.find("\"states\":")), "EOF while parsing a value" + column(text.find("\"states\":"))},
  };
  // The inputs can be whole documents, so failure messages show their first 80 characters.
  for (const Case& c : cases) {
    const auto result = save::parse_save(c.input);
    ASSERT_FALSE(result) << c.input.substr(0, 80);
    EXPECT_EQ(result.error().text(), c.error) << c.input.substr(0, 80);
  }
  // A million open brackets: refused with a text, no deep recursion.
  EXPECT_EQ(save::parse_save(std::string(1'000'000, '[')).error().text(),
            "invalid type: sequence, expected u32" + column(1));
  // Here the brackets stand under a key the document does not have. Its value is skipped, but it
  // must still be well formed, so the fault is the end of the text: five characters of opening
  // plus a million brackets give column 1000005. Skipping must not recurse once per bracket, or
  // the stack would run out first.
  EXPECT_EQ(save::parse_save(R"({"x":)" + std::string(1'000'000, '[')).error().text(),
            "EOF while parsing a list" + column(1'000'005));
}

TEST(SaveDocument, ErrorTexts) {
  // Each kind of error has its own wording, which is what load_into hands on. Packs are shown as
  // name and version, separated by commas, and an empty list as []. The expected version is part
  // of the text, so raising the version of the format changes this case and others in the file.
  const std::vector<std::pair<SaveError, std::string>> cases = {
      {SaveError::Io{"No such file or directory"}, "I/O error: No such file or directory"},
      {SaveError::Corrupt{{"missing field `rng`", 1, 20}}, "corrupt save: missing field `rng` at line 1 column 20"},
      {SaveError::UnsupportedVersion{10}, "unsupported save version 10 (expected 11)"},
      {SaveError::MapMismatch{}, "save does not match the current map generator"},
      {SaveError::ContentMismatch{{{"base", "0.1.0"}}, {{"base", "0.1.0"}, {"extra", "1.0"}}},
       "save was made with content [base 0.1.0] but [base 0.1.0, extra 1.0] is loaded"},
      {SaveError::ContentMismatch{{}, {{"base", "0.1.0"}}}, "save was made with content [] but [base 0.1.0] is loaded"},
      {SaveError::Invalid{"a division stands in no land province"},
       "invalid save: a division stands in no land province"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.display(), text);
}

// ---- files

TEST(SaveFiles, WriteAndReadWholeFiles) {
  const TempDir dir;
  Simulation sim = Simulation::create(fixture::small_generated_params());
  const SaveGame save = sim.to_save();
  const std::string text = save::encode(save);

  // Missing directories are made; the file is exactly the encoding, no final newline.
  const std::string nested = dir.file("a/b/c/game.json");
  // Three levels of directories are missing here, so this passes only if all of them are made
  // before the file is.
  ASSERT_TRUE(save.write(nested));
  EXPECT_EQ(slurp(nested), text);
  EXPECT_EQ(text.rfind(R"({"version":11,"params":{"seed":1936,"width":240,)", 0), 0u);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(SaveGame::read(nested).value(), save);

  // Written over an older save, which is replaced whole; no temporary file is left behind.
  spit(dir.file("old.json"), std::string(10 * text.size(), 'x'));
  // The older file is ten times longer than the new text. Writing over its start without cutting
  // the rest would leave a tail of x, which the exact comparison would show.
  ASSERT_TRUE(save.write(dir.file("old.json")));
  EXPECT_EQ(slurp(dir.file("old.json")), text);
  // The prefix is the one create_temporary gives its files. Any entry with it would be a copy that
  // was neither moved into place nor removed.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".vardeck-write-"), std::string::npos) << entry.path();
  }

  // A valid save followed by whitespace reads; by anything else it is corrupt.
  spit(dir.file("newline.json"), text + "\n  \r\n");
  EXPECT_EQ(SaveGame::read(dir.file("newline.json")).value(), save);
  spit(dir.file("trailing.json"), text + " x");
  EXPECT_EQ(SaveGame::read(dir.file("trailing.json")).error().display(),
            "corrupt save: trailing characters" + column(text.size() + 2));
  spit(dir.file("empty.json"), "");
  EXPECT_EQ(SaveGame::read(dir.file("empty.json")).error().display(),
            "corrupt save: EOF while parsing a value at line 1 column 0");

  struct Case {
    std::string path;
    std::string error;
  };
  // The last path begins with the name of a file that exists. Passed on as a C string it would end
  // at the NUL and open that file, so a path with a NUL is refused as a whole. A directory and an
  // empty path give the system's own texts.
  const std::vector<Case> unreadable = {
      {dir.file("missing.json"), "I/O error: No such file or directory"},
      {dir.path().string(), "I/O error: Is a directory"},
      {"", "I/O error: No such file or directory"},
      {std::string(dir.file("newline.json")) + std::string(1, '\0') + "x", "I/O error: path contains a NUL character"},
  };
  for (const Case& c : unreadable) EXPECT_EQ(SaveGame::read(c.path).error().display(), c.error) << c.path;
  // Only plain files are read: a pipe without a writer must not hang the caller, a device such
  // as /dev/zero must not fill the memory.
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The pipe has no writer, so a plain open for reading would wait forever. The test finishing at
  // all is part of what it shows.
  EXPECT_EQ(SaveGame::read(pipe).error().display(), "I/O error: not a regular file");
  EXPECT_EQ(SaveGame::read("/dev/zero").error().display(), "I/O error: not a regular file");

  fs::create_directories(dir.file("folder/inside"));
  // The folder is not empty, the empty path names nothing, and the last path would need a
  // directory where a plain file stands. Each write has to fail with its text, and newline.json is
  // compared again at the end to show that the failed attempt below it did not change it.
  const std::vector<Case> unwritable = {
      {dir.file("folder"), "I/O error: Is a directory"},
      {"", "I/O error: No such file or directory"},
      {dir.file("x") + std::string(1, '\0'), "I/O error: path contains a NUL character"},
      {dir.file("newline.json/below.json"), "I/O error: Not a directory"},
  };
  for (const Case& c : unwritable) EXPECT_EQ(save.write(c.path).error().display(), c.error) << c.path;
  // Renaming over a pipe would leave a plain file in its place: refused.
  EXPECT_EQ(save.write(pipe).error().display(), "I/O error: not a regular file");
  EXPECT_TRUE(fs::is_fifo(pipe));
  fs::remove(pipe);
  // A symbolic link stays a link to the file it names, which now holds the save.
  spit(dir.file("real.json"), "old");
  fs::create_symlink("real.json", dir.file("link.json"));
  // The link names its target relative to its own directory. Renaming the new file onto the link's
  // path would replace the link, so the write has to follow it and replace the file it points to.
  ASSERT_TRUE(save.write(dir.file("link.json")));
  EXPECT_TRUE(fs::is_symlink(dir.file("link.json")));
  EXPECT_EQ(slurp(dir.file("real.json")), text);
  EXPECT_EQ(slurp(dir.file("newline.json")), text + "\n  \r\n");
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".vardeck-write-"), std::string::npos) << entry.path();
  }
}

TEST(SaveFiles, ASaveNoLoadCouldOpenIsNotWritten) {
  const TempDir dir;
  Simulation sim = Simulation::create(fixture::small_generated_params());
  // One case below changes the name of the last commander, and back() on an empty list is
  // undefined.
  ASSERT_FALSE(sim.world.commanders.empty());
  const std::string path = dir.file("game.json");
  ASSERT_TRUE(sim.to_save().write(path));
  // The path already holds a good save. After each refused write it must still hold these bytes,
  // so the refusal has to come before the older file is touched.
  const std::string older = slurp(path);
  const std::string not_finite = "invalid save: the land ratio is not a finite number";
  const std::string not_utf8 = "invalid save: a text is not valid UTF-8";
  struct Case {
    const char* what;
    std::function<void(SaveGame&)> spoil;
    // Refers to one of the two strings above, which live as long as the table. A literal given
    // here would bind to a temporary that is gone before the loop runs.
    const std::string& text;
  };
  // JSON has no form for NaN or infinity, so such a ratio could not be read back as a number. The
  // names break UTF-8 in three ways: the byte ff does not occur in it at all, c3 at the end of a
  // text lacks the byte that must follow it, and c0 80 is an overlong form of the zero character.
  const std::vector<Case> cases = {
      {"land ratio NaN", [](SaveGame& s) { s.params.land_ratio = std::numeric_limits<float>::quiet_NaN(); },
       not_finite},
      {"land ratio infinite", [](SaveGame& s) { s.params.land_ratio = std::numeric_limits<float>::infinity(); },
       not_finite},
      {"a template's name", [](SaveGame& s) { s.state.countries[1].military.templates[0].name = "Bad\xff name"; },
       not_utf8},
      {"a commander's name, cut short", [](SaveGame& s) { s.state.commanders.back().name += "\xc3"; }, not_utf8},
      {"a pending command's name",
       [](SaveGame& s) {
         s.pending.push_back(SetTemplate{CountryId(0), std::nullopt, "\xc0\x80", {1, 0, 0, 0}});
       },
       not_utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh save for each case, so that one edit does not carry over into the next.
    SaveGame save = sim.to_save();
    c.spoil(save);
    EXPECT_EQ(save.write(path).error().display(), c.text);
    EXPECT_EQ(slurp(path), older);
  }

  // Such a command, once refused, leaves a game that saves and loads again.
  sim.submit(SetTemplate{CountryId(0), std::nullopt, "\xc0\x80", {1, 0, 0, 0}});
  EXPECT_EQ(sim.to_save().write(path).error().display(), not_utf8);
  // The tick takes the command out of the queue and reports it as rejected, without putting the
  // name into the world. After that nothing in the game is unfit for a save, and the write below
  // succeeds.
  const TickReport report = sim.tick();
  ASSERT_FALSE(report.rejected.empty());
  EXPECT_EQ(report.rejected.front().reason, "template name is not valid UTF-8");
  ASSERT_TRUE(sim.to_save().write(path));
  const Simulation before = sim;
  EXPECT_EQ(load_into(sim, path), "");
  EXPECT_EQ(sim.world, before.world);
}

TEST(SaveFiles, AFailedWriteKeepsTheOlderSave) {
  const TempDir dir;
  Simulation sim = Simulation::create(fixture::small_generated_params());
  const std::string path = dir.file("game.json");
  ASSERT_TRUE(sim.to_save().write(path));
  const std::string before = slurp(path);
  // The name alone is twice as long as the whole older save, so the new one is far beyond the
  // limit set below. Submitting does not check the template, so the command waits in the queue and
  // is part of the next save.
  sim.submit(SetTemplate{CountryId(0), std::nullopt, std::string(before.size() * 2, 'n'), {}});

  // The file size limit makes the new save's write fail partway, like a full disk.
  struct sigaction ignore {};
  struct sigaction previous {};
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns the error "File too large" instead, and the code under test can
  // deal with it.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  rlimit small = limit;
  // Just the soft limit is lowered. The hard limit stays as it was, so the process can raise the
  // soft one again without special rights. The 100 spare bytes let an amount the size of the older
  // save through before the failure.
  small.rlim_cur = before.size() + 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept and judged after the limit and the signal handler are restored. A failed
  // assertion returns from the test at once and would otherwise leave both in force for the tests
  // that follow.
  const auto written = sim.to_save().write(path);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().display(), "I/O error: File too large");
  EXPECT_EQ(slurp(path), before);
  // Counts all entries whatever their names, so a half-written copy left behind under any name
  // would be found.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
}

// A new file gets the mode a file made in the usual way would (0666 less the umask), one that
// replaces an older file keeps that file's mode whatever the umask; the copy they are written to
// is private until then, even where the umask would let others read it.
TEST(SaveFiles, WrittenFilesTakeTheirModes) {
  const TempDir dir;
  struct Case {
    mode_t umask;
    std::optional<mode_t> older;  // the mode of the file replaced, if any
    mode_t mode;
  };
  // For a new file the umask is taken from 0666: without the bits of 027 that leaves 0640, without
  // those of 022 it leaves 0644. The other two replace a file: 0644 stays 0644 though the umask
  // 077 would give 0600, and 0600 stays 0600 though the umask 000 would open it to everyone.
  const std::vector<Case> cases = {
      {027, std::nullopt, 0640},
      {022, std::nullopt, 0644},
      {077, 0644, 0644},
      {000, 0600, 0600},
  };
  // The umask belongs to the whole process. Setting one is how the old value is learned; it is
  // kept here and put back further down. The variable hides the function of the same name, which
  // is why the calls are written with leading colons.
  const mode_t umask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
    const std::string path = dir.file("file");
    fs::remove(path);
    if (c.older) {
      spit(path, "older");
      // The mode is set explicitly because the file was just made under whatever umask the
      // previous round left.
      ASSERT_EQ(::chmod(path.c_str(), *c.older), 0);
    }
    ::umask(c.umask);
    EXPECT_EQ(save::replace_file(path, "newer"), std::nullopt);
    struct stat written {};
    ASSERT_EQ(::stat(path.c_str(), &written), 0);
    // Keeps the permission bits and drops the file type, which is part of the same field.
    EXPECT_EQ(written.st_mode & 07777, c.mode);
    EXPECT_EQ(slurp(path), "newer");
  }
  ::umask(0);
  // Under a umask of 0 nothing is taken away from the mode asked for, so a result of 0600 shows
  // that the private mode is requested by the function itself. The caller owns both the open
  // descriptor and the file, and the test closes the one and removes the other.
  const auto temporary = save::create_temporary(dir.path().string());
  ::umask(umask);
  ASSERT_TRUE(temporary) << temporary.error();
  struct stat made {};
  ASSERT_EQ(::fstat(temporary.value().fd, &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0600u);
  ::close(temporary.value().fd);
  // The copy stands in the directory it was asked for. Saving relies on this, since a rename
  // cannot cross from one file system to another.
  EXPECT_EQ(fs::path(temporary.value().path).parent_path(), dir.path());
  EXPECT_EQ(fs::path(temporary.value().path).filename().string().rfind(".vardeck-write-", 0), 0u);
  fs::remove(temporary.value().path);
}

// ---- the load checks

TEST(SaveLoad, ChecksInTheirOrder) {
  const Simulation sim = Simulation::create(fixture::small_generated_params());
  const auto content = sim.content;
  const SaveGame good = sim.to_save();
  // The unedited save loads, so each refusal below comes from its edit alone.
  ASSERT_TRUE(Simulation::from_save(good, content));

  // Works on a copy of the good save, so the cases do not depend on their order. It returns
  // "loaded" for a save that passes, which shows up plainly where a refusal was expected.
  auto outcome = [&](const std::function<void(SaveGame&)>& edit) {
    SaveGame s = good;
    edit(s);
    const auto loaded = Simulation::from_save(std::move(s), content);
    return loaded ? std::string("loaded") : loaded.error().display();
  };
  const std::string mismatch = "save does not match the current map generator";
  // The version first, then the fingerprint (the pack lists are only shown), then the map.
  EXPECT_EQ(outcome([](SaveGame& s) { s.version = 10; }), "unsupported save version 10 (expected 11)");
  // Three faults in one save, of which just the version is reported. The next case drops the
  // version fault, and the fingerprint is reported before the map. An older and a newer version
  // are refused alike.
  EXPECT_EQ(outcome([](SaveGame& s) {
              s.version = 12;
              s.content.fingerprint ^= 1;
              s.state.provinces.pop_back();
            }),
            "unsupported save version 12 (expected 11)");
  // The two lists in this message are the same, because the fingerprint alone decides. A save
  // whose packs have the same names and versions but other contents is still refused.
  EXPECT_EQ(outcome([](SaveGame& s) {
              s.content.fingerprint ^= 1;
              s.state.provinces.pop_back();
            }),
            "save was made with content [base 0.1.0] but [base 0.1.0] is loaded");
  EXPECT_EQ(outcome([](SaveGame& s) {
              s.content.fingerprint ^= 1;
              s.content.packs.clear();
            }),
            "save was made with content [] but [base 0.1.0] is loaded");
  EXPECT_EQ(outcome([](SaveGame& s) { s.state.provinces.pop_back(); }), mismatch);
  EXPECT_EQ(outcome([](SaveGame& s) { s.state.provinces.push_back({}); }), mismatch);
  // Parameters beyond the generator's bounds are refused before any map is made.
  EXPECT_EQ(outcome([](SaveGame& s) { s.params.width = s.params.height = 1u << 20; }), mismatch);
  // In 32 bits the area of this map, 0xffffffff squared, would wrap to 1, and that of the one
  // before, 2 to the power of 20 squared, to 0. Both would look small, so the bounds must not rest
  // on a product of that width.
  EXPECT_EQ(outcome([](SaveGame& s) { s.params.width = s.params.height = 0xffffffffu; }), mismatch);
  EXPECT_EQ(outcome([](SaveGame& s) { s.params.land_ratio = std::numeric_limits<float>::quiet_NaN(); }), mismatch);
  EXPECT_EQ(outcome([](SaveGame& s) { s.params.land_ratio = std::numeric_limits<float>::infinity(); }), mismatch);
  EXPECT_EQ(outcome([](SaveGame& s) { s.params.land_provinces = 4'000'000'000u; }), mismatch);
  // One more than the largest number of provinces allowed, the smallest count that breaks the
  // bound. The case before is far above it.
  EXPECT_EQ(outcome([](SaveGame& s) { s.params.sea_provinces = save::kMaxProvinces + 1; }), mismatch);
  // The world is checked after the map: a fault both in the map and the world names the map.
  EXPECT_EQ(outcome([](SaveGame& s) {
              s.state.provinces.pop_back();
              s.state.countries[0].capital = ProvinceId(999999);
            }),
            mismatch);
  EXPECT_EQ(outcome([](SaveGame& s) { s.state.countries[0].capital = ProvinceId(999999); }),
            "invalid save: a country's capital is not a land province");
}

// Edits of a saved world, each refused with its text, and each a world the rules would
// otherwise read out of bounds or break an invariant of.
TEST(SaveLoad, WorldsThatDoNotFitTheMapOrContent) {
  const Simulation sim = Simulation::create(fixture::small_generated_params());
  const Geography& geo = sim.geo;
  const Content& content = *sim.content;
  // The table below edits copies of this world, while the map and the content stay those of the
  // game. The size checks that follow cover the places the edits use directly, such as the second
  // division and the second army.
  WorldState base = sim.world;
  ASSERT_GE(base.divisions.size(), 2u);
  ASSERT_GE(base.armies.size(), 2u);
  ASSERT_GE(base.commanders.size(), 1u);
  ASSERT_EQ(save::check_world(geo, content, base), std::nullopt);
  // Give the base world the parts a fresh one lacks, so that edits can break them.
  base.wars.push_back(War{CountryId(0), CountryId(1), base.date});
  base.battles.push_back(Battle{base.divisions[0].location, {base.divisions[0].id}, {base.divisions[1].id}});
  // A path may lead only from a province to one of its neighbours, so the movement added to the
  // base world takes a real land neighbour of the place where the division stands.
  const std::vector<ProvinceId>& around = geo.province(base.divisions[0].location).neighbors;
  const ProvinceId step =
      *std::find_if(around.begin(), around.end(), [&](ProvinceId p) { return !geo.province(p).sea; });
  base.divisions[0].movement = Movement{{step}, 0};
  base.countries[0].economy.construction.push_back({ConstructionId(0), StateId(0), 0});
  base.armies[0].order = Hold{{base.divisions[0].location}};
  // Checked again with the added parts. Were the base itself at fault, the cases would report its
  // fault and not the one they are about.
  ASSERT_EQ(save::check_world(geo, content, base), std::nullopt);

  // The place of the first sea province in the list, which also serves as its id. The assertion
  // behind it makes sure that one was found.
  const auto sea = static_cast<std::uint32_t>(
      std::find_if(geo.provinces.begin(), geo.provinces.end(), [](const ProvinceGeo& p) { return p.sea; }) -
      geo.provinces.begin());
  ASSERT_LT(sea, geo.provinces.size());
  // One past the last province, the smallest id that names none; nobody is the same for countries.
  // Just beyond the end is where a wrong comparison would let an id through.
  const ProvinceId nowhere(static_cast<std::uint32_t>(geo.provinces.size()));
  const CountryId nobody(static_cast<std::uint16_t>(base.countries.size()));
  const std::uint32_t led_army = base.commanders[0].army ? base.commanders[0].army->value : 0;
  // A commander who leads no army. Changing the owner of one who does would also break the link
  // with his army, which is a fault with a text of its own.
  const auto free_commander = static_cast<std::size_t>(
      std::find_if(base.commanders.begin(), base.commanders.end(), [](const Commander& c) { return !c.army; }) -
      base.commanders.begin());
  ASSERT_LT(free_commander, base.commanders.size());

  struct Case {
    std::string what;
    std::function<void(WorldState&)> edit;
  };
  // check_world returns the first fault it meets, so an edit must not cause another one that is
  // checked earlier. Where a single change would do so, the edit also adjusts the records around
  // it.
  const std::vector<Case> cases = {
      {"the states do not match the map", [](WorldState& w) { w.states.pop_back(); }},
      {"the supply list does not match the map", [](WorldState& w) { w.supply.pop_back(); }},
      {"a province names a country that does not exist", [&](WorldState& w) { w.provinces[0].controller = nobody; }},
      {"a sea province has an owner", [&](WorldState& w) { w.provinces[sea].owner = CountryId(0); }},
      {"a state's deposits do not match the content", [](WorldState& w) { w.states[0].deposits.pop_back(); }},
      {"a country's id is not its place in the list", [](WorldState& w) { w.countries[1].id = CountryId(0); }},
      {"a country's capital is not a land province", [&](WorldState& w) { w.countries[1].capital = ProvinceId(sea); }},
      {"a country's economy does not match the content",
       [](WorldState& w) { w.countries[0].economy.stockpile.pop_back(); }},
      {"a country's economy does not match the content", [](WorldState& w) { w.countries[0].economy.lines.clear(); }},
      {"a country's economy does not match the content",
       [](WorldState& w) { w.countries[0].economy.short_.push_back(true); }},
      {"a construction names no construction of the content",
       [](WorldState& w) { w.countries[0].economy.construction[0].kind = ConstructionId(999); }},
      {"a construction names no state",
       [](WorldState& w) { w.countries[0].economy.construction[0].state = StateId(999); }},
      {"a template does not match the content",
       [](WorldState& w) { w.countries[0].military.templates[0].stats.equipment.pop_back(); }},
      {"a template does not match the content",
       [](WorldState& w) { w.countries[0].military.templates[0].battalions.push_back(1); }},
      {"a template's statistics do not follow from its battalions",
       [](WorldState& w) { ++w.countries[0].military.templates[0].stats.attack; }},
      {"a province's supply is above 1000", [](WorldState& w) { w.supply.back() = 1001; }},
      {"division ids repeat or are not below next_division",
       [](WorldState& w) { w.divisions[1].id = w.divisions[0].id; }},
      {"division ids repeat or are not below next_division",
       [](WorldState& w) { w.next_division = w.divisions.back().id.value; }},
      {"a division's owner does not exist", [&](WorldState& w) { w.divisions[1].owner = nobody; }},
      {"a division stands in no land province", [&](WorldState& w) { w.divisions[1].location = nowhere; }},
      {"a division stands in no land province", [&](WorldState& w) { w.divisions[1].location = ProvinceId(sea); }},
      {"a division's template does not match the content",
       [](WorldState& w) { w.divisions[1].template_.battalions.clear(); }},
      {"a division's statistics do not follow from its battalions",
       [](WorldState& w) { w.divisions[1].template_.stats.speed = 0; }},
      {"a division's strength or organization is above 1000",
       [](WorldState& w) { w.divisions[1].organization = 1001; }},
      {"a division moves along an empty path", [](WorldState& w) { w.divisions[0].movement->path.clear(); }},
      {"a division's path leaves the map", [&](WorldState& w) { w.divisions[0].movement->path.push_back(nowhere); }},
      {"a division is in another country's army",
       [](WorldState& w) {
         // Finds an army of another owner and puts the division into it. The army exists and its
         // id was issued, so the difference in owners is the one thing wrong.
         const auto other = std::find_if(w.armies.begin(), w.armies.end(),
                                         [&](const Army& a) { return a.owner != w.divisions[0].owner; });
         w.divisions[0].army = other->id;
       }},
      {"army ids repeat or are not below next_army", [](WorldState& w) { w.armies[1].id = w.armies[0].id; }},
      {"an army's owner does not exist",
       [&](WorldState& w) {
         w.armies[1].owner = nobody;
         // The army's divisions leave it as well. If they stayed, they would be in an army with
         // another owner than their own, which is a different fault.
         for (Division& d : w.divisions) {
           if (d.army == w.armies[1].id) d.army.reset();
         }
       }},
      {"an army's commander does not lead it",
       [&](WorldState& w) {
         // The first commander is named by every army except the one he leads. The link must hold
         // in both directions: the army names its commander and the commander names that army.
         for (Army& a : w.armies) {
           if (a.id.value != led_army) a.commander = w.commanders[0].id;
         }
       }},
      {"an army's commander serves another country",
       [&](WorldState& w) {
         Commander& leader = *std::find_if(w.commanders.begin(), w.commanders.end(),
                                           [](const Commander& c) { return c.army.has_value(); });
         // The next country in the list, wrapping round after the last, is sure to be another one
         // that exists. The link between army and commander stays whole, so only the service under
         // another country is wrong.
         leader.owner = CountryId(static_cast<std::uint16_t>((leader.owner.value + 1) % w.countries.size()));
       }},
      {"an army's order names no province", [&](WorldState& w) { w.armies[0].order = Advance{nowhere}; }},
      {"an army's order names no province", [&](WorldState& w) { w.armies[0].order = Reserve{nowhere}; }},
      {"an army's order names no province", [](WorldState& w) { w.armies[0].order = Hold{}; }},
      {"commander ids repeat or are not below next_commander", [](WorldState& w) { w.next_commander = 0; }},
      {"a commander's owner does not exist", [&](WorldState& w) { w.commanders[free_commander].owner = nobody; }},
      {"a commander's army is not led by him",
       [&](WorldState& w) { w.commanders[free_commander].army = ArmyId(999999); }},
      {"a war names a country that does not exist", [&](WorldState& w) { w.wars[0].defender = nobody; }},
      {"a battle is fought in no province", [&](WorldState& w) { w.battles[0].province = nowhere; }},
      {"a battle names a division that does not exist",
       [](WorldState& w) { w.battles[0].defenders.push_back(DivisionId(w.next_division)); }},
  };
  for (const Case& c : cases) {
    // Each case starts again from the base world, so an edit may remove or overwrite anything.
    WorldState w = base;
    c.edit(w);
    EXPECT_EQ(save::check_world(geo, content, w), std::optional<std::string>(c.what)) << c.what;
  }
  // A division may still name an army pruned with its dead country; an empty shortage list is
  // filled in by the next day; the counters may stand at their top; the clock at its end.
  WorldState pruned = base;
  // Ids up to five higher count as issued now, though no army has them. The division names the
  // highest of these, so the id is below next_army but no longer found, which is allowed. The
  // counters are raised to the top of their range afterwards, when the id has been chosen.
  pruned.next_army += 5;
  pruned.divisions[0].army = ArmyId(pruned.next_army - 1);
  pruned.countries[0].economy.short_.clear();
  pruned.next_division = pruned.next_army = pruned.next_commander = 4294967295u;
  pruned.date = GameDate::last();
  EXPECT_EQ(save::check_world(geo, content, pruned), std::nullopt);
}

// Saves of a small game with one field edited: a state the rules make loads, keeps what was
// saved, plays on exactly as the same world would have and saves again; a state they never
// make is refused with its text.
TEST(SaveLoad, EditedSavesAreRefusedOrPlayOn) {
  Simulation game = Simulation::create(fixture::small_generated_params());
  // Thirty hours take the game from midnight into the morning of its second day, so the base has
  // one change of day behind it and is not just a fresh world.
  for (int hour = 0; hour < 30; ++hour) game.tick();
  const SaveGame base = game.to_save();
  ASSERT_EQ(save::check_world(game.geo, *game.content, base.state), std::nullopt);
  const WorldState& w0 = base.state;
  ASSERT_GE(w0.divisions.size(), 3u);

  struct Case {
    std::string what;
    std::function<void(WorldState&)> edit;
    std::string refusal;  // empty: the save loads and plays on
  };
  // Limits are tested from both sides where the range allows it: a skill of 0 or 6 is refused and
  // 5 plays on, an aggression of 101 is refused and 100 plays on, the first and last hour of the
  // clock play on and one hour later does not.
  const std::vector<Case> cases = {
      {"a battle of the last hour names a division destroyed in it",
       [](WorldState& w) {
         // The battle is set up before the division is erased, since erasing moves the later ones
         // down a place. The id it names is below next_division, so the division once existed and
         // the save is accepted. The next case names next_division itself, an id not given out
         // yet, and is refused.
         w.battles = {Battle{w.divisions[1].location, {w.divisions[0].id}, {w.divisions[1].id, w.divisions[2].id}}};
         w.divisions.erase(w.divisions.begin() + 1);
       },
       ""},
      {"a battle names a division never raised",
       [](WorldState& w) {
         w.battles = {Battle{w.divisions[1].location, {w.divisions[0].id}, {DivisionId(w.next_division)}}};
       },
       "invalid save: a battle names a division that does not exist"},
      {"a division's army not yet issued", [](WorldState& w) { w.divisions[0].army = ArmyId(w.next_army); },
       "invalid save: a division's army is not below next_army"},
      {"a training division with supply above 1000",
       [](WorldState& w) {
         w.divisions[0].training = 100;
         w.divisions[0].strength = 500;
         w.divisions[0].supply = 1001;
       },
       "invalid save: a division's supply is above 1000"},
      {"the date at the top of its range",
       [](WorldState& w) { w.date = GameDate{std::numeric_limits<std::int64_t>::max()}; },
       "invalid save: the date is outside the game clock"},
      {"the date an hour past the clock's end", [](WorldState& w) { w.date = GameDate{GameDate::last().hours + 1}; },
       "invalid save: the date is outside the game clock"},
      {"the date at the bottom of its range",
       [](WorldState& w) { w.date = GameDate{std::numeric_limits<std::int64_t>::min()}; },
       "invalid save: the date is outside the game clock"},
      {"the date at the clock's end", [](WorldState& w) { w.date = GameDate::last(); }, ""},
      {"the date at the clock's start", [](WorldState& w) { w.date = GameDate::first(); }, ""},
      {"a war on oneself",
       [](WorldState& w) {
         w.wars = {War{CountryId(1), CountryId(1), w.date}};
       },
       "invalid save: a war's attacker is its defender"},
      {"a path that jumps across the map",
       [](WorldState& w) {
         Division& d = w.divisions[0];
         d.training = 0;
         d.movement = Movement{{w.countries[3].capital}, 0};
       },
       "invalid save: a division's path steps between provinces that are not neighbours"},
      {"a path into the province the division stands in",
       [](WorldState& w) {
         // A province is not its own neighbour, so a step into the place where the division
         // already stands breaks the same rule as a jump across the map.
         w.divisions[0].movement = Movement{{w.divisions[0].location}, 0};
       },
       "invalid save: a division's path steps between provinces that are not neighbours"},
      {"a commander without a skill", [](WorldState& w) { w.commanders[0].skills[2] = 0; },
       "invalid save: a commander's skill is outside 1 to 5"},
      {"a commander above the top skill", [](WorldState& w) { w.commanders[0].skills[0] = 6; },
       "invalid save: a commander's skill is outside 1 to 5"},
      {"a commander at the top skill",
       [](WorldState& w) {
         w.commanders[0].skills = {5, 5, 5, 5};
       },
       ""},
      {"a commander above the top aggression", [](WorldState& w) { w.commanders[0].aggression = 101; },
       "invalid save: a commander's aggression is above 100"},
      {"a commander at the top aggression", [](WorldState& w) { w.commanders[0].aggression = 100; }, ""},
  };
  for (const Case& c : cases) {
    SaveGame edited = base;
    c.edit(edited.state);
    // The edit goes through the text form and back, so the case covers the encoding of the odd
    // value as well as the check of the world.
    const std::string text = save::encode(edited);
    auto loaded = Simulation::from_save(save::parse_save(text).value(), game.content);
    if (!c.refusal.empty()) {
      // An accepted save gives an empty string here, which differs from every refusal and so fails
      // the case.
      EXPECT_EQ(loaded ? std::string() : loaded.error().display(), c.refusal) << c.what;
      continue;
    }
    // The text after the arrows is evaluated only when the assertion fails, so error() is called
    // only where there is one.
    ASSERT_TRUE(loaded) << c.what << ": " << loaded.error().display();
    Simulation& resumed = loaded.value();
    EXPECT_EQ(resumed.world, edited.state) << c.what;
    // Encoding the loaded game gives the same bytes, so loading neither fills in nor corrects
    // anything without it being seen.
    EXPECT_EQ(save::encode(resumed.to_save()), text) << c.what;
    // Two days on, exactly as the same world played without a save, and saved and loaded again.
    Simulation same = Simulation::from_parts(game.geo, edited.state, game.content);
    // Both games advance together and their reports are compared after each hour. The first
    // difference stops the test and names the hour, which is nearer to the cause than a difference
    // between two worlds after two days.
    for (int hour = 0; hour < 48; ++hour) ASSERT_EQ(resumed.tick(), same.tick()) << c.what << ", hour " << hour;
    EXPECT_EQ(resumed.world, same.world) << c.what;
    const std::string again = save::encode(resumed.to_save());
    auto reloaded = Simulation::from_save(save::parse_save(again).value(), game.content);
    EXPECT_TRUE(reloaded) << c.what << ": " << reloaded.error().display();
  }
}

// At the end of the clock a tick changes nothing: the hour count never passes the calendar,
// and the game saved there loads again.
TEST(SaveLoad, TheClockStopsAtItsEnd) {
  Simulation game = Simulation::create(fixture::small_generated_params());
  // Twenty-five hours before the last one, so that the 25 ticks below arrive exactly on it. The
  // date is set directly, as reaching it by playing is out of the question.
  game.world.date = GameDate{GameDate::last().hours - 25};
  game.submit(CreateArmy{CountryId(0)});
  for (int hour = 0; hour < 25; ++hour) game.tick();
  ASSERT_EQ(game.world.date, GameDate::last());
  // The last hour is 23:00 on 31 December of the largest year a signed 32-bit number can hold,
  // 2147483647.
  EXPECT_EQ(game.world.date.ymd(), (CivilDate{std::numeric_limits<std::int32_t>::max(), 12, 31}));
  EXPECT_EQ(game.world.date.hour(), 23u);
  game.submit(CreateArmy{CountryId(0)});
  const Simulation before = game;
  // The empty report also means that the waiting command was not handled. It stays in the queue,
  // as the comparison of pending below confirms, and goes into the save.
  EXPECT_EQ(game.tick(), TickReport{});
  EXPECT_EQ(game.world, before.world);
  EXPECT_EQ(game.pending, before.pending);
  EXPECT_TRUE(Simulation::from_save(game.to_save(), game.content));
}

TEST(SaveLoad, HostileFilesLeaveTheGameInHand) {
  const TempDir dir;
  Simulation game = Simulation::create(fixture::small_generated_params());
  game.submit(CreateArmy{CountryId(1)});
  const Simulation before = game;
  const std::string text = save::encode(game.to_save());
  const std::string params = save::to_json(game.geo.params);

  // Replaces the encoded map parameters as plain text, which allows values the writer would not
  // produce, such as 1e39 or null.
  auto with_params = [&](const std::string& replacement) {
    std::string edited = text;
    edited.replace(edited.find(params), params.size(), replacement);
    return edited;
  };
  // The opening of the first division's record. The search for it starts at the divisions list,
  // because other records, such as countries, begin with an id too.
  const std::string d0 = R"({"id":)" + std::to_string(game.world.divisions[0].id.value) + ",";
  auto with_division_field = [&](const std::string& key, const std::string& value) {
    std::string edited = text;
    const std::size_t at = edited.find(d0, edited.find("\"divisions\":["));
    const std::size_t field = edited.find("\"" + key + "\":", at);
    // The old value is taken to end at the next comma or closing brace. It must therefore be a
    // simple one, a number or null, and not a list or an object.
    const std::size_t end = edited.find_first_of(",}", field);
    edited.replace(field, end - field, "\"" + key + "\":" + value);
    return edited;
  };
  struct Case {
    std::string name;
    std::string file;
    std::string error;
  };
  const std::string mismatch = "save does not match the current map generator";
  // A ratio of 1e39 is a valid JSON number but beyond the largest float, about 3.4e38, and is
  // refused with the parameters, while null is refused by the reader. The null ends 55 characters
  // into the parameters. In the deep file the unknown key is skipped, brackets and all, and the
  // fault is the missing params at the last brace: 18 characters, two million brackets and one
  // brace.
  const std::vector<Case> cases = {
      {"huge.json",
       with_params(R"({"seed":1,"width":4000000000,"height":4000000000,"land_ratio":0.4,)"
                   R"("land_provinces":1100,"sea_provinces":140,"countries":22})"),
       mismatch},
      {"ratio.json",
       with_params(R"({"seed":1936,"width":240,"height":120,"land_ratio":1e39,)"
                   R"("land_provinces":60,"sea_provinces":10,"countries":4})"),
       mismatch},
      {"nan.json",
       with_params(R"({"seed":1936,"width":240,"height":120,"land_ratio":null,)"
                   R"("land_provinces":60,"sea_provinces":10,"countries":4})"),
       "corrupt save: invalid type: null, expected f32" + column(text.find(params) + 55)},
      {"location.json", with_division_field("location", "4000000"),
       "invalid save: a division stands in no land province"},
      {"path.json", with_division_field("movement", R"({"path":[],"progress":0})"),
       "invalid save: a division moves along an empty path"},
      {"owner.json", with_division_field("owner", "65535"), "invalid save: a division's owner does not exist"},
      {"short.json",
       [&] {
         std::string edited = text;
         // The pattern is 10 characters long, so this is the first entry of the world's supply
         // list. The opening bracket in it tells the list from the supply of a single division,
         // which is a number. Erasing the entry with its comma leaves valid JSON that is one
         // province short.
         const std::size_t at = edited.find("\"supply\":[") + 10;
         edited.erase(at, edited.find(',', at) + 1 - at);
         return edited;
       }(),
       "invalid save: the supply list does not match the map"},
      {"truncated.json", text.substr(0, text.rfind("\"pending\"")),
       "corrupt save: EOF while parsing a value" + column(text.rfind("\"pending\""))},
      {"deep.json", R"({"version":11,"x":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}",
       "corrupt save: missing field `params`" + column(2'000'019)},
      {"", "", "I/O error: No such file or directory"},
  };
  for (const Case& c : cases) {
    // An empty name stands for an empty path, for which no file is written.
    const std::string path = c.name.empty() ? std::string() : dir.file(c.name);
    if (!c.name.empty()) spit(path, c.file);
    EXPECT_EQ(load_into(game, path), c.error) << c.name;
    EXPECT_EQ(game.world, before.world) << c.name;
    EXPECT_EQ(game.pending, before.pending) << c.name;
  }
  EXPECT_EQ(load_into(game, dir.path().string()), "I/O error: Is a directory");
  EXPECT_EQ(game.world, before.world);

  // The unedited file loads and replaces the game, pending commands included.
  spit(dir.file("good.json"), text);
  // Makes the game differ from the file, so that the equality below proves it was really replaced
  // and not just left alone.
  game.world.date.hours += 5;
  EXPECT_EQ(load_into(game, dir.file("good.json")), "");
  EXPECT_EQ(game.world, before.world);
  EXPECT_EQ(game.pending, before.pending);
}

// Every game the system makes loads again, however odd its map and however hostile the
// commands it has taken: the checks of a loaded world refuse only what the rules never make.
TEST(SaveLoad, GamesOnOddMapsAfterHostileCommandsLoadAgain) {
  struct Case {
    std::uint32_t width, height;
    float land_ratio;
    std::uint32_t land, sea, countries;
  };
  // Maps of no size, of a single cell or one cell high, no provinces at all, far more provinces
  // than the 2048 cells of a 64 by 32 map, more countries than land, and land ratios below 0 and
  // above 1. Loading checks the saved parameters and compares the world with their map, so what
  // creation keeps of such requests has to pass the same bounds.
  const std::vector<Case> cases = {
      {0, 0, 0.4f, 10, 2, 2},
      {1, 1, 0.4f, 10, 2, 2},
      {2, 1, 0.4f, 1, 1, 1},
      {64, 32, 0.4f, 0, 0, 0},
      {64, 32, 0.4f, 5000, 5000, 3},
      {64, 32, 0.4f, 20, 4, 60},
      {64, 32, 0.4f, 20, 4, 0xffffffffu},
      {64, 32, -1.0f, 20, 4, 3},
      {64, 32, 2.0f, 20, 4, 3},
      {4096, 1, 0.4f, 20, 4, 3},
      {1, 4096, 0.4f, 20, 4, 3},
      {240, 120, 0.4f, 60, 10, 4},
  };
  for (const Case& c : cases) {
    MapGenParams params = MapGenParams::defaults();
    params.width = c.width;
    params.height = c.height;
    params.land_ratio = c.land_ratio;
    params.land_provinces = c.land;
    params.sea_provinces = c.sea;
    params.countries = c.countries;
    Simulation sim = Simulation::create(params);
    std::vector<std::pair<CountryId, CountryId>> wars;
    // The generator may make fewer countries than were asked for, and a war needs two.
    if (sim.world.countries.size() >= 2) wars.emplace_back(CountryId(0), CountryId(1));
    hostile::run_hostile(sim, c.width ^ c.countries, 3, 30, 30, wars);
    const std::string text = save::encode(sim.to_save());
    auto loaded = Simulation::from_save(save::parse_save(text).value(), sim.content);
    ASSERT_TRUE(loaded) << c.width << "x" << c.height << ": " << loaded.error().display();
    EXPECT_EQ(loaded.value().world, sim.world);
    EXPECT_EQ(loaded.value().pending, sim.pending);
  }
}

// ---- a generated war, saved and continued

// Sends the country's idle divisions at the enemy's divisions, or at its capital.
void march(Simulation& sim, CountryId from, CountryId to) {
  // The capital is added after the enemy divisions, so the list has at least one entry even when
  // the enemy has none left, and the remainder below does not divide by zero.
  std::vector<ProvinceId> targets;
  for (const Division& d : sim.world.divisions) {
    if (d.owner == to) targets.push_back(d.location);
  }
  targets.push_back(sim.world.country(to).capital);
  // Deals the targets out in turn. With two enemy divisions and the capital there are three
  // targets, and the fourth idle division gets the first one again. Divisions that already move or
  // belong to an army are passed over. The orders just join the queue, so the list of divisions
  // does not change while it is walked.
  std::size_t next = 0;
  for (const Division& d : sim.world.divisions) {
    if (d.owner == from && !d.movement && !d.army)
      sim.submit(MoveDivision{from, d.id, targets[next++ % targets.size()]});
  }
}

// Land provinces the country owns with at least one neighbour owned by the other country, in the
// order of the map. The break keeps a province with several such neighbours from being listed
// twice. The list is empty when the two share no border.
std::vector<ProvinceId> border_of(const Simulation& sim, CountryId country, CountryId facing) {
  std::vector<ProvinceId> line;
  for (const ProvinceGeo& p : sim.geo.provinces) {
    if (p.sea || sim.world.province(p.id).owner != country) continue;
    for (const ProvinceId q : p.neighbors) {
      if (sim.world.province(q).owner == facing) {
        line.push_back(p.id);
        break;
      }
    }
  }
  return line;
}

// The default world some days into a war between neighbours: divisions on the march, battles
// being fought, armies under standing orders, and commands of every kind waiting.
Simulation war_game() {
  Simulation sim = Simulation::create(MapGenParams::defaults());
  // The two countries must touch: the defenders hold the provinces along the common border, and an
  // order to hold no province at all is one that check_world refuses.
  const auto [a, b] = hostile::neighbours(sim);
  sim.submit(DeclareWar{a, b});
  for (const Army& army : sim.world.armies) {
    if (army.owner == a) {
      sim.submit(SetArmyOrder{a, army.id, Advance{sim.world.country(b).capital}});
    } else if (army.owner == b) {
      sim.submit(SetArmyOrder{b, army.id, Hold{border_of(sim, b, a)}});
    }
  }
  // The orders to march are renewed each morning, because divisions that have arrived or stopped
  // count as idle again. The first day's tick also takes the declaration of war and the army
  // orders, which were queued before the marches.
  for (int day = 0; day < 6; ++day) {
    march(sim, a, b);
    march(sim, b, a);
    for (int hour = 0; hour < 24; ++hour) sim.tick();
  }
  // Battles come and go, so the game runs on until an hour that has one, for at most 20 more days.
  // The loop may end without one; the first test of the fixture then fails and says so.
  for (int hour = 0; hour < 24 * 20 && sim.world.battles.empty(); ++hour) {
    if (hour % 24 == 0) march(sim, a, b);
    sim.tick();
  }
  // A reference into the world's list. It is used only below, where no further tick can move or
  // remove divisions.
  const Division& first = sim.world.divisions.front();
  const ArmyId army = sim.world.armies.front().id;
  const CountryId owner = sim.world.armies.front().owner;
  // The order is applied directly and not queued, so it is part of the world at once. A tick to
  // carry it out could end the battle that the loop above has waited for.
  TickReport report;
  (void)sim.apply(SetArmyOrder{owner, army, Reserve{sim.world.country(owner).capital}}, report);
  // Sets the queue directly, with every kind of command in it. They need not be possible: a
  // command is judged when a tick takes it, so an army that does not exist is fine here, and its
  // refusal must come out the same in the loaded game. The template's name has quotes, a letter
  // outside ASCII and a line break, to test escaping.
  sim.pending = {
      SetOwner{sim.world.country(a).capital, a},
      SetProduction{a, EquipmentId(0), 3},
      QueueConstruction{a, StateId(0), ConstructionId(0)},
      CancelConstruction{b, 0},
      SetTemplate{a, std::nullopt, "Sturm \"Ä\"\n", std::vector<std::uint8_t>(sim.content->battalions.size(), 2)},
      RecruitDivision{a, 0, sim.world.country(a).capital},
      MoveDivision{first.owner, first.id, sim.world.country(b).capital},
      StopDivision{first.owner, first.id},
      DeclareWar{b, a},
      SetAi{a, false},
      CreateArmy{b},
      DisbandArmy{owner, ArmyId(123456)},
      AssignToArmy{owner, army, {first.id}},
      AssignCommander{owner, army, std::nullopt},
      SetArmyOrder{owner, army, Reserve{sim.world.country(owner).capital}},
  };
  return sim;
}

// The war is expensive to play, so it is made once and shared by all tests of the fixture. They
// may read the game but must not advance or change it; a test that wants to play on takes a copy.
class SavedWar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new Simulation(war_game());
    text_ = new std::string(save::encode(game_->to_save()));
  }
  static void TearDownTestSuite() {
    delete game_;
    delete text_;
  }
  static Simulation* game_;
  static std::string* text_;
};
Simulation* SavedWar::game_ = nullptr;
std::string* SavedWar::text_ = nullptr;

// Guards the other two tests. If war_game came to produce a world without battles or orders, they
// would still pass but cover less, and this one would fail.
TEST_F(SavedWar, HoldsEverythingAWorldCanHave) {
  const WorldState& w = game_->world;
  EXPECT_FALSE(w.wars.empty());
  EXPECT_FALSE(w.battles.empty());
  EXPECT_TRUE(
      std::any_of(w.divisions.begin(), w.divisions.end(), [](const Division& d) { return d.movement.has_value(); }));
  EXPECT_TRUE(std::any_of(w.armies.begin(), w.armies.end(), [](const Army& a) { return a.order.has_value(); }));
  EXPECT_TRUE(std::any_of(w.armies.begin(), w.armies.end(), [](const Army& a) { return a.commander.has_value(); }));
  std::set<std::size_t> kinds;
  for (const Command& c : game_->pending) kinds.insert(c.index());
  EXPECT_EQ(kinds.size(), std::variant_size_v<Command>);
  EXPECT_EQ(save::check_world(game_->geo, *game_->content, w), std::nullopt);
}

TEST_F(SavedWar, WriteReadWriteGivesTheSameBytes) {
  const SaveGame save = game_->to_save();
  const auto read = save::parse_save(*text_);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read.value(), save);
  EXPECT_EQ(save::encode(read.value()), *text_);

  // The file starts and ends as the format says, and an independent reader agrees on values
  // that a double cannot hold.
  const std::string head =
      R"({"version":11,"params":{"seed":1936,"width":1600,"height":800,"land_ratio":0.42,)"
      R"("land_provinces":1100,"sea_provinces":140,"countries":22},"content":{"packs":[["base","0.1.0"]],"fingerprint":)";
  // The ratio is held as a float and written in the short decimal form that reads back to the same
  // float. Converted to a double first, it would come out as 0.41999998 and further digits.
  EXPECT_EQ(text_->substr(0, head.size()), head);
  EXPECT_EQ(text_->back(), '}');
  const nlohmann::json doc = nlohmann::json::parse(*text_);
  // The fingerprint and the generator's state use all 64 bits, and a double is exact for whole
  // numbers only up to 2 to the power of 53. Reading them as integers shows that no digit was lost
  // on the way.
  EXPECT_EQ(doc["content"]["fingerprint"].get<std::uint64_t>(), game_->content->fingerprint);
  EXPECT_EQ(doc["state"]["rng"]["state"].get<std::uint64_t>(), game_->world.rng.state);
  EXPECT_EQ(doc["state"]["date"]["hours"].get<std::int64_t>(), game_->world.date.hours);
  EXPECT_EQ(doc["state"]["provinces"].size(), game_->world.provinces.size());
  EXPECT_EQ(doc["pending"].size(), game_->pending.size());
  EXPECT_EQ(nlohmann::json::parse(save::to_json(game_->world.divisions)).size(), game_->world.divisions.size());
  EXPECT_EQ(doc.dump(), nlohmann::json::parse(save::encode(read.value())).dump());
}

TEST_F(SavedWar, TheLoadedGameContinuesExactly) {
  const TempDir dir;
  ASSERT_TRUE(game_->to_save().write(dir.file("war.json")));
  auto read = SaveGame::read(dir.file("war.json"));
  ASSERT_TRUE(read) << read.error().display();
  auto loaded = Simulation::from_save(std::move(read).value(), game_->content);
  ASSERT_TRUE(loaded) << loaded.error().display();
  Simulation& resumed = loaded.value();
  // The save has the parameters of the map but not the map itself, so this compares a map made
  // again from them with the one the game was played on.
  EXPECT_EQ(resumed.geo, game_->geo);
  EXPECT_EQ(resumed.world, game_->world);
  EXPECT_EQ(resumed.pending, game_->pending);

  // Three days, hour by hour: every report and then the whole state agree.
  Simulation uninterrupted = *game_;
  for (int hour = 0; hour < 72; ++hour) {
    const TickReport expected = uninterrupted.tick();
    const TickReport got = resumed.tick();
    // Stops at the first hour that differs. The pending commands of all kinds are taken during
    // this run, so their effects and refusals are compared too.
    ASSERT_EQ(got, expected) << "hour " << hour;
  }
  EXPECT_EQ(resumed.world, uninterrupted.world);
  EXPECT_EQ(resumed.pending, uninterrupted.pending);
  // Comparing the encodings as well covers everything a save holds in one step, after 72 hours of
  // play on both sides.
  EXPECT_EQ(save::encode(resumed.to_save()), save::encode(uninterrupted.to_save()));
}

}  // namespace
}  // namespace vardeck
