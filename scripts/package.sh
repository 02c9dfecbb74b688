#!/usr/bin/env bash
# Builds the Debian packages with CPack, into build/:
#   telvano-cli_<version>_<arch>.deb  the command line and the simulator (no Qt)
#   telvano_<version>_<arch>.deb      the window
# Install both with
#   sudo apt install ./build/telvano-cli_<version>_<arch>.deb ./build/telvano_<version>_<arch>.deb
# or, on a machine without a desktop, the first alone.
#
#   scripts/package.sh [--cli-only | --windows]
#
# --cli-only builds without the window (-DTELVANO_GUI=OFF, in build-cli/) and
# makes telvano-cli alone, installing no Qt for it: for a headless machine
# that builds its own.
# --windows cross-builds telvano-cli.exe with mingw-w64 (in build-win64/) and
# makes, beside it, telvano-cli-<version>-win64-setup.exe (an NSIS installer)
# and telvano-cli-<version>-win64.zip, both of the program, the license and a
# readme.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"

build=build
gui=ON
needed=("${TELVANO_PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --cli-only)
    build=build-cli
    gui=OFF
    needed=("${TELVANO_CLI_PACKAGES[@]}") ;;
  --windows)
    exec "$here/scripts/package_windows.sh" ;;
  *) echo "usage: $0 [--cli-only | --windows]" >&2; exit 2 ;;
esac
telvano_install_missing "${needed[@]}" "${TELVANO_PACKAGE_PACKAGES[@]}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVANO_GUI="$gui" >/dev/null
# Only what the packages hold; the tests are not needed for them.
cmake --build "$build" -j"$(nproc)" --target telvano_package_files
rm -f "$build"/telvano_*.deb "$build"/telvano-cli_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/telvano-cli_*.deb "$build"/telvano_*.deb 2>/dev/null
