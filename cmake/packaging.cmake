# SPDX-License-Identifier: MIT
# The docs beside the programs, and the Debian package (cpack -G DEB in the
# build folder; scripts/package.sh builds one from a clean release build with
# the flags of dpkg-buildflags). The docs go in as Debian ships them: the
# licence as the machine-readable copyright file, the changelog and the
# README gzipped with -9n (no name, no time stamp: the same bytes each build).
find_program(GZIP gzip REQUIRED)
set(doc_build ${CMAKE_BINARY_DIR}/doc)

# The package's version is the project's and the release below; the
# changelog's newest entry must name exactly that version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(package_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(changelog ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is not \"${PROJECT_NAME} (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL package_version)
  message(FATAL_ERROR "packaging/changelog names ${CMAKE_MATCH_1}, the project is ${package_version}: "
                      "add an entry for ${package_version}")
endif()

# copyright: the licence's notice and text under the one stanza that covers
# every file.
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

# fw_gzip_doc(source name): name.gz in the doc folder, built from source.
set(packed_docs)
function(fw_gzip_doc source name)
  add_custom_command(OUTPUT ${doc_build}/${name}.gz
    COMMAND ${GZIP} -9nc ${source} > ${doc_build}/${name}.gz
    DEPENDS ${source} COMMENT "Packing ${name}")
  set(packed_docs ${packed_docs} ${doc_build}/${name}.gz PARENT_SCOPE)
endfunction()
fw_gzip_doc(${changelog} changelog.Debian)
fw_gzip_doc(${CMAKE_SOURCE_DIR}/README.md README.md)
file(GLOB docs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
foreach(doc ${docs})
  get_filename_component(name ${doc} NAME)
  fw_gzip_doc(${doc} ${name})
endforeach()
add_custom_target(packed_docs ALL DEPENDS ${packed_docs})
install(FILES ${packed_docs} ${doc_build}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Not in Debian, so no bug of its own to close in the first entry.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${PROJECT_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Diskette sections maintainers <maintainers@users.noreply.c-seed-09eaab65.example>")
# The extended description as written (lines of at most 79 columns; an
# empty line parts two paragraphs), under the project's description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
file(READ ${CMAKE_SOURCE_DIR}/packaging/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips (the debug info and the compiler's notes go; the
# build id stays), once the files are in the package's tree.
set(CPACK_STRIP_FILES OFF)
find_program(STRIP_PROGRAM NAMES ${CMAKE_STRIP} strip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/cmake/strip_package.cmake.in ${CMAKE_BINARY_DIR}/strip_package.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/strip_package.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them (libc,
# libstdc++, libgcc).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The package unpacked into a scratch root, and an install into a scratch
# prefix, each run from its own tree with a clean PATH; lintian on the package.
add_test(NAME package_installs_and_runs COMMAND ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR})
