# jni.plain: the bridge as built for a desktop names no Android function, and runs in a
# plain JVM with nothing of Android present, its log lines going to standard error.
# Run as cmake -P with NM, BRIDGE (the library), JAVA, CLASSPATH, IMAGE and TEXT (a PNG
# and the text it holds), ARGS (further arguments of the Java program) and JVM_ENV
# (VAR=value entries for the JVM).
execute_process(COMMAND ${NM} -D --undefined-only ${BRIDGE} RESULT_VARIABLE status OUTPUT_VARIABLE undefined)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${BRIDGE}")
endif()
string(REGEX MATCHALL "[^ \n]*[Aa]ndroid[^ \n]*" android "${undefined}")
if(android)
  message(FATAL_ERROR "${BRIDGE} leaves Android functions undefined: ${android}")
endif()

get_filename_component(library_dir ${BRIDGE} DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${JVM_ENV}
                        ${JAVA} -Xcheck:jni -Djava.library.path=${library_dir} -cp ${CLASSPATH}
                        plainjvm.PlainJvmTest ${IMAGE} ${TEXT} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
message("${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Java program ended with ${status}")
endif()
# Without Android's log the time of the synchronous decode is a line on standard error,
# with the log's tag.
if(NOT err MATCHES "(^|\n)I/decoding time: : [0-9]+\n")
  message(FATAL_ERROR "no line \"I/decoding time: : N\" on standard error")
endif()
