# The package test: installs the built library into WORK_DIR/install, builds the consumer
# project against it with CMake (shared and static) and with pkg-config, and decodes IMAGE
# with each program. With SUBPROJECT set, it only configures a project that adds the
# source tree as a subdirectory.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DTESTS_DIR=... -DIMAGE=... -DVERSION=... -DCXX=... [-DFLAGS=...]
#         [-DSOURCE_DIR=... -DSUBPROJECT=ON] -P run-consumer.cmake
cmake_minimum_required(VERSION 3.16)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The program must print the version and the symbol, and nothing else.
function(expect_decoded program)
  run(${ARGN} ${program} ${IMAGE})
  if(NOT out STREQUAL "version ${VERSION}\nCode 128: Hello\n")
    message(FATAL_ERROR "${program} printed:\n${out}")
  endif()
  message(STATUS "${program}: ${out}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(configure ${CMAKE_COMMAND} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")

if(SUBPROJECT)
  run(${configure} -S ${TESTS_DIR}/subproject -B ${WORK_DIR}/build -DVEXILON_SOURCE_DIR=${SOURCE_DIR})
  return()
endif()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/install)

# Every file an installed header names (in an include or a comment: a header, or a
# source file a comment points a reader to) is one the install holds, under the name a
# caller includes it by.
file(GLOB installed_headers ${WORK_DIR}/install/include/vexilon/*.h)
if(NOT installed_headers)
  message(FATAL_ERROR "no headers under ${WORK_DIR}/install/include/vexilon")
endif()
foreach(header IN LISTS installed_headers)
  file(READ ${header} text)
  string(REGEX MATCHALL "[A-Za-z0-9_]+/[A-Za-z0-9_]+\\.(hpp|h|cpp|cc|c)" named "${text}")
  foreach(path IN LISTS named)
    if(NOT EXISTS ${WORK_DIR}/install/include/${path})
      message(FATAL_ERROR "${header} names ${path}, which the install does not hold")
    endif()
  endforeach()
endforeach()
run(${configure} -S ${TESTS_DIR}/consumer -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${WORK_DIR}/install)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
expect_decoded(${WORK_DIR}/build/consumer)
expect_decoded(${WORK_DIR}/build/consumer_static)

# pkg-config: the flags of vexilon.pc alone build the program against the shared library.
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB pc_file ${WORK_DIR}/install/lib*/pkgconfig/vexilon.pc ${WORK_DIR}/install/lib/*/pkgconfig/vexilon.pc)
if(NOT pc_file)
  message(FATAL_ERROR "no vexilon.pc under ${WORK_DIR}/install")
endif()
get_filename_component(pc_dir ${pc_file} DIRECTORY)
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} ${PKG_CONFIG} --cflags --libs vexilon)
separate_arguments(pc_flags UNIX_COMMAND "${out}")
separate_arguments(extra UNIX_COMMAND "${FLAGS}")
run(${CXX} -std=c++17 ${extra} ${TESTS_DIR}/consumer/consumer.cpp ${pc_flags} -o ${WORK_DIR}/consumer_pc)
expect_decoded(${WORK_DIR}/consumer_pc ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir})
