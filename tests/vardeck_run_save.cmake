# The headless program's saves continue exactly: 30 days saved, then loaded and played 30 more,
# give the same file as 60 days in one run. (Saves that do not load are in the refusals' table.)
# Run by ctest with -DRUN=<vardeck_run> -DDIR=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/support/vardeck_run.cmake)

run(--days 30 --save ${DIR}/first/a.json)
run(--load ${DIR}/first/a.json --days 30 --save ${DIR}/b.json)
run(--days 60 --save ${DIR}/c.json)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/b.json ${DIR}/c.json RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "a game saved and continued differs from the game played through")
endif()

file(REMOVE_RECURSE ${DIR})
