#pragma once
// What the simulation reports, as the dictionaries the scripts receive: one per event, kind
// first and then the kind's own keys in a fixed order; one per completed construction.
#include <godot_cpp/variant/dictionary.hpp>

#include "sim/report.hpp"

namespace vardeck::ext {

// {"kind": the kind's name, then the kind's fields}; ids and counts as ints, names as Strings.
godot::Dictionary event_dict(const Event& event);

// {"country", "state", "kind"}, all ints.
godot::Dictionary completed_dict(const Completed& completed);

}  // namespace vardeck::ext
