# Runs one script of the engine test project in the headless engine. Copies the project into
# WORK/project, installs the real-binding build's extension into it (the manifest at res://,
# the library in res://bin/), registers the extension in .godot/extension_list.cfg itself (the
# engine's own import step crashes on exit), and runs
#   godot --headless --path WORK/project --script res://SCRIPT
# with the engine's home, data, config and cache folders under WORK. Passes when the engine
# exits with 0 within TIMEOUT seconds, its last "N passed, N failed" line has no failures,
# and the engine printed no error or warning lines but exactly those the script lists, in
# order, in its "# expect: <line>" comments.
# cmake -DGODOT=<engine> -DBUILD=<real-binding build> -DPROJECT=<tests/engine> -DWORK=<folder>
#       -DSCRIPT=<file.gd> [-DTIMEOUT=<seconds>] -P run.cmake
cmake_minimum_required(VERSION 3.23)
if(NOT TIMEOUT)
  set(TIMEOUT 120)
endif()

file(REMOVE_RECURSE ${WORK})
file(COPY ${PROJECT}/ DESTINATION ${WORK}/project PATTERN run.cmake EXCLUDE)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component vardeck_godot --prefix ${WORK}/project
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the extension into ${WORK}/project failed:\n${out}")
endif()
file(WRITE ${WORK}/project/.godot/extension_list.cfg "res://vardeck.gdextension\n")

set(home ${WORK}/home)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=${home}/data XDG_CONFIG_HOME=${home}/config
          XDG_CACHE_HOME=${home}/cache
          ${GODOT} --headless --path ${WORK}/project --script res://${SCRIPT}
  WORKING_DIRECTORY ${WORK}
  TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")

set(errors "")
if(NOT rc EQUAL 0)
  string(APPEND errors "\n  the engine ended with '${rc}', not 0 (limit ${TIMEOUT} s)")
endif()
string(REGEX MATCHALL "(^|\n)[0-9]+ passed, [0-9]+ failed(\n|$)" totals "${out}")
list(POP_BACK totals total)
string(STRIP "${total}" total)
if(NOT total MATCHES "^([0-9]+) passed, 0 failed$" OR CMAKE_MATCH_1 EQUAL 0)
  string(APPEND errors "\n  the closing line is '${total}', not 'N passed, 0 failed' with N above 0")
endif()

# The engine's error and warning lines against those the script expects.
file(STRINGS ${PROJECT}/${SCRIPT} expected REGEX "^# expect: ")
list(TRANSFORM expected REPLACE "^# expect: " "")
string(REGEX MATCHALL "(^|\n)(ERROR|WARNING|SCRIPT ERROR|SCRIPT WARNING|USER ERROR|USER WARNING): [^\n]*"
       printed "${out}")
list(TRANSFORM printed STRIP)
if(NOT printed STREQUAL expected)
  list(JOIN printed "\n    " printed_text)
  list(JOIN expected "\n    " expected_text)
  if(expected_text STREQUAL "")
    set(expected_text "(nothing)")
  endif()
  string(APPEND errors "\n  the engine printed\n    ${printed_text}\n  where the script expects\n    ${expected_text}")
endif()

if(errors)
  message(FATAL_ERROR "res://${SCRIPT}:${errors}")
endif()
