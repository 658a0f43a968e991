# The checks of one test script: each counted, each failure printed with what was seen, and
# the closing line "N passed, N failed" that the test runner reads.
extends RefCounted

var passed := 0
var failed := 0


func check(what: String, ok: bool, detail := "") -> void:
	if ok:
		passed += 1
	else:
		failed += 1
		printerr("FAILED: ", what, "" if detail == "" else ": " + detail)


# Equal in type and value; containers compare element by element.
func equal(what: String, got, expected) -> void:
	var same: bool = typeof(got) == typeof(expected) and got == expected
	check(what, same, "got %s, expected %s" % [var_to_str(got), var_to_str(expected)])


# A part of the script that is meant to run to its end returns true there; a failed call
# inside it stops it, and it returns null instead.
func ran(what: String, result) -> void:
	check(what + " ran to its end", result == true)


# The closing line; the script quits with the code this returns.
func finish() -> int:
	print("%d passed, %d failed" % [passed, failed])
	return 0 if failed == 0 else 1
