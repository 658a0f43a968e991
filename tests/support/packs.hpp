#pragma once
// Content packs built in code for tests that need content of another shape than the base
// pack's.
#include "sim/content.hpp"

namespace vardeck::testing_packs {

// The base pack cut down to the smallest content a game runs on: one resource, equipment,
// battalion, construction and template, no deposits and no fuel.
PackSource minimal_pack();

}  // namespace vardeck::testing_packs
