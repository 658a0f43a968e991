/*
 * Builds a complete content pack in memory by overwriting tables of the base pack with one-entry
 * versions. The entries lean on each other by id: the template needs the battalion "men", which
 * needs "guns", which need "ore", so renaming one id means changing the table that names it.
 */
#include "support/packs.hpp"

#include <string>

#include "sim/content/base.hpp"

namespace vardeck::testing_packs {

PackSource minimal_pack() {
  PackSource pack = content::base_source();
  pack["resources.toml"] = "[[resource]]\nid = \"ore\"\nname = \"Ore\"\n";
  pack["equipment.toml"] = "[[equipment]]\nid = \"guns\"\nname = \"Guns\"\nunit = \"guns\"\ncost = 1\n"
                           "resources = { ore = 1 }\nai_weight = 1\nstart_share = 100\nstart_stock_per_million = 1\n";
  pack["battalions.toml"] = "[[battalion]]\nid = \"men\"\nname = \"Men\"\nmanpower = 1\nequipment = { guns = 1 }\n"
                            "speed = 2000\nattack = 1\ndefense = 1\nwidth = 1\nsymbol = \"infantry\"\nsupply = 1\n";
  pack["constructions.toml"] =
      "[[construction]]\nid = \"road\"\nname = \"Road\"\neffect = \"infrastructure\"\ncost = 1\n";
  pack["templates.toml"] =
      "[[template]]\nid = \"band\"\nname = \"Band\"\nrole = \"custom\"\nbattalions = { men = 1 }\n";
  pack["deposits.toml"] = "";
  const std::string fuel = "fuel_resource = \"oil\"";
  // at() and replace() throw if the manifest or this exact line is absent, so a reworded base
  // manifest stops the tests here.
  std::string& manifest = pack.at("pack.toml");
  manifest.replace(manifest.find(fuel), fuel.size(), "fuel_resource = \"\"");
  return pack;
}

}  // namespace vardeck::testing_packs
