# Source selection shared by every target: files ending in _win32.cpp (or
# _win32_test.cpp) build only for Windows, those ending in _posix.cpp (or
# _posix_test.cpp) only elsewhere, all others everywhere.
function(tvstd_collect_sources out pattern)
  file(GLOB _all CONFIGURE_DEPENDS ${pattern})
  set(_keep "")
  foreach(f IN LISTS _all)
    if(f MATCHES "_win32(_test)?\\.cpp$")
      if(WIN32)
        list(APPEND _keep ${f})
      endif()
    elseif(f MATCHES "_posix(_test)?\\.cpp$")
      if(NOT WIN32)
        list(APPEND _keep ${f})
      endif()
    else()
      list(APPEND _keep ${f})
    endif()
  endforeach()
  list(SORT _keep)
  set(${out} ${_keep} PARENT_SCOPE)
endfunction()

# The exported names of the routine list, in its order: ROUTINE and EXPORT rows
# into `out`, EXPORT_POSIX rows into `posix_out`. The file is also a
# configure dependency, so a new row reaches the export files.
function(tvstd_read_exports file out posix_out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} _lines REGEX "^(ROUTINE|EXPORT|EXPORT_POSIX)\\(")
  set(_names "")
  set(_posix "")
  foreach(line IN LISTS _lines)
    if(line MATCHES "^EXPORT_POSIX\\(([A-Za-z_0-9]+)\\)")
      list(APPEND _posix ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(ROUTINE|EXPORT)\\(([A-Za-z_0-9]+)[,)]")
      list(APPEND _names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${_names} PARENT_SCOPE)
  set(${posix_out} ${_posix} PARENT_SCOPE)
endfunction()

# The stdcall exports of FILE under their decorated names (name@bytes of
# arguments): the entry, and every routine, which takes the call context.
function(tvstd_stdcall_names file out)
  file(STRINGS ${file} _lines REGEX "^ROUTINE\\(")
  set(_names DLL_bCommande@12)
  foreach(line IN LISTS _lines)
    if(line MATCHES "^ROUTINE\\(([A-Za-z_0-9]+),")
      list(APPEND _names ${CMAKE_MATCH_1}@4)
    endif()
  endforeach()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()
