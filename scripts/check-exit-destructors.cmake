# Checks that no object of the library registers a destructor to run at exit, as a
# static object with a non-trivial destructor does. The asynchronous road's workers are
# detached and may still be decoding while the process exits, so everything they can
# read must outlive exit: such statics are kept as heap objects that are never destroyed
# (`static const auto* const table = new Table(...)`; at namespace scope a reference to
# one), which LeakSanitizer counts as reachable.
#
#   cmake -DNM=nm -DLIBRARY=libvexilon.a -P scripts/check-exit-destructors.cmake
#
# (CTest runs it as engine.no-exit-destructors.) Prints every object file of the archive
# that registers such a destructor and fails; succeeds when none does.
cmake_minimum_required(VERSION 3.16)

execute_process(COMMAND ${NM} -A ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(offenders "")
foreach(line IN LISTS lines)
  # "archive:member.o:   U __cxa_atexit": the member calls the registration itself.
  if(line MATCHES "^[^:]*:([^:]+):[ \t]+U __cxa_atexit$")
    list(APPEND offenders "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(offenders)
  list(REMOVE_DUPLICATES offenders)
  foreach(o IN LISTS offenders)
    message("${o}: a static object with a destructor that runs at exit")
  endforeach()
  message(FATAL_ERROR "keep these statics as never-destroyed heap objects")
endif()
