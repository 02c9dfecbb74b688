# The Debian package, made by scripts/package.sh (cpack -G DEB). Its
# dependencies are read from the shared libraries the programs link
# (dpkg-shlibdeps), so they follow whatever Qt the build used.
include(${PROJECT_SOURCE_DIR}/cmake/TelvanoGzip.cmake)

# Who makes the package: its Maintainer field and the signature of its
# changelog. The default is a placeholder; whoever distributes a package
# sets their own, e.g. -DTELVANO_MAINTAINER="Jane Doe <jane@example.net>".
set(TELVANO_MAINTAINER "The Telvano developers <telvano@example.org>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT TELVANO_MAINTAINER MATCHES "^[^<>]*[^ <>] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "TELVANO_MAINTAINER must read \"Name <address>\", not \"${TELVANO_MAINTAINER}\"")
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "telvano")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Telvano developers")
set(CPACK_PACKAGE_CONTACT "${TELVANO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "back up and restore a MIDI synthesizer's memory as SysEx")
set(CPACK_PACKAGE_DESCRIPTION
    "Telvano captures the bulk memory dump of a MIDI synthesizer as System\n\
Exclusive data, saves it to a .syx file and writes such a file back, through\n\
an external MIDI-to-serial converter on a serial port (RS-232 with RTS or CTS\n\
handshake, or a USB virtual serial port). A simulated synthesizer on a\n\
pseudo-terminal (telvano-synth-sim) comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # telvano_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window is laid out for the condensed DejaVu faces; no library pulls them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# The license, from LICENSE, in Debian's machine-readable copyright format:
# its copyright line, then its text indented by one space, with "." for the
# empty lines.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by the license text")
endif()
set(TELVANO_COPYRIGHT "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" license_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
set(TELVANO_LICENSE_TEXT "${license_text}")

# The changelog's date, in the form Debian changelogs use (RFC 2822).
execute_process(COMMAND date -u -R -d "${TELVANO_RELEASE_DATE} 00:00:00"
                OUTPUT_VARIABLE TELVANO_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# telvano_package_docs(<package> [COMPONENT <component>]): what Debian wants
# in /usr/share/doc/<package> of every package: the copyright file and the
# changelog. The package's version has no Debian revision (it is made here,
# where the program is), so the changelog is changelog.gz, not
# changelog.Debian.gz (Debian policy 12.7). Builds <package>_docs.
function(telvano_package_docs package)
  set(dir ${CMAKE_BINARY_DIR}/package-docs/${package})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${dir}/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${dir}/changelog @ONLY)
  telvano_gzip(${dir}/changelog)
  add_custom_target(${package}_docs ALL DEPENDS ${dir}/changelog.gz)
  install(FILES ${dir}/copyright ${dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} ${ARGN})
endfunction()
telvano_package_docs(telvano)

# What the package holds is built by this target (scripts/package.sh builds
# it): installing builds nothing (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
add_custom_target(telvano_package_files)
foreach(target telvano synth-sim telvano_icons telvano_man telvano_docs)
  if(TARGET ${target})
    add_dependencies(telvano_package_files ${target})
  endif()
endforeach()

# The package is written into the build folder itself.
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/_cpack")

include(CPack)
