# Removes every file that the last install listed in MANIFEST (install_manifest.txt), below
# $DESTDIR when that is set, then the program's own directories (its documentation, its module) that are left empty.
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
  # The directories of the package's own: doc/selvan, lib/selvan and those below them.
  if(path MATCHES "^(.*/(doc|lib)/selvan)/")
    set(own "${CMAKE_MATCH_1}")
    get_filename_component(dir "${path}" DIRECTORY)
    string(FIND "${dir}" "${own}/" at)
    while(at EQUAL 0)
      list(APPEND doc_dirs "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
      string(FIND "${dir}" "${own}/" at)
    endwhile()
    list(APPEND doc_dirs "${own}")
  endif()
endforeach()

# The package's own directories go when they are empty; the shared ones (bin, man1) stay.
# A directory sorts before those below it, so the reversed order takes the deepest first.
list(REMOVE_DUPLICATES doc_dirs)
list(SORT doc_dirs)
list(REVERSE doc_dirs)
foreach(dir IN LISTS doc_dirs)
  if(IS_DIRECTORY "${dir}")
    file(GLOB left "${dir}/*" "${dir}/.*")
    if(NOT left)
      message(STATUS "Removing ${dir}")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()
