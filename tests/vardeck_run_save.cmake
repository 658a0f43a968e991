# The headless program's saves continue exactly: 30 days saved, then loaded and played 30 more,
# give the same file as 60 days in one run; an unreadable save fails with its text.
# Run by ctest with -DRUN=<vardeck_run> -DDIR=<scratch folder>.
foreach(var RUN DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR})

function(run)
  execute_process(COMMAND ${RUN} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vardeck_run ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()

run(--days 30 --save ${DIR}/first/a.json)
run(--load ${DIR}/first/a.json --days 30 --save ${DIR}/b.json)
run(--days 60 --save ${DIR}/c.json)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/b.json ${DIR}/c.json RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "a game saved and continued differs from the game played through")
endif()

execute_process(COMMAND ${RUN} --load ${DIR}/missing.json --days 1 RESULT_VARIABLE rc OUTPUT_QUIET
                ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "vardeck_run: I/O error: ")
  message(FATAL_ERROR "loading a missing save: exit ${rc}, '${err}'")
endif()
file(WRITE ${DIR}/bad.json "{\"version\":10}")
execute_process(COMMAND ${RUN} --load ${DIR}/bad.json --days 1 RESULT_VARIABLE rc OUTPUT_QUIET
                ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err STREQUAL "vardeck_run: corrupt save: missing field `params` at line 1 column 14\n")
  message(FATAL_ERROR "loading a corrupt save: exit ${rc}, '${err}'")
endif()
file(REMOVE_RECURSE ${DIR})
