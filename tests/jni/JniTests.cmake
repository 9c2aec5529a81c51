# The bridge's tests: Java programs in a real JVM with -Xcheck:jni, where any JNI
# warning fails the test. The JVM loads a copy of the bridge that links the host
# stand-ins of the Android functions (tests/android-host); the production bridge never
# links them.
if(NOT TARGET vexilon_jni)
  return()
endif()

file(GLOB _vx_host_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/android-host/*.cpp)
add_library(vexilon_jni_host SHARED $<TARGET_OBJECTS:vexilon_jni_objects> ${_vx_host_sources})
target_include_directories(vexilon_jni_host PRIVATE ${PROJECT_SOURCE_DIR}/src ${VEXILON_JNI_INCLUDE_DIRS})
target_link_libraries(vexilon_jni_host PRIVATE vexilon_shared Threads::Threads)
set_target_properties(vexilon_jni_host PROPERTIES OUTPUT_NAME vexilon_jni
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/jni-host UNITY_BUILD OFF)

if(NOT TARGET vexilon_android_standins)
  file(GLOB_RECURSE _vx_android_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/android/*.java)
  add_jar(vexilon_android_standins SOURCES ${_vx_android_sources} OUTPUT_NAME vexilon-android-standins)
endif()
file(GLOB_RECURSE _vx_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/com/*.java)
add_jar(vexilon_java_tests SOURCES ${_vx_test_sources} INCLUDE_JARS vexilon_java vexilon_android_standins
        OUTPUT_NAME vexilon-java-tests)
add_dependencies(vexilon-tests vexilon_jni vexilon_jni_host vexilon_java_tests vexilon-render)

# The images the Java tests decode, drawn from the committed dumps.
set(_vx_jni_images ${CMAKE_CURRENT_BINARY_DIR}/jni-images)
add_test(NAME jni.images COMMAND ${CMAKE_COMMAND} -E make_directory ${_vx_jni_images})
set_tests_properties(jni.images PROPERTIES FIXTURES_SETUP jni-images)
foreach(dump code128-gs1 aztec-latin1 aztec-gs1)
  add_test(NAME jni.images.${dump}
           COMMAND vexilon-render ${CMAKE_CURRENT_SOURCE_DIR}/data/dumps/${dump}.txt ${_vx_jni_images}/${dump}.pgm)
  set_tests_properties(jni.images.${dump} PROPERTIES FIXTURES_SETUP jni-images DEPENDS jni.images)
endforeach()

# The sanitizer build's library needs the ASan runtime loaded first in the JVM; the
# JVM's own signal handling and allocations stay its own (no SEGV handler, no leak
# report over the whole VM).
set(_vx_jni_env "")
if(VEXILON_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE _vx_libasan
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_vx_jni_env "LD_PRELOAD=${_vx_libasan}"
      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0")
endif()

get_target_property(_vx_jar vexilon_java JAR_FILE)
get_target_property(_vx_standins_jar vexilon_android_standins JAR_FILE)
get_target_property(_vx_tests_jar vexilon_java_tests JAR_FILE)
# A Java test program in a JVM of its own, with -Xcheck:jni, which reports misuse as
# warnings and carries on: any warning fails the test.
function(vx_add_jvm_test name class timeout)
  add_test(NAME ${name}
           COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=${CMAKE_CURRENT_BINARY_DIR}/jni-host
                   -cp "${_vx_jar}:${_vx_standins_jar}:${_vx_tests_jar}" com.vexilon.${class} ${_vx_jni_images})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED jni-images TIMEOUT ${timeout}
                       FAIL_REGULAR_EXPRESSION "WARNING|[Ww]arning:|FATAL|AddressSanitizer|runtime error"
                       ENVIRONMENT "${_vx_jni_env}")
endfunction()

vx_add_jvm_test(jni.bridge VexilonBridgeTest 300)
# Asynchronous decoding apart: its admission settings and worker threads stay out of
# the other tests.
vx_add_jvm_test(jni.async AsyncDecodingTest 600)
# The JVM ends while a callback still runs: a VM that waited for the worker would
# outlast the timeout.
vx_add_jvm_test(jni.async.exit AsyncExitTest 90)
# Every native method called with nulls, odd sizes, forged enumeration numbers,
# unregistered handles and callbacks the bridge cannot or must not call.
vx_add_jvm_test(jni.hostile HostileCallsTest 600)
