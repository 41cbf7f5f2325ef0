# Release packages made by cpack from the install rules: a Debian package of
# the Linux build (installed under /usr, so hosts find the library, the CMake
# package and tvstd.pc on the system's own paths) and a ZIP of the win32 build
# for a Windows user, who has no package manager to rely on.
set(CPACK_PACKAGE_NAME tvstd)
set(CPACK_PACKAGE_VENDOR "tvstd developers")
set(CPACK_PACKAGE_CONTACT "tvstd developers <tvstd@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Standard routine library for TV553 hosts")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# The packages are for use, not for debugging the component: no debug
# information (the build trees keep it).
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The shared library libtv553std.so.5 with its headers, CMake package and pkg-config file, the tvhost and tvstd tools and their manual pages.")
  # What the library and the tools link: dpkg-shlibdeps finds it (with the
  # versions the build machine needs) when it is there; this list stands in
  # when it is not.
  find_program(TVSTD_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(TVSTD_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libgcc-s1, libsqlite3-0, libreadline8, libpng16-16, libarchive13, libxlsxwriter4, libfuse3-3")
  endif()
  # Opened at run time, and the library works without them: FreeType and
  # fontconfig for text measures and font lookup, X11, XTest and libpng for the
  # desktop's clipboard and keys, SDL2 for sound.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "libfreetype6, libfontconfig1, libx11-6, libxtst6, libpng16-16, libsdl2-2.0-0")
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

include(CPack)
