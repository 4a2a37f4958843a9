# What `make install` and `cmake --install` put in place, and the Debian package of the same
# program made by CPack (`make package`).
#
# Three install components:
#   program  the program, the README and the example configuration: installed and packaged;
#   manual   the man page as written: installed;
#   deb      what a Debian package holds in place of that or besides it: the man page gzipped,
#            the copyright file and the changelog. Only CPack installs it.
include(GNUInstallDirs)

install(TARGETS selvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The PDF module, where the program looks for it: ../lib/selvan from its own directory (so not
# the multiarch library directory). A module that is only opened, never run, is not executable.
install(TARGETS selvan-pdf LIBRARY DESTINATION lib/selvan COMPONENT program
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# The picture the README shows, where its link leads from the installed README too.
install(FILES doc/sample-labels.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT program)
install(FILES examples/SELVAN.CFG examples/SELVAN.FON
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT program)
install(FILES doc/selvan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)

# Debian wants the man page and the changelog compressed with gzip -9 and without the name and
# time stamp of the file in the header (-n), so that the same sources give the same bytes.
set(SELVAN_DEB_DIR ${CMAKE_BINARY_DIR}/deb)
set(SELVAN_DEB_FILES ${SELVAN_DEB_DIR}/selvan.1.gz ${SELVAN_DEB_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${SELVAN_DEB_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SELVAN_DEB_DIR}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\" && gzip -9n < \"$3\" > \"$4\"" sh
          ${CMAKE_SOURCE_DIR}/doc/selvan.1 ${SELVAN_DEB_DIR}/selvan.1.gz
          ${CMAKE_SOURCE_DIR}/packaging/deb/changelog ${SELVAN_DEB_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/selvan.1 ${CMAKE_SOURCE_DIR}/packaging/deb/changelog
  COMMENT "Compressing the man page and the changelog for the package"
  VERBATIM)
add_custom_target(deb_files ALL DEPENDS ${SELVAN_DEB_FILES})

install(FILES ${SELVAN_DEB_DIR}/selvan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES packaging/deb/copyright ${SELVAN_DEB_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

# `make uninstall`: removes the files listed in install_manifest.txt by the last install.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)

# The package: selvan_<version>_<architecture>.deb, from the components program and deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Selvan developers <selvan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mailing lists from a bulletin-board system's user file")
# The synopsis is the summary above; this is the extended description below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Selvan reads the data files of a bulletin-board system (STATUS.DAT and\n"
  "USER.LST) without changing them, picks the users that meet every criterion\n"
  "of its configuration file (security level, age, days since the last call,\n"
  "access flags, local or long-distance phone numbers, a birthday within a\n"
  "window of days) and writes the fields listed there as blocks, aligned lines,\n"
  "CSV rows for a spreadsheet or mail merge, JSON Lines for a script, or a PDF\n"
  "of address labels for a sheet of labels, in the order of the user file or\n"
  "sorted by up to four fields.\n"
  "selvan --check tells how every configuration line is read and warns of those\n"
  "a run does not read as written; selvan --strict makes them errors.\n"
  "It needs no interaction, so it runs from a terminal, a script or cron.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from dpkg-shlibdeps on the program and the PDF module (cmake/deb_depends.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/deb_depends.cmake)
set(CPACK_SELVAN_BINARY_DIR ${CMAKE_BINARY_DIR})
set(CPACK_SELVAN_DEB_OBJECTS ${CMAKE_BINARY_DIR}/selvan ${CMAKE_BINARY_DIR}/selvan-pdf.so)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};selvan;program;/"
  "${CMAKE_BINARY_DIR};selvan;deb;/")
include(CPack)
