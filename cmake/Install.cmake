# Install rules and the package files a host program finds the component by:
# the library with its headers, the tools and their manual pages, a CMake
# package (tvstd::tvstd) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS tvstd EXPORT tvstdTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tvstd DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # The list with the decorated names too, from which other linkers make their
  # import library.
  install(FILES ${TVSTD_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME TV553STD.def)
endif()

if(TARGET tvhost)
  install(TARGETS tvhost tvstd_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/host/tvhost.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET tvstd_man)
    install(FILES ${PROJECT_BINARY_DIR}/tvstd.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tvstd)
install(EXPORT tvstdTargets NAMESPACE tvstd:: DESTINATION ${_config_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tvstdConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tvstdConfig.cmake INSTALL_DESTINATION ${_config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tvstdConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tvstdConfig.cmake ${PROJECT_BINARY_DIR}/tvstdConfigVersion.cmake
        DESTINATION ${_config_dir})

# pkg-config: paths relative to the file's own folder, so the tree can move.
set(_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH TVSTD_PC_PREFIX /root/${_pc_dir} /root)
string(REGEX REPLACE "/$" "" TVSTD_PC_PREFIX "${TVSTD_PC_PREFIX}")
if(WIN32)
  set(TVSTD_PC_LIB TV553STD)
else()
  set(TVSTD_PC_LIB tv553std)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/tvstd.pc.in ${PROJECT_BINARY_DIR}/tvstd.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tvstd.pc DESTINATION ${_pc_dir})
