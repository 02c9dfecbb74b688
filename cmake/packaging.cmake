# The Debian packages, made by scripts/package.sh (cpack -G DEB), one per
# install component:
#   telvano-cli  ("cli"): the command line and the simulator, which need no Qt,
#                so that a headless machine next to the synthesizer can have
#                them without a desktop's libraries;
#   telvano      ("gui"): the window, its menu entry, icons, metadata and man
#                page; made only when the window is built (TELVANO_GUI).
# Their dependencies are read from the shared libraries the programs link
# (dpkg-shlibdeps), so they follow whatever Qt the build used, and the
# command line's name none.
include(${PROJECT_SOURCE_DIR}/cmake/TelvanoGzip.cmake)

# Who makes the packages: their Maintainer field and the signature of their
# changelogs. The default is a placeholder; whoever distributes a package
# sets their own, e.g. -DTELVANO_MAINTAINER="Jane Doe <jane@example.net>".
set(TELVANO_MAINTAINER "The Telvano developers <telvano@example.org>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")
if(NOT TELVANO_MAINTAINER MATCHES "^[^<>]*[^ <>] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "TELVANO_MAINTAINER must read \"Name <address>\", not \"${TELVANO_MAINTAINER}\"")
endif()

# The components the install rules name. One outside this list would be
# installed by `cmake --install` but left out of every package, so it stops
# the configure step instead.
set(telvano_components cli)
if(TELVANO_GUI)
  list(APPEND telvano_components gui)
endif()
get_cmake_property(installed_components COMPONENTS)
foreach(component ${installed_components})
  if(NOT component IN_LIST telvano_components)
    message(FATAL_ERROR "An install rule puts files in the component \"${component}\", "
                        "which no package holds (packages: ${telvano_components})")
  endif()
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "telvano")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Telvano developers")
set(CPACK_PACKAGE_CONTACT "${TELVANO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${telvano_components})
# One package a component, even if the components are ever grouped.
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Both are built from this one source tree.
set(CPACK_DEBIAN_PACKAGE_SOURCE "telvano")
# Each package's description is its summary line, then its text: CPack puts
# CPACK_PACKAGE_DESCRIPTION_SUMMARY before every component's description
# unless it is left at its default, so it is not set.

set(CPACK_DEBIAN_CLI_PACKAGE_NAME "telvano-cli")
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION "sound")
# Only what dpkg-shlibdeps finds: the C and C++ run-time libraries.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "back up and restore a MIDI synthesizer's memory as SysEx, from a shell\n\
telvano-cli captures the bulk memory dump of a MIDI synthesizer as System\n\
Exclusive data into a .syx file or onto standard output, writes such a file\n\
back, sends SysEx typed in hex and shows what arrives, through an external\n\
MIDI-to-serial converter on a serial port (RS-232 with RTS or CTS handshake,\n\
or a USB virtual serial port). It needs no display and no Qt, so it suits a\n\
headless machine next to the synthesizer, and scripts.\n\
\n\
A simulated synthesizer on a pseudo-terminal (telvano-synth-sim) comes with\n\
it, for trying telvano-cli, and the window of the telvano package, without\n\
an instrument.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME "telvano")
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION "sound")
# The window is laid out for the condensed DejaVu faces; no library pulls them.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
# The window runs without the command line, so it is no Depends; but the
# simulator its manual page and the README offer for trying it is there, and
# apt installs a Recommends by default, as the single package of earlier
# builds held it. Of the same version: both come from this one build.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "telvano-cli (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "back up and restore a MIDI synthesizer's memory as SysEx\n\
Telvano captures the bulk memory dump of a MIDI synthesizer as System\n\
Exclusive data, saves it to a .syx file and writes such a file back, through\n\
an external MIDI-to-serial converter on a serial port (RS-232 with RTS or CTS\n\
handshake, or a USB virtual serial port).\n\
\n\
This package holds the window. The command line and the simulated\n\
synthesizer are in the package telvano-cli.")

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
# The changelog is that of the source both packages are made from, so it
# names "telvano" in either.
function(telvano_package_docs package)
  set(TELVANO_SOURCE_PACKAGE "${CPACK_DEBIAN_PACKAGE_SOURCE}")
  set(dir ${CMAKE_BINARY_DIR}/package-docs/${package})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${dir}/copyright @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${dir}/changelog @ONLY)
  telvano_gzip(${dir}/changelog)
  add_custom_target(${package}_docs ALL DEPENDS ${dir}/changelog.gz)
  install(FILES ${dir}/copyright ${dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} ${ARGN})
endfunction()
telvano_package_docs(telvano-cli COMPONENT cli)
if(TELVANO_GUI)
  telvano_package_docs(telvano COMPONENT gui)
endif()

# What the packages hold is built by this target (scripts/package.sh builds
# it): installing builds nothing (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
add_custom_target(telvano_package_files)
foreach(target telvano-cli telvano_cli_man synth-sim telvano_man telvano-cli_docs
               telvano telvano_icons telvano_docs)
  if(TARGET ${target})
    add_dependencies(telvano_package_files ${target})
  endif()
endforeach()

# The packages are written into the build folder itself.
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/_cpack")

include(CPack)
