# SPDX-License-Identifier: MIT
# The docs beside the programs, and the Debian package: cpack -G DEB in any
# build folder, from the fields of the source package in debian/ (which
# scripts/package.sh builds with dpkg-buildpackage). The docs go in as Debian ships them: the
# licence as the machine-readable copyright file, the changelog and the
# README gzipped with -9n (no name, no time stamp: the same bytes each build).
find_program(GZIP gzip REQUIRED)
set(doc_build ${CMAKE_BINARY_DIR}/doc)

# The package is native: its version is the project's, and the newest entry
# of the changelog must name exactly that version.
set(package_version ${PROJECT_VERSION})
set(changelog ${CMAKE_SOURCE_DIR}/debian/changelog)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog: the first line is not \"${PROJECT_NAME} (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL package_version)
  message(FATAL_ERROR "debian/changelog names ${CMAKE_MATCH_1}, the project is ${package_version}: "
                      "add an entry for ${package_version}")
endif()

# copyright: the licence's notice and text under the one stanza that covers
# every file, as debian/copyright must hold them (the source package ships
# that file as it is).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line before the licence text")
endif()
set(copyright_holders ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " licence_text "${licence_text}")
file(CONFIGURE OUTPUT ${doc_build}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@

Files: *
Copyright: @copyright_holders@
License: Expat

License: Expat
 @licence_text@
")
file(READ ${doc_build}/copyright copyright_expected)
file(READ ${CMAKE_SOURCE_DIR}/debian/copyright copyright_shipped)
if(NOT copyright_expected STREQUAL copyright_shipped)
  message(FATAL_ERROR "debian/copyright does not say what LICENSE says: it should be ${doc_build}/copyright")
endif()

# fw_gzip_doc(source name): name.gz in the doc folder, built from source.
set(packed_docs)
function(fw_gzip_doc source name)
  add_custom_command(OUTPUT ${doc_build}/${name}.gz
    COMMAND ${GZIP} -9nc ${source} > ${doc_build}/${name}.gz
    DEPENDS ${source} COMMENT "Packing ${name}")
  set(packed_docs ${packed_docs} ${doc_build}/${name}.gz PARENT_SCOPE)
endfunction()
# A native package's changelog: changelog.gz, as dh_installchangelogs names it.
fw_gzip_doc(${changelog} changelog)
fw_gzip_doc(${CMAKE_SOURCE_DIR}/README.md README.md)
file(GLOB docs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
foreach(doc ${docs})
  get_filename_component(name ${doc} NAME)
  fw_gzip_doc(${doc} ${name})
endforeach()
add_custom_target(packed_docs ALL DEPENDS ${packed_docs})
install(FILES ${packed_docs} ${doc_build}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The targets that the installation needs, for a build of only those
# (debian/rules).
get_property(installed_targets GLOBAL PROPERTY fw_installed_targets)
add_custom_target(installed)
add_dependencies(installed ${installed_targets} man_pages packed_docs)

# The binary package's fields as debian/control gives them, for cpack -G DEB
# in any build folder: the summary and the extended description (its " ."
# lines part the paragraphs), the maintainer, the section and the priority.
file(READ ${CMAKE_SOURCE_DIR}/debian/control control)
# control_field(NAME VARIABLE): the one-line field NAME of debian/control.
function(control_field name variable)
  if(NOT control MATCHES "\n${name}: ([^\n]+)")
    message(FATAL_ERROR "debian/control has no ${name} field")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
control_field(Maintainer CPACK_PACKAGE_CONTACT)
control_field(Section CPACK_DEBIAN_PACKAGE_SECTION)
control_field(Priority CPACK_DEBIAN_PACKAGE_PRIORITY)
if(NOT control MATCHES "\nDescription: ([^\n]+)\n((  *[^\n]*\n)+)")
  message(FATAL_ERROR "debian/control has no Description with an extended description")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" description "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n) " "\\1" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips (the debug info and the compiler's notes go; the
# build id stays), once the files are in the package's tree; not at all with
# DEB_BUILD_OPTIONS=nostrip.
set(CPACK_STRIP_FILES OFF)
find_program(STRIP_PROGRAM NAMES ${CMAKE_STRIP} strip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/cmake/strip_package.cmake.in ${CMAKE_BINARY_DIR}/strip_package.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/strip_package.cmake)
# The same package from the same tree: without SOURCE_DATE_EPOCH, the time
# of the last commit (or of the changelog's newest entry) dates its files.
configure_file(${CMAKE_SOURCE_DIR}/cmake/package_time.cmake.in ${CMAKE_BINARY_DIR}/package_time.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_time.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link, as dpkg-shlibdeps finds them (libc,
# libstdc++, libgcc).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The package unpacked into a scratch root, and an install into a scratch
# prefix, each run from its own tree with a clean PATH; lintian on the package.
add_test(NAME package_installs_and_runs COMMAND ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR})
