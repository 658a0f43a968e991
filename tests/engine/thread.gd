# A node may be built on a worker thread (behind a loading screen, say) and then used from
# the engine's main thread, where every call belongs.
extends SceneTree

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	var worker := Thread.new()
	worker.start(func(): return VardeckGame.new())
	var g: VardeckGame = worker.wait_to_finish()
	t.ran("calls from the main thread", from_main(g))
	g.free()
	quit(t.finish())


func from_main(g: VardeckGame):
	t.equal("a reading call", g.date(), PackedInt32Array([1936, 1, 1, 0]))
	t.equal("a changing call", g.advance(1.0, false, 2, -1).new_day, true)
	t.equal("through call()", g.call("date"), PackedInt32Array([1936, 1, 2, 0]))
	return true
