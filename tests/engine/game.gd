# A game played through the node inside the engine: the default new game, the clock over
# some days, the queries, the map images, a command and a refused one, and a save written
# and loaded again. Each part runs in a function of its own, so that a call that fails stops
# only that part.
extends SceneTree

var t = preload("res://lib/check.gd").new()


func _init() -> void:
	var g := VardeckGame.new()
	t.ran("the new game", new_game(g))
	t.ran("the images", images(g))
	t.ran("the commands", commands(g))
	t.ran("the clock", clock(g))
	t.ran("saving and loading", save_and_load(g))
	g.free()
	quit(t.finish())


func new_game(g: VardeckGame):
	t.equal("start date", g.date(), PackedInt32Array([1936, 1, 1, 0]))
	t.equal("map size", g.map_size(), Vector2i(1600, 800))
	t.equal("countries", g.country_count(), 24)
	t.equal("a pixel left of the map", g.province_at(-1, 0), -1)
	var country: Dictionary = g.country_info(0)
	var capital: Dictionary = g.province_info(country.capital)
	t.equal("the capital's name", capital.name, country.capital_name)
	t.equal("the capital's owner and controller", [capital.owner, capital.controller], [0, 0])
	t.equal("the capital's province at its centre", g.province_at(int(g.province_center(country.capital).x),
			int(g.province_center(country.capital).y)), country.capital)
	t.equal("the capital's state holds it", g.state_info(capital.state).owner, 0)
	t.check("at peace", not g.at_war(0, 1))
	return true


func images(g: VardeckGame):
	var ids: Image = g.province_map_image()
	t.equal("province map", [ids.get_size(), ids.get_format(), ids.has_mipmaps()],
			[Vector2i(1600, 800), Image.FORMAT_RF, false])
	var elevation: Image = g.elevation_image()
	t.equal("elevation", [elevation.get_size(), elevation.get_format()], [Vector2i(1600, 800), Image.FORMAT_L8])
	var info: Array = g.info_images(0, -1, 0)
	t.equal("info images", info.map(func(i: Image): return [i.get_width(), i.get_format()]),
			[[1024, Image.FORMAT_RGBA8], [1024, Image.FORMAT_RGBAF]])
	var news: Image = g.news_map_image(g.country_info(0).capital, 64, 48)
	t.equal("newspaper map", [news.get_size(), news.get_format()], [Vector2i(64, 48), Image.FORMAT_RGB8])
	return true


func commands(g: VardeckGame):
	var foreign: int = g.country_info(1).capital
	g.recruit(0, 0, foreign)
	g.declare_war(0, 1)
	# A paused call applies the queue all the same and leaves the clock where it is.
	t.equal("the player's commands applied", g.advance(0.0, true, 0, 0), {
		"borders_changed": false, "new_day": false, "new_month": false,
		"events": [{"kind": "war_declared", "attacker": 0, "defender": 1}],
		"completed": [], "rejected": PackedStringArray(["divisions must be raised in own land provinces"]),
	})
	t.check("at war", g.at_war(0, 1) and g.at_war(1, 0))
	t.equal("enemies", g.country_info(0).enemies, PackedInt32Array([1]))
	g.recruit(0, 0, foreign)
	t.equal("no player, no rejections shown", g.advance(0.0, true, 0, -1).rejected, PackedStringArray())
	t.equal("the date after paused calls", g.date(), PackedInt32Array([1936, 1, 1, 0]))
	return true


func clock(g: VardeckGame):
	var day: Dictionary = g.advance(1.0, false, 2, 0)
	t.equal("one second at 24 hours a second", [g.date(), day.new_day, day.new_month],
			[PackedInt32Array([1936, 1, 2, 0]), true, false])
	g.advance(10.0, false, 4, -1)
	t.equal("480 hours at most in one call", g.date(), PackedInt32Array([1936, 1, 22, 0]))
	var month: Dictionary = g.advance(10.0, false, 4, -1)
	t.equal("into February", [g.date(), month.new_month], [PackedInt32Array([1936, 2, 11, 0]), true])
	t.equal("result keys in order", month.keys(),
			["borders_changed", "new_day", "new_month", "events", "completed", "rejected"])
	return true


func save_and_load(g: VardeckGame):
	# The methods take operating-system paths; the engine's user:// folder is made into one.
	var path := ProjectSettings.globalize_path("user://saves/game.json")
	var saved_date: PackedInt32Array = g.date()
	var saved_country: Dictionary = g.country_info(0)
	t.equal("save into a new folder", g.save_game(path), "")
	t.check("the save file", FileAccess.file_exists("user://saves/game.json"), path)
	g.advance(1.0, false, 2, -1)
	t.equal("load", g.load_game(path), "")
	t.equal("the loaded date", g.date(), saved_date)
	t.equal("the loaded country", g.country_info(0), saved_country)
	t.check("still at war", g.at_war(0, 1))
	var missing: String = g.load_game(ProjectSettings.globalize_path("user://saves/none.json"))
	t.check("a missing save", missing.begins_with("I/O error: "), missing)
	t.equal("the game after a failed load", g.date(), saved_date)
	return true
