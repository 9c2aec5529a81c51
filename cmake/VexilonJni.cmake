# The Java bridge: the jar of com.vexilon.Vexilon (java/) and the native library the
# JVM loads, vexilon_jni (src/jni over the shared library). Built when a JDK is found;
# VEXILON_ANDROID_JAR names the android.jar to compile against, and without it the
# Android classes the SDK names come from the stand-ins of the test tree.
option(VEXILON_JNI "Build the Java bridge when a JDK is found" ON)
if(NOT VEXILON_JNI OR VEXILON_FUZZ)
  return()
endif()

find_package(Java 1.8 COMPONENTS Development QUIET)
if(NOT Java_FOUND)
  message(STATUS "Java bridge: no JDK found, not built")
  return()
endif()
include(UseJava)
# FindJNI looks under JAVA_HOME, which is not always set: take it from javac.
if(NOT ANDROID AND NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(_vx_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_vx_java_home "${_vx_javac}" DIRECTORY)
  get_filename_component(_vx_java_home "${_vx_java_home}" DIRECTORY)
  set(JAVA_HOME "${_vx_java_home}")
endif()
if(NOT ANDROID)
  find_package(JNI QUIET)
  if(NOT JAVA_INCLUDE_PATH OR NOT JAVA_INCLUDE_PATH2)
    message(STATUS "Java bridge: no jni.h found, not built")
    return()
  endif()
  set(VEXILON_JNI_INCLUDE_DIRS ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
endif()

# The Android classes of the native method signatures, for compiling only.
set(VEXILON_ANDROID_JAR "" CACHE FILEPATH "android.jar to compile the Java sources against")
if(VEXILON_ANDROID_JAR)
  set(_vx_android_classes ${VEXILON_ANDROID_JAR})
else()
  file(GLOB_RECURSE _vx_android_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/jni/java/android/*.java)
  add_jar(vexilon_android_standins SOURCES ${_vx_android_sources} OUTPUT_NAME vexilon-android-standins)
  set(_vx_android_classes vexilon_android_standins)
endif()

file(GLOB_RECURSE VEXILON_JAVA_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/java/*.java)
add_jar(vexilon_java SOURCES ${VEXILON_JAVA_SOURCES} INCLUDE_JARS ${_vx_android_classes} OUTPUT_NAME vexilon)

file(GLOB_RECURSE VEXILON_JNI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/jni/*.cpp)
add_library(vexilon_jni_objects OBJECT ${VEXILON_JNI_SOURCES})
target_include_directories(vexilon_jni_objects PRIVATE ${PROJECT_SOURCE_DIR}/src ${VEXILON_JNI_INCLUDE_DIRS})
set_target_properties(vexilon_jni_objects PROPERTIES UNITY_BUILD OFF)

# What the JVM loads (System.loadLibrary("vexilon_jni")). On Android it links the
# platform's bitmap and log libraries; elsewhere it names none of their functions and
# looks them up when it loads (jni/AndroidPlatform.cpp), so that any JVM can load it.
add_library(vexilon_jni SHARED $<TARGET_OBJECTS:vexilon_jni_objects>)
target_link_libraries(vexilon_jni PRIVATE vexilon_shared ${CMAKE_DL_LIBS})
if(ANDROID)
  target_link_libraries(vexilon_jni PRIVATE jnigraphics log)
endif()
