# A variant call past the province table fails: the extension prints its one error, the
# engine adds its own call-error line and stops the function that made the call (not its
# caller), and the node answers the next call as before. The runner checks the printed lines:
# expect: ERROR: VardeckGame.province_info: province 4294967295 does not exist: the map has 1248 provinces
# expect: SCRIPT ERROR: Invalid call. Nonexistent function 'province_info' in base 'VardeckGame'.
extends SceneTree

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	var g := VardeckGame.new()
	var before: Dictionary = g.province_info(0)
	g.declare_war(0, 1)
	t.equal("the call's function stopped there", past_the_table(g), null)
	t.equal("the next reading call", g.province_info(0), before)
	t.equal("the queue the failed call left", g.advance(0.0, true, 0, 0).events,
			[{"kind": "war_declared", "attacker": 0, "defender": 1}])
	g.free()
	quit(t.finish())


# Untyped, so the engine makes a variant call.
func past_the_table(g):
	g.province_info(-1)
	return true
