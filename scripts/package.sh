#!/usr/bin/env bash
# Builds the Debian package build/telvano_<version>_<arch>.deb with CPack.
# Install it with: sudo apt install ./build/telvano_<version>_<arch>.deb
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"
telvano_install_missing "${TELVANO_PACKAGES[@]}" "${TELVANO_PACKAGE_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the package holds; the tests are not needed for it.
cmake --build build -j"$(nproc)" --target telvano_package_files
(cd build && cpack -G DEB >/dev/null)
ls build/telvano_*.deb
