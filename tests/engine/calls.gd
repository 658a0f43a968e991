# The two ways a script reaches a method give the same results and the same game: a call
# typed as GDScript compiles it (a typed node and arguments of the declared types, which the
# engine hands over as a pointer call) and the same call through call() (a variant call).
extends SceneTree

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	var typed := VardeckGame.new()
	var dynamic := VardeckGame.new()
	t.ran("the changing methods", changing(typed, dynamic))
	t.ran("the reading methods", reading(typed))
	typed.free()
	dynamic.free()
	quit(t.finish())


# Images compare by what they hold; everything else as the engine compares values.
func plain(value):
	if value is Image:
		return [value.get_size(), value.get_format(), value.has_mipmaps(), value.get_data()]
	if value is Array:
		return value.map(plain)
	return value


func same(what: String, typed_result, dynamic_result) -> void:
	t.equal(what, plain(typed_result), plain(dynamic_result))


# The same orders to two nodes, typed to one and through call() to the other.
func changing(a: VardeckGame, b: VardeckGame):
	same("load_content", a.load_content([], 5), b.call("load_content", [], 5))
	a.new_game(7)
	b.call("new_game", 7)
	var capital: int = a.country_info(0).capital
	var state: int = a.province_info(capital).state
	a.declare_war(0, 1)
	b.call("declare_war", 0, 1)
	a.set_production(0, 0, 3)
	b.call("set_production", 0, 0, 3)
	a.queue_construction(0, state, 0)
	b.call("queue_construction", 0, state, 0)
	a.recruit(0, 0, capital)
	b.call("recruit", 0, 0, capital)
	a.add_template(0, "Screen", PackedInt32Array([2, 1]))
	b.call("add_template", 0, "Screen", PackedInt32Array([2, 1]))
	a.create_army(0)
	b.call("create_army", 0)
	a.set_player(0, -1)
	b.call("set_player", 0, -1)
	same("advance", a.advance(1.5, false, 3, 0), b.call("advance", 1.5, false, 3, 0))
	var ids: PackedInt64Array = a.unassigned_divisions(0)
	same("unassigned_divisions", ids, b.call("unassigned_divisions", 0))
	t.check("divisions to order", ids.size() > 0, str(ids))
	var army: int = a.armies_info(0)[0].id
	var some := ids.slice(0, 1)
	a.assign_to_army(0, army, some)
	b.call("assign_to_army", 0, army, some)
	a.assign_commander(0, army, -1)
	b.call("assign_commander", 0, army, -1)
	var target: int = a.country_info(1).capital
	same("move_divisions", a.move_divisions(0, some, target), b.call("move_divisions", 0, some, target))
	a.set_army_order(0, army, "hold", PackedInt64Array([capital]), -1)
	b.call("set_army_order", 0, army, "hold", PackedInt64Array([capital]), -1)
	a.stop_divisions(0, some)
	b.call("stop_divisions", 0, some)
	a.cancel_construction(0, 0)
	b.call("cancel_construction", 0, 0)
	a.annex(capital, 0)
	b.call("annex", capital, 0)
	same("advance, a day on", a.advance(1.0, false, 2, 0), b.call("advance", 1.0, false, 2, 0))
	same("demo_orders", a.demo_orders(0, 2), b.call("demo_orders", 0, 2))
	a.disband_army(0, army)
	b.call("disband_army", 0, army)
	same("demo_war", a.demo_war(2), b.call("demo_war", 2))
	# What the two games hold afterwards.
	same("date", a.date(), b.call("date"))
	same("economy", a.economy_info(0), b.call("economy_info", 0))
	same("army panel", a.army_info(0), b.call("army_info", 0))
	same("armies", a.armies_info(0), b.call("armies_info", 0))
	same("unit stacks", a.unit_stacks(false), b.call("unit_stacks", false))
	same("borders", a.info_images(0, -1, 0), b.call("info_images", 0, -1, 0))
	return true


# Every reading method and result kind, typed and through call() on the same node.
func reading(g: VardeckGame):
	var rows := [
		["content_info", [], g.content_info()],
		["map_size", [], g.map_size()],
		["province_map_image", [], g.province_map_image()],
		["elevation_image", [], g.elevation_image()],
		["info_images", [2, 5, 0], g.info_images(2, 5, 0)],
		["province_at", [800, 400], g.province_at(800, 400)],
		["country_labels", [], g.country_labels()],
		["capitals", [], g.capitals()],
		["news_map_image", [5, 32, 24], g.news_map_image(5, 32, 24)],
		["province_center", [5], g.province_center(5)],
		["date", [], g.date()],
		["country_count", [], g.country_count()],
		["province_info", [5], g.province_info(5)],
		["state_info", [3], g.state_info(3)],
		["country_info", [2], g.country_info(2)],
		["at_war", [1, 0], g.at_war(1, 0)],
		["economy_info", [0], g.economy_info(0)],
		["can_build", [0, 3, 1], g.can_build(0, 3, 1)],
		["army_info", [0], g.army_info(0)],
		["template_preview", [PackedInt32Array([2, 1, 0])], g.template_preview(PackedInt32Array([2, 1, 0]))],
		["unit_stacks", [true], g.unit_stacks(true)],
		["battle_markers", [], g.battle_markers()],
		["division_info", [1], g.division_info(1)],
		["armies_info", [1], g.armies_info(1)],
		["suggest_front", [1, 0], g.suggest_front(1, 0)],
		["commanders_info", [0], g.commanders_info(0)],
		["unassigned_divisions", [1], g.unassigned_divisions(1)],
		["division_exists", [1], g.division_exists(1)],
	]
	for row in rows:
		same(row[0], row[2], g.callv(row[0], row[1]))
	return true
