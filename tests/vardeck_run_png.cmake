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
file(REMOVE_RECURSE ${DIR})
