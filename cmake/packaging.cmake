# The docs beside the programs, and the Debian package (cpack -G DEB in the
# build folder; scripts/package.sh builds one from a clean release build).
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB docs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Diskette sections maintainers <maintainers@users.noreply.c-seed-09eaab65.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "divide a large file into diskette-sized sections and join them back")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Five DOS-style console programs on a small execution framework of their own. "
  "section-split copies the 512-byte records of a file into up to six section "
  "files of at most 1,106,944 bytes; section-join appends a range of records "
  "back to the file being rebuilt; listing-scan pads a file with FF bytes to "
  "the next multiple of 3548. The front ends divide-prompt and combine-prompt "
  "show one form each, in a terminal or in line mode, and write the parameter "
  "record DVPARM and the command lines of the job.\n"
  "divide-job and combine-job carry the whole journey: the front end, then "
  "its command files through run-command-file, whose built-in procedures "
  "put each section on its own diskette (a mounted floppy, a stick or any "
  "folder as drive A:), read it back, and join the sections back only whole, "
  "in order and checked against the divided file.\n"
  "Files are bound to DOS paths on the command line (NAME=VALUE); a drive "
  "letter stands for the host directory named by DOS_DRIVE_<letter>.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them (libc,
# libstdc++, libgcc).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The package unpacked into a scratch root, and an install into a scratch
# prefix, each run from its own tree with a clean PATH.
add_test(NAME package_installs_and_runs COMMAND ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR})
