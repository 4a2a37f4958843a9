# Removes every file that the last install listed in MANIFEST (install_manifest.txt), below
# $DESTDIR when that is set, then the documentation directories that are left empty.
#
#   cmake -DMANIFEST=build/install_manifest.txt -P cmake/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (no install was made "
                      "from this build directory)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(doc_dirs "")
foreach(file IN LISTS installed)
  set(path "$ENV{DESTDIR}${file}")
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      message(FATAL_ERROR "Unable to remove ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
  if(path MATCHES "^(.*/doc/selvan)/")
    list(APPEND doc_dirs "${CMAKE_MATCH_1}/examples" "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The package's own directories go when they are empty; the shared ones (bin, man1) stay.
list(REMOVE_DUPLICATES doc_dirs)
foreach(dir IN LISTS doc_dirs)
  if(IS_DIRECTORY "${dir}")
    file(GLOB left "${dir}/*" "${dir}/.*")
    if(NOT left)
      message(STATUS "Removing ${dir}")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()
