# What the engine's class database shows of VardeckGame: a Node with exactly its 50 methods
# in registration order, their parameter names and types, their results, no default values,
# and the const flag on the 29 that only read the game (none of them vararg).
extends SceneTree

const I := TYPE_INT
const F := TYPE_FLOAT
const B := TYPE_BOOL
const S := TYPE_STRING
const A := TYPE_ARRAY
const D := TYPE_DICTIONARY
const P32 := TYPE_PACKED_INT32_ARRAY
const P64 := TYPE_PACKED_INT64_ARRAY
const NONE := TYPE_NIL
const IMAGE := TYPE_OBJECT

# name, [parameter name, type]..., result, read-only
const METHODS := [
	["load_content", [["packs", A], ["seed", I]], S, false],
	["new_game", [["seed", I]], NONE, false],
	["content_info", [], D, true],
	["save_game", [["path", S]], S, true],
	["load_game", [["path", S]], S, false],
	["map_size", [], TYPE_VECTOR2I, true],
	["province_map_image", [], IMAGE, true],
	["elevation_image", [], IMAGE, true],
	["info_images", [["mode", I], ["selected", I], ["player", I]], A, true],
	["province_at", [["x", I], ["y", I]], I, true],
	["country_labels", [], A, true],
	["capitals", [], A, true],
	["news_map_image", [["province", I], ["width", I], ["height", I]], IMAGE, true],
	["province_center", [["id", I]], TYPE_VECTOR2, true],
	["advance", [["delta", F], ["paused", B], ["speed", I], ["player", I]], D, false],
	["date", [], P32, true],
	["country_count", [], I, true],
	["province_info", [["id", I]], D, true],
	["state_info", [["id", I]], D, true],
	["country_info", [["id", I]], D, true],
	["at_war", [["a", I], ["b", I]], B, true],
	["economy_info", [["id", I]], D, true],
	["can_build", [["country", I], ["state", I], ["kind", I]], S, true],
	["army_info", [["id", I]], D, true],
	["template_preview", [["battalions", P32]], D, true],
	["unit_stacks", [["per_state", B]], A, true],
	["battle_markers", [], TYPE_PACKED_VECTOR2_ARRAY, true],
	["division_info", [["id", I]], D, true],
	["armies_info", [["country", I]], A, true],
	["set_army_order", [["country", I], ["army", I], ["kind", S], ["provinces", P64], ["province", I]], NONE, false],
	["suggest_front", [["country", I], ["army", I]], P64, true],
	["commanders_info", [["country", I]], A, true],
	["unassigned_divisions", [["country", I]], P64, true],
	["create_army", [["country", I]], NONE, false],
	["disband_army", [["country", I], ["army", I]], NONE, false],
	["assign_to_army", [["country", I], ["army", I], ["ids", P64]], NONE, false],
	["assign_commander", [["country", I], ["army", I], ["commander", I]], NONE, false],
	["division_exists", [["id", I]], B, true],
	["set_player", [["new", I], ["old", I]], NONE, false],
	["declare_war", [["country", I], ["target", I]], NONE, false],
	["annex", [["province", I], ["country", I]], NONE, false],
	["set_production", [["country", I], ["equipment", I], ["factories", I]], NONE, false],
	["queue_construction", [["country", I], ["state", I], ["kind", I]], NONE, false],
	["cancel_construction", [["country", I], ["index", I]], NONE, false],
	["recruit", [["country", I], ["template", I], ["province", I]], NONE, false],
	["add_template", [["country", I], ["name", S], ["battalions", P32]], NONE, false],
	["move_divisions", [["country", I], ["ids", P64], ["target", I]], D, false],
	["stop_divisions", [["country", I], ["ids", P64]], NONE, false],
	["demo_orders", [["player", I], ["days", I]], A, false],
	["demo_war", [["player", I]], A, false],
]

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	t.equal("base class", ClassDB.get_parent_class("VardeckGame"), &"Node")
	t.check("instantiable", ClassDB.can_instantiate("VardeckGame"))
	t.equal("own properties", ClassDB.class_get_property_list("VardeckGame", true), [])
	t.equal("own signals", ClassDB.class_get_signal_list("VardeckGame", true), [])
	t.equal("own constants", ClassDB.class_get_integer_constant_list("VardeckGame", true), PackedStringArray())

	var listed: Array = ClassDB.class_get_method_list("VardeckGame", true)
	t.equal("method count", listed.size(), METHODS.size())
	var consts := 0
	var varargs := 0
	for i in range(min(listed.size(), METHODS.size())):
		var m: Dictionary = listed[i]
		var want: Array = METHODS[i]
		if m.flags & METHOD_FLAG_CONST:
			consts += 1
		if m.flags & METHOD_FLAG_VARARG:
			varargs += 1
		var args := []
		for arg in m.args:
			args.append([arg.name, arg.type])
		t.equal("method %d's name" % (i + 1), m.name, want[0])
		t.equal("%s: parameters" % want[0], args, want[1])
		t.equal("%s: default values" % want[0], m.default_args, [])
		t.equal("%s: result type" % want[0], m["return"].type, want[2])
		if want[2] == IMAGE:
			t.equal("%s: result class" % want[0], m["return"].class_name, &"Image")
		var flags := METHOD_FLAG_NORMAL | (METHOD_FLAG_CONST if want[3] else 0)
		t.equal("%s: flags" % want[0], m.flags, flags)
	t.equal("const methods", consts, 29)
	t.equal("vararg methods", varargs, 0)
	quit(t.finish())
