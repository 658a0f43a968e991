# A variant call with a float that has no int value where an int is taken fails before the
# method runs; the extension's error prints the float as the engine prints it, and the engine
# adds its own line. The runner checks the printed lines:
# expect: ERROR: VardeckGame.province_at: argument 1 (x): the float 9223372036854775808.0 has no int value
# expect: SCRIPT ERROR: Invalid type in function 'province_at' in base 'VardeckGame'. Cannot convert argument 1 from float to int.
extends SceneTree

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	var g := VardeckGame.new()
	t.equal("the call's function stopped there", beyond_int(g), null)
	t.equal("the same call with an int", g.province_at(-1, 0), -1)
	g.free()
	quit(t.finish())


# Untyped, so the engine makes a variant call.
func beyond_int(g):
	g.province_at(9223372036854775808.0, 0)
	return true
