# The headless program's bad inputs, one row each: the exit status, the start of the message on
# standard error, and that nothing was played or written: the existing save given as --save (or
# --load) is byte-identical afterwards, and no folder of a refused output is left behind.
# Run by ctest with -DRUN=<vardeck_run> -DDIR=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/support/vardeck_run.cmake)

set(KEEP ${DIR}/keep.json)
run(--days 1 --save ${KEEP})
file(COPY_FILE ${KEEP} ${DIR}/keep.reference)

# Packs: one without a manifest, one whose manifest does not parse, one that needs a pack
# nobody gives, and a good one whose save the base content alone cannot load.
file(WRITE ${DIR}/packs/headless/resources.toml "")
file(WRITE ${DIR}/packs/broken/pack.toml "id = [\n")
file(WRITE ${DIR}/packs/needy/pack.toml "id = \"needy\"\nname = \"Needy\"\nversion = \"1\"\nrequires = [\"other\"]\n")
file(WRITE ${DIR}/packs/extra/pack.toml "id = \"extra\"\nname = \"Extra\"\nversion = \"1\"\nrequires = [\"base\"]\n")
run(--pack ${DIR}/packs/extra --days 0 --save ${DIR}/foreign.json)
file(WRITE ${DIR}/corrupt.json "{\"version\":10}")
file(WRITE ${DIR}/file.txt "not a folder")
file(MAKE_DIRECTORY ${DIR}/pictures)

function(refused status start)
  # A refusal that is missed would play on for ages: the time limit turns that into a failure.
  execute_process(COMMAND ${RUN} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  string(FIND "${err}" "${start}" at)
  if(NOT rc EQUAL status OR NOT at EQUAL 0)
    message(SEND_ERROR "vardeck_run ${ARGN}: exit ${rc}, '${err}'; expected ${status}, '${start}...'")
  endif()
  if(out MATCHES "World on")
    message(SEND_ERROR "vardeck_run ${ARGN} played before refusing")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${KEEP} ${DIR}/keep.reference RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "vardeck_run ${ARGN} changed the existing save")
  endif()
  if(EXISTS ${DIR}/fresh)
    message(FATAL_ERROR "vardeck_run ${ARGN} left the folder of a refused output behind")
  endif()
endfunction()

# The arguments themselves.
refused(2 "vardeck_run: --days needs a whole number, not '-1'\n" --days -1 --save ${KEEP})
refused(2 "vardeck_run: --days needs a whole number, not '18446744073709551616'" --days 18446744073709551616)
refused(2 "vardeck_run: --days needs a whole number, not 'ten'" --days ten --save ${KEEP})
refused(2 "vardeck_run: --days 9223372036854775807 runs past the end of the game clock (at most "
        --days 9223372036854775807 --save ${KEEP})
# A saved game counts from its own date.
refused(2 "vardeck_run: --days 784351589195 runs past the end of the game clock (at most 784351589194 days from 1936-01-02)\n"
        --load ${KEEP} --days 784351589195 --save ${KEEP})
refused(2 "vardeck_run: unknown argument '--speed'\nusage: " --speed 3 --save ${KEEP})
refused(2 "vardeck_run: --save needs a file\n" --days 1 --save)
refused(2 "vardeck_run: --news-png needs a province and a file\n" --save ${KEEP} --news-png 5)
refused(2 "vardeck_run: --seed cannot be used with --load: the save holds its own seed\n"
        --load ${KEEP} --seed 7 --save ${KEEP})

# Saves to load.
refused(1 "vardeck_run: ${DIR}/missing.json: I/O error: No such file or directory\n"
        --load ${DIR}/missing.json --save ${KEEP})
refused(1 "vardeck_run: ${DIR}: I/O error: Is a directory\n" --load ${DIR} --save ${KEEP})
refused(1 "vardeck_run: corrupt save: missing field `params` at line 1 column 14\n"
        --load ${DIR}/corrupt.json --save ${KEEP})
refused(1 "vardeck_run: save was made with content [base 0.1.0, extra 1] but [base 0.1.0] is loaded\n"
        --load ${DIR}/foreign.json --save ${KEEP})

# Packs.
refused(1 "vardeck_run: pack ${DIR}/packs/headless: a content pack has no pack.toml\n"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/headless --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/broken: pack.toml: TOML parse error at line 1"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/broken --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/needy: pack 'needy' requires 'other', which is not installed\n"
        --pack ${DIR}/packs/needy --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/extra: content pack 'extra' is installed twice\n"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/extra --save ${KEEP})
refused(1 "vardeck_run: cannot read the pack folder '${DIR}/packs/missing': No such file or directory\n"
        --pack ${DIR}/packs/missing --save ${KEEP})

# Files to write, refused before the first day; a refused run makes none of their folders.
refused(2 "vardeck_run: cannot write '${DIR}': Is a directory\n" --days 1 --save ${DIR})
refused(2 "vardeck_run: cannot write '/dev/null': not a regular file\n" --days 1 --save /dev/null)
refused(2 "vardeck_run: cannot write '${DIR}/file.txt/deeper/a.json': Not a directory\n"
        --days 1 --save ${DIR}/file.txt/deeper/a.json)
refused(2 "vardeck_run: cannot write '${DIR}/file.txt/m.png': Not a directory\n"
        --save ${DIR}/fresh/a.json --map-png ${DIR}/file.txt/m.png)
refused(2 "vardeck_run: cannot write '${DIR}/pictures': Is a directory\n"
        --save ${KEEP} --map-png ${DIR}/fresh/map.png --map-png ${DIR}/pictures)
refused(2 "vardeck_run: cannot write '${DIR}/file.txt/news.png': Not a directory\n"
        --save ${KEEP} --map-png ${DIR}/fresh/map.png --news-png 5 ${DIR}/file.txt/news.png)
refused(2 "vardeck_run: province 99999 does not exist: the map has "
        --save ${DIR}/fresh/a.json --news-png 99999 ${DIR}/fresh/news.png)
file(REMOVE_RECURSE ${DIR})
