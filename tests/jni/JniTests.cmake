# The bridge's tests: Java programs in a real JVM with -Xcheck:jni, where any JNI
# warning fails the test. Most run a copy of the bridge (with the test natives of
# HostSupport.cpp) beside host stand-ins of Android's log and bitmap libraries
# (tests/android-host), built under the platform's names liblog.so and
# libjnigraphics.so; the copy links them, and the bridge, which looks those functions
# up when it loads, finds and uses them. jni.plain runs the production bridge in a
# plain JVM with nothing of Android present.
if(NOT TARGET vexilon_jni)
  return()
endif()

set(_vx_host ${PROJECT_SOURCE_DIR}/tests/android-host)
add_library(vexilon_android_log SHARED ${_vx_host}/AndroidLog.cpp)
add_library(vexilon_android_bitmap SHARED ${_vx_host}/AndroidBitmap.cpp)
foreach(standin vexilon_android_log vexilon_android_bitmap)
  target_include_directories(${standin} PRIVATE ${PROJECT_SOURCE_DIR}/src ${VEXILON_JNI_INCLUDE_DIRS})
  set_target_properties(${standin} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/jni-host
                        UNITY_BUILD OFF)
endforeach()
set_target_properties(vexilon_android_log PROPERTIES OUTPUT_NAME log)
set_target_properties(vexilon_android_bitmap PROPERTIES OUTPUT_NAME jnigraphics)

add_library(vexilon_jni_host SHARED $<TARGET_OBJECTS:vexilon_jni_objects> ${_vx_host}/HostSupport.cpp)
target_include_directories(vexilon_jni_host PRIVATE ${PROJECT_SOURCE_DIR}/src ${VEXILON_JNI_INCLUDE_DIRS})
# Both stand-ins become dependencies of the copy, whether it calls them or not (the
# linker would drop the bitmap one), so that they are loaded with it.
target_link_libraries(vexilon_jni_host PRIVATE vexilon_shared Threads::Threads ${CMAKE_DL_LIBS}
                      "-Wl,--push-state,--no-as-needed" vexilon_android_log vexilon_android_bitmap
                      "-Wl,--pop-state")
set_target_properties(vexilon_jni_host PROPERTIES OUTPUT_NAME vexilon_jni
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/jni-host UNITY_BUILD OFF)

if(NOT TARGET vexilon_android_standins)
  file(GLOB_RECURSE _vx_android_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/android/*.java)
  add_jar(vexilon_android_standins SOURCES ${_vx_android_sources} OUTPUT_NAME vexilon-android-standins)
endif()
file(GLOB_RECURSE _vx_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/com/*.java)
add_jar(vexilon_java_tests SOURCES ${_vx_test_sources} INCLUDE_JARS vexilon_java vexilon_android_standins
        OUTPUT_NAME vexilon-java-tests)
add_jar(vexilon_plain_jvm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/plain/plainjvm/PlainJvmTest.java
        INCLUDE_JARS vexilon_java OUTPUT_NAME vexilon-plain-jvm-test)
add_dependencies(vexilon-tests vexilon_jni vexilon_jni_host vexilon_java_tests vexilon_plain_jvm_test vexilon-render)

# The images the Java tests decode, drawn from the committed dumps.
set(_vx_jni_images ${CMAKE_CURRENT_BINARY_DIR}/jni-images)
add_test(NAME jni.images COMMAND ${CMAKE_COMMAND} -E make_directory ${_vx_jni_images})
set_tests_properties(jni.images PROPERTIES FIXTURES_SETUP jni-images)
foreach(dump code128-gs1 aztec-latin1 aztec-gs1 qr-sjis-bytes)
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

# The production bridge in a plain JVM: vexilon.jar, the library, and a program that
# decodes a PNG both ways (tests/jni/PlainJvm.cmake); then again with the Java class of
# the Android bitmap present, which the bridge must refuse without the bitmap functions.
get_target_property(_vx_plain_jar vexilon_plain_jvm_test JAR_FILE)
foreach(variant plain plain.bitmap)
  set(_vx_classpath "${_vx_jar}:${_vx_plain_jar}")
  set(_vx_args "")
  if(variant STREQUAL "plain.bitmap")
    set(_vx_classpath "${_vx_classpath}:${_vx_standins_jar}")
    set(_vx_args "--bitmap")
  endif()
  add_test(NAME jni.${variant}
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBRIDGE=$<TARGET_FILE:vexilon_jni>
                   -DJAVA=${Java_JAVA_EXECUTABLE} -DCLASSPATH=${_vx_classpath}
                   -DIMAGE=${PROJECT_SOURCE_DIR}/tests/data/images/code128-hello.png -DTEXT=Hello
                   -DARGS=${_vx_args} "-DJVM_ENV=${_vx_jni_env}" -P ${CMAKE_CURRENT_LIST_DIR}/PlainJvm.cmake)
  set_tests_properties(jni.${variant} PROPERTIES TIMEOUT 300
                       FAIL_REGULAR_EXPRESSION "WARNING|[Ww]arning:|FATAL|AddressSanitizer|runtime error")
endforeach()
