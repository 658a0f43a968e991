# The headless program's saves continue exactly: 30 days saved, then loaded and played 30 more,
# give the same file as 60 days in one run; and a run whose standard output fails still saves.
# (Saves that do not load are in the refusals' table.)
# Run by ctest with -DRUN=<vardeck_run> -DDIR=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/support/vardeck_run.cmake)

run(--days 30 --save ${DIR}/first/a.json)
run(--load ${DIR}/first/a.json --days 30 --save ${DIR}/b.json)
run(--days 60 --save ${DIR}/c.json)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/b.json ${DIR}/c.json RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "a game saved and continued differs from the game played through")
endif()

# A standard output that fails costs no file: the run plays on, writes the very save a run with
# a working output writes, then names the failure and exits with 1. The pipe is closed before
# the program starts: a wrapper fills it until the reader (which takes one line) has gone, then
# starts the program with the pipe's signal back at its default, which kills a process that
# does not ignore it; so the log's first write meets a closed pipe, however much a pipe holds.
run(--days 3 --save ${DIR}/straight.json)
function(expect_output_failed name rc err cause)
  if(NOT rc EQUAL 1 OR NOT err STREQUAL "vardeck_run: standard output: ${cause}\n")
    message(SEND_ERROR "a run whose standard output fails (${name}): exit ${rc}, '${err}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/${name}.json ${DIR}/straight.json
                  RESULT_VARIABLE differ)
  if(differ)
    message(SEND_ERROR "a run whose standard output fails (${name}) did not write the straight run's save")
  endif()
endfunction()
find_program(SH sh)
find_program(HEAD head)
if(SH AND HEAD)
  execute_process(COMMAND ${SH} -c "trap '' PIPE; echo first; while echo; do :; done 2>/dev/null; trap - PIPE; exec \"$0\" \"$@\""
                          ${RUN} --days 3 --save ${DIR}/piped.json
                  COMMAND ${HEAD} -n 1
                  RESULTS_VARIABLE rcs OUTPUT_QUIET ERROR_VARIABLE err)
  list(GET rcs 0 rc)
  expect_output_failed(piped "${rc}" "${err}" "Broken pipe")
else()
  message(STATUS "no sh or head: no run into a closed pipe")
endif()
if(EXISTS /dev/full)
  execute_process(COMMAND ${RUN} --days 3 --save ${DIR}/full.json OUTPUT_FILE /dev/full RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  expect_output_failed(full "${rc}" "${err}" "No space left on device")
endif()

file(REMOVE_RECURSE ${DIR})
