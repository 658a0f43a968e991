# Two ways another project takes in the library, run by ctest:
# - MODE=install: installs the built library into a scratch prefix, then configures, builds
#   and runs the consumer project against that prefix alone;
# - MODE=subdirectory: configures the consumer with the library's source folder added by
#   add_subdirectory (a parent that has BUILD_TESTING on) and generates the embedded base
#   pack there, which must hold every file of content/base. Building the whole library a
#   second time would add little: the build tree's own programs link it already.
foreach(var MODE VARDECK_SOURCE VARDECK_BUILD CONSUMER_SOURCE WORK GENERATOR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT CONFIG)
  set(CONFIG Release)
endif()
file(REMOVE_RECURSE ${WORK})
set(configure ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK}/build -G ${GENERATOR}
              -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG})

if(MODE STREQUAL "install")
  set(prefix ${WORK}/prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${VARDECK_BUILD} --prefix ${prefix} --config ${CONFIG}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${configure} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  # Found in the scratch prefix, not in the build tree nor a copy installed on the machine.
  file(STRINGS ${WORK}/build/CMakeCache.txt found REGEX "^vardeck_DIR:")
  string(FIND "${found}" "${prefix}/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the consumer found vardeck outside the scratch prefix: ${found}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --config ${CONFIG}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WORK}/build/consumer COMMAND_ERROR_IS_FATAL ANY)
elseif(MODE STREQUAL "subdirectory")
  execute_process(COMMAND ${configure} -DVARDECK_SOURCE=${VARDECK_SOURCE} -DBUILD_TESTING=ON
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --config ${CONFIG} --target vardeck_base_pack
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${WORK}/build/vardeck/sim/generated/base_pack.cpp embedded)
  file(GLOB pack_files RELATIVE ${VARDECK_SOURCE}/content/base ${VARDECK_SOURCE}/content/base/*.toml)
  list(LENGTH pack_files count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no files in ${VARDECK_SOURCE}/content/base")
  endif()
  foreach(f ${pack_files})
    string(FIND "${embedded}" "{\"${f}\", R\"VARDECK_TOML(" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the base pack embedded under add_subdirectory lacks ${f}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "MODE is install or subdirectory, not '${MODE}'")
endif()
