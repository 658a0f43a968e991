# Shared by the headless program's ctest scripts: RUN (the program) and DIR (a scratch folder,
# made empty here) must be given, and run(<arguments>) runs the program and fails the test
# when it does not succeed.
foreach(var RUN DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})

function(run)
  execute_process(COMMAND ${RUN} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vardeck_run ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()
