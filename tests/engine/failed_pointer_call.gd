# A typed call past the province table is a pointer call: the extension prints its one error
# and leaves the result as the engine prepared it (an empty Dictionary); the engine reports
# nothing of its own and the function goes on. The runner checks the printed line:
# expect: ERROR: VardeckGame.province_info: province 4294967295 does not exist: the map has 1248 provinces
extends SceneTree

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	var g := VardeckGame.new()
	t.equal("the function after the failed call", past_the_table(g), {})
	t.equal("the next call", g.date(), PackedInt32Array([1936, 1, 1, 0]))
	g.free()
	quit(t.finish())


func past_the_table(g: VardeckGame):
	var info: Dictionary = g.province_info(-1)
	return info
