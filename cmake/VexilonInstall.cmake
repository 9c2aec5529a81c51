# cmake --install: the static and the shared library, the public headers under
# include/vexilon, the CMake package (find_package(Vexilon), targets Vexilon::vexilon and
# Vexilon::vexilon_static) and vexilon.pc for pkg-config.
include(CMakePackageConfigHelpers)

set(VEXILON_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vexilon)

# A build folder where only some targets were built (the command-line decoder and the
# static library it links, say) would install the static library and then stop at the
# shared one: the install stops before copying anything instead, and names the build
# that makes what is missing.
install(CODE "
  foreach(library \"$<TARGET_FILE:vexilon>\" \"$<TARGET_FILE:vexilon_shared>\")
    if(NOT EXISTS \"\${library}\")
      message(FATAL_ERROR \"\${library} is not built, nothing was installed: build the libraries first \"
                          \"(cmake --build ${PROJECT_BINARY_DIR} --target vexilon vexilon_shared)\")
    endif()
  endforeach()")
install(TARGETS vexilon vexilon_shared EXPORT VexilonTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${VEXILON_PUBLIC_HEADER_FILES} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexilon)
install(EXPORT VexilonTargets NAMESPACE Vexilon:: DESTINATION ${VEXILON_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VexilonConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/VexilonConfig.cmake INSTALL_DESTINATION ${VEXILON_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VexilonConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VexilonConfig.cmake ${PROJECT_BINARY_DIR}/VexilonConfigVersion.cmake
        DESTINATION ${VEXILON_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so the install prefix may be chosen
# at install time.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VEXILON_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VEXILON_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH up /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(VEXILON_PC_PREFIX "\${pcfiledir}/${up}")
  set(VEXILON_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VEXILON_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(VEXILON_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vexilon.pc.in ${PROJECT_BINARY_DIR}/vexilon.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexilon.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
