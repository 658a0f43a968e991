// The content catalogue: content_info, the part of the loaded content the scripts need for
// labels, lists, command arguments, the interface eras and the newspapers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>

#include "ext/convert.hpp"
#include "ext/vardeck_game.hpp"

namespace vardeck {

namespace {

// What a colour text the engine does not read as an HTML colour shows: loud, so a pack's
// typo is seen at once.
const godot::Color kBadColour(1.0f, 0.0f, 1.0f, 1.0f);

// Maps colour names to engine colours. A text the engine cannot read becomes kBadColour instead of
// failing the call, so one bad entry does not cost the scripts the rest of the catalogue.
godot::Dictionary era_colours(const std::map<std::string, std::string>& colours) {
  godot::Dictionary out;
  // The map walks its names in ascending byte order.
  for (const auto& [name, text] : colours) {
    const godot::String code = ext::to_godot(text);
    out[ext::to_godot(name)] = godot::Color::html_is_valid(code) ? godot::Color::html(code) : kBadColour;
  }
  return out;
}

// One newspaper entry as a dictionary made of engine values only; the texts are converted, so
// nothing in it points back into the content.
godot::Dictionary news_entry(const NewsDef& n) {
  godot::Dictionary minimums;
  for (const auto& [field, least] : n.min) minimums[ext::to_godot(field)] = least;
  godot::Dictionary d;
  d["id"] = ext::to_godot(n.id);
  d["event"] = ext::to_godot(n.event);
  d["importance"] = static_cast<std::int64_t>(n.importance);
  // -1 tells the scripts that no separate importance for the player is set. The test is on
  // presence, not on the number: a set 0 arrives as 0.
  d["importance_player"] = n.importance_player ? static_cast<std::int64_t>(*n.importance_player) : std::int64_t{-1};
  d["player_only"] = n.player_only;
  d["min"] = minimums;
  d["image"] = ext::to_godot(n.image);
  d["fallback"] = ext::to_godot(n.fallback);
  d["headlines"] = ext::string_array(n.headlines);
  d["sublines"] = ext::string_array(n.sublines);
  return d;
}

godot::Dictionary illustration_entry(const IllustrationDef& i) {
  godot::Dictionary d;
  d["id"] = ext::to_godot(i.id);
  d["file"] = ext::to_godot(i.file);
  d["tags"] = ext::string_array(i.tags);
  d["eras"] = ext::string_array(i.eras);
  return d;
}

godot::Dictionary era_entry(const EraDef& e) {
  godot::Dictionary d;
  d["id"] = ext::to_godot(e.id);
  d["name"] = ext::to_godot(e.name);
  d["start"] = static_cast<std::int64_t>(e.start);
  d["decor"] = ext::to_godot(e.decor);
  d["heading_font"] = ext::to_godot(e.heading_font);
  d["body_font"] = ext::to_godot(e.body_font);
  d["body_size"] = static_cast<std::int64_t>(e.body_size);
  d["colors"] = era_colours(e.colors);
  return d;
}

// The common start of the simpler records. Callers may add further keys to the returned
// dictionary, and these then come after "id" and "name".
godot::Dictionary id_name(const std::string& id, const std::string& name) {
  godot::Dictionary d;
  d["id"] = ext::to_godot(id);
  d["name"] = ext::to_godot(name);
  return d;
}

// Converts a content table record by record. Nothing is skipped or sorted, so a record's index in
// the array is its index in the table; an empty table gives an empty array.
template <class Record, class Entry>
godot::Array entries(const std::vector<Record>& records, Entry&& entry) {
  godot::Array out;
  for (const Record& r : records) out.push_back(entry(r));
  return out;
}

}  // namespace

// Converts the loaded content afresh on each call, inside reading's guard. The arrays are built
// first and gathered into one dictionary at the end, so a script may alter its result without
// touching the content.
godot::Dictionary VardeckGame::content_info() const {
  return reading(__func__, [&] {
    const Content& content = *sim_.content;
    const godot::Array packs = entries(content.packs, [](const PackInfo& p) {
      godot::Dictionary d = id_name(p.id, p.name);
      d["version"] = ext::to_godot(p.version);
      return d;
    });
    const godot::Array resources =
        entries(content.resources, [](const ResourceDef& r) { return id_name(r.id, r.name); });
    const godot::Array equipment = entries(content.equipment, [](const EquipmentDef& e) {
      godot::Dictionary d = id_name(e.id, e.name);
      d["unit"] = ext::to_godot(e.unit);
      return d;
    });
    // The order matters here: battalion_counts in ext/convert.cpp matches the counts a script
    // passes to add_template by position, so entry 2 of this array is the type that count 2 stands
    // for.
    const godot::Array battalions = entries(content.battalions, [](const BattalionDef& b) {
      godot::Dictionary d = id_name(b.id, b.name);
      d["symbol"] = ext::to_godot(b.symbol);
      return d;
    });
    const godot::Array constructions =
        entries(content.constructions, [](const ConstructionDef& c) { return id_name(c.id, c.name); });
    const godot::Array eras = entries(content.eras, era_entry);
    const godot::Array news = entries(content.news, news_entry);
    const godot::Array illustrations = entries(content.illustrations, illustration_entry);

    godot::Dictionary newspapers;
    newspapers["names"] = ext::string_array(content.newspapers.names);
    newspapers["world"] = ext::to_godot(content.newspapers.world);

    // An engine dictionary keeps its keys in insertion order, so a script that walks the result
    // meets them in the order written here.
    godot::Dictionary d;
    d["news"] = news;
    d["illustrations"] = illustrations;
    d["newspapers"] = newspapers;
    d["packs"] = packs;
    d["resources"] = resources;
    d["equipment"] = equipment;
    d["battalions"] = battalions;
    d["constructions"] = constructions;
    d["eras"] = eras;
    d["max_battalions"] = static_cast<std::int64_t>(content.rules.max_battalions);
    // Hours are turned into whole days and the remainder is dropped: 100 hours give 4 days, and
    // anything under 24 hours gives 0.
    d["training_days"] = static_cast<std::int64_t>(content.rules.training_hours / 24);
    return d;
  });
}

}  // namespace vardeck
