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

# What the package holds is built by this target (scripts/package.sh builds
# it): installing builds nothing (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
add_custom_target(telvano_package_files)
foreach(target telvano synth-sim telvano_icons telvano_man)
  if(TARGET ${target})
    add_dependencies(telvano_package_files ${target})
  endif()
endforeach()

# The package is written into the build folder itself.
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/_cpack")

include(CPack)
