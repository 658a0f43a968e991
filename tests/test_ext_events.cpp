// What the scripts receive of the simulation's reports: one dictionary per event with its
// keys in a fixed order, the completed constructions, and advance's fold of a call's reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vardeck_host/host.hpp>

#include "ext/clock.hpp"
#include "ext/events.hpp"
#include "sim/sim.hpp"

namespace vardeck {
namespace {

// The comparison is on the dictionary's text, so a renamed key, a key out of place or a value of
// another type fails, and not just a wrong number.
TEST(ExtEvents, EachKindGivesItsKeysInOrder) {
  struct Case {
    Event event;
    std::string dict;
  };
  // Several ids sit near the top of their range. Number 4294967295 and province 4000000000 are
  // above 2147483647, so a conversion through a signed 32-bit integer would print them as
  // negative.
  const std::vector<Case> cases = {
      {WarDeclared{CountryId(0), CountryId(7)}, R"({"kind": "war_declared", "attacker": 0, "defender": 7})"},
      {Capitulated{CountryId(65535), CountryId(1)}, R"({"kind": "capitulated", "country": 65535, "winner": 1})"},
      {DivisionDestroyed{CountryId(2), 4294967295u, "Rifle Division", ProvinceId(812)},
       R"({"kind": "division_destroyed", "owner": 2, "number": 4294967295, "template": "Rifle Division", "province": 812})"},
      {CommanderImproved{CountryId(3), "Ana Verhoef", 3},
       R"({"kind": "commander_improved", "owner": 3, "name": "Ana Verhoef", "skill": 3})"},
      {CapitalFallen{CountryId(4), CountryId(5)}, R"({"kind": "capital_fallen", "country": 4, "by": 5})"},
      {BattleWon{CountryId(6), CountryId(7), ProvinceId(9), 3, 1},
       R"({"kind": "battle_won", "winner": 6, "loser": 7, "province": 9, "defenders": 3, "destroyed": 1})"},
      {Encircled{CountryId(8), 12, ProvinceId(4000000000u)},
       R"({"kind": "encircled", "owner": 8, "divisions": 12, "province": 4000000000})"},
      {Shortage{CountryId(9), ResourceId(2)}, R"({"kind": "shortage", "country": 9, "resource": 2})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::typed_text(ext::event_dict(c.event)), c.dict);
  }
}

// Godot dictionaries share their storage when copied. If event_dict handed out one stored
// dictionary, a script that changed its event would change what the next reader sees.
TEST(ExtEvents, EveryConversionIsANewDictionary) {
  const Event event = DivisionDestroyed{CountryId(1), 2, "Mountain Brigade", ProvinceId(3)};
  godot::Dictionary first = ext::event_dict(event);
  const godot::Dictionary second = ext::event_dict(event);
  // Equality goes by content here, so it holds for two separate dictionaries. The write below is
  // what tells them apart.
  EXPECT_EQ(first, second);
  first["template"] = "changed";
  EXPECT_EQ(host::typed_text(second["template"]), "\"Mountain Brigade\"");
}

// Completed is filled as state, country, kind, while the dictionary lists country first. Three
// different ids make a mix-up of any two visible.
TEST(ExtEvents, ACompletedConstructionGivesCountryStateKind) {
  EXPECT_EQ(host::typed_text(ext::completed_dict(Completed{StateId(17), CountryId(4), ConstructionId(2)})),
            R"({"country": 4, "state": 17, "kind": 2})");
}

TEST(ExtEvents, AdvanceFoldsTheReportsInOrder) {
  TickReport applied;  // the queue applied first
  // Only this first report sets borders_changed, and only the last sets new_month. The fold must
  // therefore combine the flags of all reports; taking the last report's flags would lose this
  // one.
  applied.borders_changed = true;
  applied.events.push_back(WarDeclared{CountryId(3), CountryId(4)});
  applied.rejected.push_back({DeclareWar{CountryId(3), CountryId(3)}, "cannot declare war on yourself"});
  // This command names country 3 as the new owner, yet its refusal is missing from player 3's list
  // below. A country inside a command is not enough to make its refusal that player's.
  applied.rejected.push_back({SetOwner{ProvinceId(9), CountryId(3)}, "sea provinces cannot be owned"});
  TickReport day;
  day.new_day = true;
  day.completed.push_back(Completed{StateId(5), CountryId(1), ConstructionId(0)});
  day.events.push_back(Shortage{CountryId(3), ResourceId(1)});
  // Country 4's refusal stands before country 3's in the same report, so the filter has to look at
  // each entry and not at the report as a whole.
  day.rejected.push_back({MoveDivision{CountryId(4), DivisionId(1), ProvinceId(2)}, "no path to target"});
  day.rejected.push_back({MoveDivision{CountryId(3), DivisionId(7), ProvinceId(2)}, "division is still training"});
  TickReport month;
  month.new_day = true;
  month.new_month = true;
  const std::vector<TickReport> reports = {applied, day, month};

  // Events and completions are kept for every country, and only the refusals depend on the player.
  // Player 3 gets one refusal from the first report and one from the second, in that order.
  EXPECT_EQ(
      host::typed_text(ext::clock::advance_result(reports, 3)),
      R"({"borders_changed": true, "new_day": true, "new_month": true, )"
      R"("events": [{"kind": "war_declared", "attacker": 3, "defender": 4}, {"kind": "shortage", "country": 3, "resource": 1}], )"
      R"("completed": [{"country": 1, "state": 5, "kind": 0}], )"
      R"("rejected": PackedStringArray["cannot declare war on yourself", "division is still training"]})");
  // Country 4's refusals for player 4 + 65536; none for a negative player; nothing at all for
  // no reports.
  EXPECT_EQ(host::typed_text(ext::clock::advance_result(reports, 65536 + 4)["rejected"]),
            R"(PackedStringArray["no path to target"])");
  EXPECT_EQ(host::typed_text(ext::clock::advance_result(reports, -1)["rejected"]), "PackedStringArray[]");
  // An empty call still gives all six keys, with false flags and empty lists, so a reader finds
  // the same shape whether or not time moved.
  EXPECT_EQ(host::typed_text(ext::clock::advance_result({}, 0)),
            R"({"borders_changed": false, "new_day": false, "new_month": false, "events": [], "completed": [], )"
            R"("rejected": PackedStringArray[]})");
}

}  // namespace
}  // namespace vardeck
