#!/usr/bin/env bash
# The Windows packages of the command line, made by `scripts/package.sh
# --windows`: telvano-cli.exe cross-built with mingw-w64 into build-win64/,
# then, in build-win64/:
#   telvano-cli-<version>-win64-setup.exe  the installer (NSIS, amd64-unicode)
#   telvano-cli-<version>-win64.zip        the same files, to unpack anywhere
# Each holds telvano-cli.exe, LICENSE.txt and README.txt (with Windows line
# ends). scripts/check_windows_package.sh installs and uninstalls the
# installer under Wine.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"
telvano_install_missing "${TELVANO_CLI_PACKAGES[@]}" "${TELVANO_WINDOWS_PACKAGES[@]}"

# The build the Windows tests use (scripts/test_windows.sh), configured the
# same way, so that packaging after the tests builds nothing again.
build=build-win64
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DTELVANO_GUI=OFF -DTELVANO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target telvano-cli

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
name="telvano-cli-$version-win64"
stage="$build/package/$name"
rm -rf "$build/package"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/telvano-cli.exe" "$build/telvano-cli.exe"
# Notepad and the installer's licence page want CRLF.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' data/windows/README.txt >"$stage/README.txt"

rm -f "$build/$name-setup.exe" "$build/$name.zip"
makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
  -DOUTFILE="$(realpath "$build")/$name-setup.exe" data/windows/telvano-cli.nsi
(cd "$build/package" && zip -q -X -r "../$name.zip" "$name")
ls "$build/$name-setup.exe" "$build/$name.zip"
