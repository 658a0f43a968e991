# The headless program's pictures: --map-png and --news-png write PNG files of the map's size
# and of the newspaper's, making missing folders; a province the map does not have is refused
# before the run.
# Run by ctest with -DRUN=<vardeck_run> -DDIR=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/support/vardeck_run.cmake)

execute_process(COMMAND ${RUN} --days 2 --map-png ${DIR}/map.png --news-png 5 ${DIR}/news.png
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vardeck_run with pictures failed (${rc}): ${err}")
endif()

# The PNG signature, then the header chunk with width and height (big-endian) and 8-bit RGB.
function(expect_png file width_hex height_hex)
  file(READ ${file} head HEX LIMIT 26)
  set(want "89504e470d0a1a0a0000000d49484452${width_hex}${height_hex}0802")
  if(NOT head STREQUAL want)
    message(FATAL_ERROR "${file} starts with ${head}, not ${want}")
  endif()
endfunction()
expect_png(${DIR}/map.png 00000640 00000320)  # 1600 x 800
expect_png(${DIR}/news.png 00000100 00000100)  # 256 x 256

execute_process(COMMAND ${RUN} --days 1 --news-png 99999 ${DIR}/none.png RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "vardeck_run: province 99999 does not exist" OR EXISTS ${DIR}/none.png)
  message(FATAL_ERROR "an unknown province: exit ${rc}, '${err}'")
endif()
# Missing folders on the way are made, also those of the file a dangling link names: the
# picture goes where the link points, as its check before the run assumed.
file(CREATE_LINK ${DIR}/linked/deeper/news.png ${DIR}/news-link.png SYMBOLIC)
execute_process(COMMAND ${RUN} --days 0 --map-png ${DIR}/no/such/folder/map.png --news-png 5 ${DIR}/news-link.png
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pictures in missing folders: exit ${rc}, '${err}'")
endif()
expect_png(${DIR}/no/such/folder/map.png 00000640 00000320)
expect_png(${DIR}/linked/deeper/news.png 00000100 00000100)

# A write that fails part of the way (here the file size limit, which binds root too) leaves
# the older file whole, removes the temporary file and says which file and why; the save is
# written the same way. The program is started with the limit's signal as it comes, which kills
# a process unless the process itself ignores it.
find_program(SH sh)
if(SH)
  file(MAKE_DIRECTORY ${DIR}/limited)
  run(--days 0 --map-png ${DIR}/limited/old.png --save ${DIR}/limited/old.json)
  foreach(case "--map-png;old.png;cannot write '${DIR}/limited/old.png': File too large"
               "--save;old.json;${DIR}/limited/old.json: I/O error: File too large")
    list(GET case 0 option)
    list(GET case 1 name)
    list(GET case 2 message)
    file(SHA256 ${DIR}/limited/${name} before)
    execute_process(COMMAND ${SH} -c "trap - XFSZ; ulimit -f 8; exec \"$0\" \"$@\"" ${RUN} --days 1 ${option}
                            ${DIR}/limited/${name}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    file(SHA256 ${DIR}/limited/${name} after)
    if(NOT rc EQUAL 1 OR NOT err STREQUAL "vardeck_run: ${message}\n")
      message(SEND_ERROR "a write over the size limit: exit ${rc}, '${err}'")
    endif()
    if(NOT before STREQUAL after)
      message(SEND_ERROR "a failed write of ${name} damaged the older file")
    endif()
  endforeach()
  file(GLOB left RELATIVE ${DIR}/limited ${DIR}/limited/*)
  list(SORT left)
  if(NOT left STREQUAL "old.json;old.png")
    message(SEND_ERROR "failed writes left files behind: ${left}")
  endif()
endif()
file(REMOVE_RECURSE ${DIR})
