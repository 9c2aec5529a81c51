# The install from a build folder where the static library was built and the shared one
# not (as building only the command-line decoder leaves it) stops before it copies
# anything, and names the build that makes what is missing.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P install-unbuilt.cmake
cmake_minimum_required(VERSION 3.16)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_BUILD_TYPE=Release
                        -DVEXILON_BUILD_TESTS=OFF -DVEXILON_BUILD_BENCH=OFF -DVEXILON_BUILD_TOOLS=OFF
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed (${rc}):\n${out}\n${err}")
endif()
# The static library, as built; the shared one is not.
file(WRITE ${WORK_DIR}/build/libvexilon.a "")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${WORK_DIR}/install
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the install of unbuilt libraries succeeded:\n${out}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${err}")
if(NOT said MATCHES "libvexilon\\.so[.0-9]* is not built, nothing was installed: build the libraries first \\(cmake --build ")
  message(FATAL_ERROR "the install does not name what is missing:\n${err}")
endif()
file(GLOB_RECURSE installed ${WORK_DIR}/install/*)
if(installed)
  message(FATAL_ERROR "the install stopped half-way, having installed: ${installed}")
endif()
