# Read by cpack before it makes the Debian package (CPACK_PROJECT_CONFIG_FILE): the package's
# Depends, worked out by dpkg-shlibdeps from the program and the PDF module.
#
# CPack's own shlibdeps step is off, because it also gives every package with a shared object
# below /usr/lib maintainer scripts that call ldconfig, which the module, opened by its path and
# never by the library search, does not want. The files are those of the build directory, the
# same objects that the package holds before they are stripped.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(work "${CPACK_SELVAN_BINARY_DIR}/deb-depends")
  file(REMOVE_RECURSE "${work}")
  file(WRITE "${work}/debian/control" "Source: selvan\n\nPackage: selvan\nArchitecture: any\n")
  set(objects)
  foreach(object IN LISTS CPACK_SELVAN_DEB_OBJECTS)
    list(APPEND objects "-e${object}")
  endforeach()
  execute_process(COMMAND dpkg-shlibdeps -O ${objects}
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps could not work out the package's dependencies:\n"
            "${errors}${found}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=([^\n]*).*" "\\1" CPACK_DEBIAN_PACKAGE_DEPENDS "${found}")
endif()
