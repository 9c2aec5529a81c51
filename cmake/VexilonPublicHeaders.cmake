# vexilon_public_headers(OUT_DIR HEADER...): copies the named headers of src/ into one
# folder, each include of another of them turned into an include of its neighbour, so
# that a caller needs only OUT_DIR's parent on its include path (#include <vexilon/...>),
# and each mention of one in a comment (records/Config.h) turned into the name a caller
# includes it by (vexilon/Config.h). Fails when a public header includes a project
# header that is not public. Runs at configure time; editing a public header configures
# again.
function(vexilon_public_headers out_dir)
  set(public ${ARGN})
  set(names "")
  foreach(header IN LISTS public)
    get_filename_component(name ${header} NAME)
    if(name IN_LIST names)
      message(FATAL_ERROR "public headers: two named ${name}")
    endif()
    list(APPEND names ${name})
  endforeach()

  foreach(header IN LISTS public)
    set(source ${PROJECT_SOURCE_DIR}/src/${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" included "${line}")
      if(NOT included IN_LIST public)
        message(FATAL_ERROR "public header ${header} includes ${included}, which is not public")
      endif()
      get_filename_component(name ${included} NAME)
      string(REPLACE "${line}" "#include \"${name}\"" text "${text}")
    endforeach()
    get_filename_component(folder ${out_dir} NAME)
    foreach(other IN LISTS public)
      get_filename_component(name ${other} NAME)
      string(REPLACE "${other}" "${folder}/${name}" text "${text}")
    endforeach()
    get_filename_component(name ${header} NAME)
    file(WRITE ${out_dir}.staging/${name} "${text}")
    # Rewritten only when it changed, so that nothing recompiles for nothing.
    configure_file(${out_dir}.staging/${name} ${out_dir}/${name} COPYONLY)
  endforeach()
  set(files "")
  foreach(name IN LISTS names)
    list(APPEND files ${out_dir}/${name})
  endforeach()
  set(VEXILON_PUBLIC_HEADER_FILES ${files} PARENT_SCOPE)
endfunction()
