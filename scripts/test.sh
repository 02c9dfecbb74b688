#!/usr/bin/env bash
# Builds and runs every test, three times over:
#   build/       the normal build
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer, every test
#   build-tsan/  ThreadSanitizer, the tests that run the engine's worker thread
#                and the front ends' executors, which hand work between threads
#                (the window's, and the command line's, whose own program is
#                built with it too)
# The soak of the real window runs 200 rounds in the normal build and fewer
# (SOAK_ROUNDS) under the sanitizers.
# and, after the normal build, checks the install and the Debian package
# (scripts/check_install.sh); then the Windows builds under Wine
# (scripts/test_windows.sh: build-win64/, build-win32/).
# Any failure or sanitizer report fails the script.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"
telvano_install_missing "${TELVANO_PACKAGES[@]}" "${TELVANO_TEST_PACKAGES[@]}"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
# Every test must carry a TIMEOUT, so a deadlock fails with the test's name.
cmake -DBUILD_DIR=build -P "$here/scripts/check_test_timeouts.cmake"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== install and package"
"$here/scripts/check_install.sh" build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTELVANO_SANITIZE=address -DTELVANO_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
SOAK_ROUNDS=40 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTELVANO_SANITIZE=thread -DTELVANO_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target serial_tests integration_tests e2e_tests tools_tests ui_tests soak_tests cli_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp" \
SOAK_ROUNDS=50 \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R '^(serial|integration|e2e|tools|ui|soak|cli):'

"$here/scripts/test_windows.sh"
