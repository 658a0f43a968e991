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
# Files of other names are no part of a pack, whatever they are: every row that reads "extra"
# reads past them (the pipe, if it were opened, would hold the run until its time limit).
file(CREATE_LINK nowhere ${DIR}/packs/extra/notes.toml SYMBOLIC)
file(MAKE_DIRECTORY ${DIR}/packs/extra/old.toml)
execute_process(COMMAND mkfifo ${DIR}/packs/extra/scratch.toml)
# A pack changed after a game was saved with it, keeping its id and version.
set(edited "id = \"edited\"\nname = \"Edited\"\nversion = \"1\"\nrequires = [\"base\"]\n[rules]\n")
file(WRITE ${DIR}/packs/edited/pack.toml "${edited}factory_output = 4500\n")
run(--pack ${DIR}/packs/edited --days 0 --save ${DIR}/edited.json)
file(WRITE ${DIR}/packs/edited/pack.toml "${edited}factory_output = 4600\n")
# Files with the names of pack files that are no regular files: a link to nothing, a loop of
# links, a pipe (never to be opened: it would wait for a writer) and a folder.
foreach(pack dangling loop fifo)
  file(WRITE ${DIR}/packs/${pack}/pack.toml
       "id = \"${pack}\"\nname = \"Odd\"\nversion = \"1\"\nrequires = [\"base\"]\n")
endforeach()
file(CREATE_LINK nowhere ${DIR}/packs/dangling/battalions.toml SYMBOLIC)
file(CREATE_LINK battalions.toml ${DIR}/packs/loop/battalions.toml SYMBOLIC)
execute_process(COMMAND mkfifo ${DIR}/packs/fifo/news.toml RESULT_VARIABLE no_pack_fifo)
file(MAKE_DIRECTORY ${DIR}/packs/folder/pack.toml)
# A pack whose value has the wrong type, first in load order ("early" before "extra"): the
# error is found in the merged tables and still names its folder.
file(WRITE ${DIR}/packs/early/pack.toml
     "id = \"early\"\nname = \"Early\"\nversion = \"1\"\nrequires = [\"base\"]\n[rules]\nfactory_output = \"lots\"\n")
# Content that does not fit together, from a pack that needs another one.
file(WRITE ${DIR}/packs/late/pack.toml
     "id = \"late\"\nname = \"Late\"\nversion = \"1\"\nrequires = [\"extra\"]\n[rules]\nfuel_resource = \"nowhere\"\n")
file(WRITE ${DIR}/corrupt.json "{\"version\":10}")
file(READ ${KEEP} saved)
string(REPLACE "{\"version\":11," "{\"version\":10," saved "${saved}")
file(WRITE ${DIR}/old-version.json "${saved}")
file(WRITE ${DIR}/file.txt "not a folder")
file(MAKE_DIRECTORY ${DIR}/pictures)
# Links: a loop, one to nothing used as a folder, and one to the existing save.
file(CREATE_LINK loop ${DIR}/loop SYMBOLIC)
file(CREATE_LINK ${DIR}/nowhere ${DIR}/dangling SYMBOLIC)
file(CREATE_LINK keep.json ${DIR}/keep-link.json SYMBOLIC)
execute_process(COMMAND mkfifo ${DIR}/pipe RESULT_VARIABLE no_fifo)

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
# A count too large for any number is told the bound from the date it would count from.
refused(2 "vardeck_run: --days 99999999999999999999 runs past the end of the game clock (at most 784351589195 days from 1936-01-01)\n"
        --days 99999999999999999999 --save ${KEEP})
refused(2 "vardeck_run: --days 99999999999999999999 runs past the end of the game clock (at most 784351589194 days from 1936-01-02)\n"
        --load ${KEEP} --days 99999999999999999999 --save ${KEEP})
refused(2 "vardeck_run: --news-png province 99999999999999999999 is too large" --news-png 99999999999999999999 x.png)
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
# Options that take one value, given twice: the later would silently take the earlier's place.
refused(2 "vardeck_run: --save given twice\nusage: " --days 1 --save ${KEEP} --save ${DIR}/fresh/b.json)
refused(2 "vardeck_run: --load given twice\n" --load ${KEEP} --load ${DIR}/foreign.json --save ${KEEP})
refused(2 "vardeck_run: --map-png given twice\n" --save ${KEEP} --map-png ${DIR}/fresh/a.png --map-png ${DIR}/fresh/b.png)
refused(2 "vardeck_run: --news-png given twice\n"
        --save ${KEEP} --news-png 5 ${DIR}/fresh/a.png --news-png 6 ${DIR}/fresh/b.png)
refused(2 "vardeck_run: --days given twice\n" --days 1 --save ${KEEP} --days 2)
refused(2 "vardeck_run: --seed given twice\n" --seed 1 --save ${KEEP} --seed 2)
# An empty name, which refused() cannot pass on: cmake drops empty arguments from a list.
foreach(option --load --save --map-png --news-png --pack)
  set(province)
  set(kind file)
  if(option STREQUAL "--news-png")
    set(province 5)
  elseif(option STREQUAL "--pack")
    set(kind folder)
  endif()
  execute_process(COMMAND ${RUN} --days 1 ${option} ${province} "" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^vardeck_run: ${option} needs a ${kind}, not an empty name\n")
    message(SEND_ERROR "vardeck_run ${option} '': exit ${rc}, '${err}'")
  endif()
endforeach()

# Saves to load.
refused(1 "vardeck_run: ${DIR}/missing.json: I/O error: No such file or directory\n"
        --load ${DIR}/missing.json --save ${KEEP})
refused(1 "vardeck_run: ${DIR}: I/O error: Is a directory\n" --load ${DIR} --save ${KEEP})
refused(1 "vardeck_run: ${DIR}/corrupt.json: corrupt save: missing field `params` at line 1 column 14\n"
        --load ${DIR}/corrupt.json --save ${KEEP})
refused(1 "vardeck_run: ${DIR}/old-version.json: unsupported save version 10 (expected 11)\n"
        --load ${DIR}/old-version.json --save ${KEEP})
refused(1 "vardeck_run: ${DIR}/foreign.json: save was made with content [base 0.1.0, extra 1] but [base 0.1.0] is loaded\n"
        --load ${DIR}/foreign.json --save ${KEEP})
refused(1 "vardeck_run: ${DIR}/edited.json: save was made with content [base 0.1.0, edited 1] but [base 0.1.0, edited 1] is loaded; the packs have the same ids and versions, but their files have changed since the game was saved\n"
        --pack ${DIR}/packs/edited --load ${DIR}/edited.json --save ${KEEP})

# Packs.
refused(1 "vardeck_run: pack ${DIR}/packs/headless: a content pack has no pack.toml\n"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/headless --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/broken: pack.toml: TOML parse error at line 1"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/broken --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/needy: pack 'needy' requires 'other', which is not installed\n"
        --pack ${DIR}/packs/needy --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/extra: content pack 'extra' is installed twice\n"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/extra --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/early: pack.toml: invalid type: string \"lots\", expected u64\n"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/early --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/late: invalid content: fuel resource 'nowhere' is not defined\n"
        --pack ${DIR}/packs/late --pack ${DIR}/packs/extra --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/missing: cannot read the folder: No such file or directory\n"
        --pack ${DIR}/packs/missing --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/dangling: battalions.toml: a symbolic link to nothing\n"
        --pack ${DIR}/packs/extra --pack ${DIR}/packs/dangling --save ${KEEP})
refused(1 "vardeck_run: pack ${DIR}/packs/loop: battalions.toml: Too many levels of symbolic links\n"
        --pack ${DIR}/packs/loop --save ${KEEP})
if(NOT no_pack_fifo)
  refused(1 "vardeck_run: pack ${DIR}/packs/fifo: news.toml: not a regular file\n" --pack ${DIR}/packs/fifo --save ${KEEP})
endif()
refused(1 "vardeck_run: pack ${DIR}/packs/folder: pack.toml: Is a directory\n" --pack ${DIR}/packs/folder --save ${KEEP})

# Files to write, refused before the first day; a refused run makes none of their folders.
refused(2 "vardeck_run: cannot write '${DIR}': Is a directory\n" --days 1 --save ${DIR})
refused(2 "vardeck_run: cannot write '/dev/null': not a regular file\n" --days 1 --save /dev/null)
refused(2 "vardeck_run: cannot write '${DIR}/file.txt/deeper/a.json': Not a directory\n"
        --days 1 --save ${DIR}/file.txt/deeper/a.json)
refused(2 "vardeck_run: cannot write '${DIR}/file.txt/m.png': Not a directory\n"
        --save ${DIR}/fresh/a.json --map-png ${DIR}/file.txt/m.png)
refused(2 "vardeck_run: cannot write '${DIR}/pictures': Is a directory\n"
        --save ${KEEP} --news-png 5 ${DIR}/fresh/news.png --map-png ${DIR}/pictures)
refused(2 "vardeck_run: cannot write '${DIR}/file.txt/news.png': Not a directory\n"
        --save ${KEEP} --map-png ${DIR}/fresh/map.png --news-png 5 ${DIR}/file.txt/news.png)
# Targets the run could not write at its end: a device, a pipe, a loop of links, and folders
# behind a link to nothing (there the folder cannot be made). A socket is refused the same way
# as the pipe; cmake cannot make one, so it has no row.
refused(2 "vardeck_run: cannot write '/dev/full': not a regular file\n" --days 1 --save ${KEEP} --map-png /dev/full)
if(no_fifo)
  message(STATUS "mkfifo is not available: no row for a named pipe")
else()
  refused(2 "vardeck_run: cannot write '${DIR}/pipe': not a regular file\n" --days 1 --save ${KEEP} --map-png ${DIR}/pipe)
endif()
refused(2 "vardeck_run: cannot write '${DIR}/loop': Too many levels of symbolic links\n"
        --days 1 --save ${KEEP} --news-png 5 ${DIR}/loop)
refused(2 "vardeck_run: cannot write '${DIR}/loop': Too many levels of symbolic links\n" --days 1 --save ${DIR}/loop)
refused(2 "vardeck_run: cannot write '${DIR}/loop/m.png': Too many levels of symbolic links\n"
        --days 1 --save ${KEEP} --map-png ${DIR}/loop/m.png)
refused(2 "vardeck_run: cannot write '${DIR}/dangling/a.json': '${DIR}/dangling' is a symbolic link to nothing\n"
        --days 1 --save ${DIR}/dangling/a.json)
refused(2 "vardeck_run: cannot write '${DIR}/dangling/deeper/m.png': '${DIR}/dangling' is a symbolic link to nothing\n"
        --days 1 --save ${KEEP} --map-png ${DIR}/dangling/deeper/m.png)
# Two outputs with one file, also through a link and for a file not there yet.
refused(2 "vardeck_run: --save and --map-png name the same file '${KEEP}'\n" --days 1 --save ${KEEP} --map-png ${KEEP})
refused(2 "vardeck_run: --save '${KEEP}' and --news-png '${DIR}/keep-link.json' name the same file\n"
        --days 1 --save ${KEEP} --news-png 5 ${DIR}/keep-link.json)
refused(2 "vardeck_run: --map-png '${DIR}/fresh/p.png' and --news-png '${DIR}/fresh/../fresh/p.png' name the same file\n"
        --days 1 --map-png ${DIR}/fresh/p.png --news-png 5 ${DIR}/fresh/../fresh/p.png)
refused(2 "vardeck_run: province 99999 does not exist: the map has "
        --save ${DIR}/fresh/a.json --news-png 99999 ${DIR}/fresh/news.png)

# What the writes at the end would meet, found before the first day. A picture may not replace
# the save being continued, also through a link; the run's own save may, continuing in place.
refused(2 "vardeck_run: --load and --map-png name the same file '${KEEP}'\n" --load ${KEEP} --days 1 --map-png ${KEEP})
refused(2 "vardeck_run: --load '${KEEP}' and --news-png '${DIR}/keep-link.json' name the same file\n"
        --load ${KEEP} --days 1 --news-png 5 ${DIR}/keep-link.json)
file(COPY_FILE ${KEEP} ${DIR}/continued.json)
run(--load ${DIR}/continued.json --days 1 --save ${DIR}/continued.json)
# One output where another needs a folder, either way round.
refused(2 "vardeck_run: --save '${DIR}/fresh/out/a.json' and --map-png '${DIR}/fresh/out' need '${DIR}/fresh/out' as a file and as a folder\n"
        --days 1 --save ${DIR}/fresh/out/a.json --map-png ${DIR}/fresh/out)
refused(2 "vardeck_run: --save '${DIR}/fresh/o' and --news-png '${DIR}/fresh/o/n.png' need '${DIR}/fresh/o' as a file and as a folder\n"
        --days 1 --save ${DIR}/fresh/o --news-png 5 ${DIR}/fresh/o/n.png)
# execute_process gives the program a pipe for standard output, which /dev/stdout then names.
refused(2 "vardeck_run: cannot write '/dev/stdout': not a regular file\n" --days 1 --map-png /dev/stdout)
# Folders that take no new file although access() tells root it may write there.
foreach(file /proc/x.json /sys/x.json)
  refused(2 "vardeck_run: cannot write '${file}': " --days 1 --save ${file})
endforeach()
# A file marked immutable cannot be renamed over, even by root.
file(WRITE ${DIR}/fixed.png "")
execute_process(COMMAND chattr +i ${DIR}/fixed.png RESULT_VARIABLE no_chattr OUTPUT_QUIET ERROR_QUIET)
if(no_chattr)
  message(STATUS "chattr +i is not available here: no row for an immutable file")
else()
  refused(2 "vardeck_run: cannot write '${DIR}/fixed.png': Operation not permitted\n" --days 1 --map-png ${DIR}/fixed.png)
  execute_process(COMMAND chattr -i ${DIR}/fixed.png)
endif()
# Another user's file in a folder with the sticky bit (as the system's temporary folder has)
# cannot be renamed over by an ordinary user: run as uid 65534 when the test runs as root.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_nobody setpriv --reuid=65534 --regid=65534 --clear-groups)
if(uid STREQUAL "0")
  execute_process(COMMAND ${as_nobody} ${RUN} --help RESULT_VARIABLE no_setpriv OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT uid STREQUAL "0" OR no_setpriv)
  message(STATUS "not root, or setpriv cannot run the program as uid 65534: no row for a sticky folder")
else()
  file(MAKE_DIRECTORY ${DIR}/sticky)
  file(WRITE ${DIR}/sticky/theirs.png "")
  execute_process(COMMAND chmod 1777 ${DIR}/sticky)
  execute_process(COMMAND chmod 0666 ${DIR}/sticky/theirs.png)
  set(as_user ${RUN})
  set(RUN ${as_nobody} ${as_user})
  refused(2 "vardeck_run: cannot write '${DIR}/sticky/theirs.png': Operation not permitted\n"
          --days 1 --map-png ${DIR}/sticky/theirs.png)
  set(RUN ${as_user})
endif()
file(REMOVE_RECURSE ${DIR})
