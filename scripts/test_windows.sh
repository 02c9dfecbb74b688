#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and tests them under Wine:
#   build-win64/  x86_64: the command line and the tests that build for
#                 Windows, each test run under wine64 through ctest
#   build-win32/  i686: the command line, built and linked only (32-bit Wine
#                 does not run on these machines)
# and the Windows package of build-win64/, installed and uninstalled silently
# under Wine (scripts/package_windows.sh, scripts/check_windows_package.sh).
# The end-to-end cases run telvano-cli.exe against the Linux simulator: the
# one of build/ when the Linux build made it (scripts/test.sh), otherwise one
# built for the purpose in build-win64/linux-sim/.
# Wine runs in a prefix of its own (build-win64/wineprefix) with one
# persistent wineserver, started here and stopped here, also on failure: a
# Wine process then starts in a fraction of a second instead of seconds.
# Any failure fails the script.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"
telvano_install_missing "${TELVANO_CLI_PACKAGES[@]}" "${TELVANO_WINDOWS_PACKAGES[@]}"

jobs="$(nproc)"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

export WINEPREFIX="$here/build-win64/wineprefix"
export WINEDEBUG=-all
# No window of Wine's own (the prefix's first start would show one), and no
# desktop integration of the prefix into the user's menus.
export DISPLAY=""
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$WINEPREFIX"

stop_wineserver() {
  # This prefix's server alone; other prefixes' servers are not ours.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}
trap stop_wineserver EXIT

echo "== The Linux simulator for the Windows end-to-end tests"
if [ -f build/CMakeCache.txt ]; then
  sim_build=build
else
  sim_build=build-win64/linux-sim
  cmake -S . -B "$sim_build" -DTELVANO_GUI=OFF -DTELVANO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$sim_build" -j"$jobs" --target synth-sim

echo "== Windows x86_64 build (mingw-w64), tested under Wine"
cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DTELVANO_GUI=OFF -DTELVANO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTELVANO_LINUX_SYNTH_SIM="$here/$sim_build/synth-sim" >/dev/null
# A server left by an interrupted run of this script is ended first. Its
# output is closed: it outlives the commands that start it, and would
# otherwise hold the caller's pipe open.
stop_wineserver
"$wineserver" -p </dev/null >/dev/null 2>&1
# The prefix is made by its first program; done here, before the build lists
# the tests of each test program under Wine.
"$wine" cmd /c exit >/dev/null 2>&1 || true
cmake --build build-win64 -j"$jobs"
cmake -DBUILD_DIR=build-win64 -P "$here/scripts/check_test_timeouts.cmake"
ctest --test-dir build-win64 --output-on-failure -j"$jobs"

echo "== Windows i686 build (mingw-w64), built and linked only"
cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-w64-i686.cmake" \
      -DTELVANO_GUI=OFF -DTELVANO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win32 -j"$jobs" --target telvano-cli

echo "== Windows package, installed and uninstalled under Wine"
# Made from build-win64/ as it stands (scripts/package.sh --windows), then
# installed and uninstalled silently in this script's prefix.
"$here/scripts/package_windows.sh"
"$here/scripts/check_windows_package.sh" build-win64
