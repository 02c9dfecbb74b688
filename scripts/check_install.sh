#!/usr/bin/env bash
# Checks what a user gets from `cmake --install` and from the Debian packages,
# on a build folder that is already built (scripts/test.sh calls it after the
# normal build):
#   - the install into a temporary prefix holds every file a desktop and the
#     command line need, and an install of the "cli" component alone holds
#     the command line's files and nothing else;
#   - the menu entry passes desktop-file-validate, the AppStream metadata
#     appstreamcli validate, the installed tree appstreamcli validate-tree
#     (metainfo named after its id, its launchable installed), the man pages
#     (gzip -9n: no name, no time stamp) render with man -l, and bash parses
#     telvano-cli's completion, which registers itself for telvano-cli;
#   - each package's copyright file holds the MIT license, and its changelog
#     names the project version and the maintainer (TELVANO_MAINTAINER);
#   - the installed programs answer --help and --version without a display,
#     and the window and telvano-cli refuse an unknown option with status 2;
#   - telvano-cli links no Qt library (readelf -d and ldd), a check first
#     shown to find the Qt of the window;
#   - CPack makes build/telvano-cli_<version>_<arch>.deb and
#     build/telvano_<version>_<arch>.deb, each holding its own files and no
#     other, whose maintainer is TELVANO_MAINTAINER, whose programs are
#     stripped and answer --version, on which lintian finds no error (E:),
#     and the command line's Depends names no Qt library; lintian's warnings
#     are listed.
# A build without the window (-DTELVANO_GUI=OFF) is checked for the command
# line's part alone.
# Usage: scripts/check_install.sh [build-folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
maintainer="$(sed -n 's/^TELVANO_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")"
[ -n "$maintainer" ] || { echo "no TELVANO_MAINTAINER in $build/CMakeCache.txt" >&2; exit 1; }

gui="$(sed -n 's/^TELVANO_GUI:BOOL=//p' "$build/CMakeCache.txt")"
case "$gui" in ON|on|1|TRUE|true|YES|yes) gui=1 ;; *) gui=0 ;; esac

# Each package's files, relative to the prefix.
expected_cli=(
  bin/telvano-cli
  bin/telvano-synth-sim
  share/man/man1/telvano-cli.1.gz
  share/man/man1/telvano-synth-sim.1.gz
  share/bash-completion/completions/telvano-cli
  share/doc/telvano-cli/copyright
  share/doc/telvano-cli/changelog.gz
)
expected_gui=(
  bin/telvano
  share/applications/telvano.desktop
  share/metainfo/org.telvano.telvano.metainfo.xml
  share/man/man1/telvano.1.gz
  share/doc/telvano/copyright
  share/doc/telvano/changelog.gz
  share/icons/hicolor/scalable/apps/telvano.svg
)
icon_sides=(16 32 48 64 128 256)
for side in "${icon_sides[@]}"; do
  expected_gui+=("share/icons/hicolor/${side}x${side}/apps/telvano.png")
done
expected=("${expected_cli[@]}")
packages=(telvano-cli)
if ((gui)); then
  expected+=("${expected_gui[@]}")
  packages+=(telvano)
fi
man_pages=(telvano-cli telvano-synth-sim)
((gui)) && man_pages+=(telvano)

# The program is started as a user without a display would: no DISPLAY, no
# Wayland, no platform chosen for Qt. If it made its QApplication before
# reading the options, Qt would abort here.
without_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$@"
}

check_window_answers() {  # $1: folder with telvano, $2: where
  local bin="$1" where="$2" out status
  out="$(without_display "$bin/telvano" --version)" && status=0 || status=$?
  if [ "$status" -eq 0 ] && [ "$out" = "telvano $version" ]; then
    pass "$where: telvano --version prints 'telvano $version'"
  else
    fail "$where: telvano --version gave status $status and '$out'"
  fi
  out="$(without_display "$bin/telvano" --help)" && status=0 || status=$?
  if [ "$status" -eq 0 ] && grep -q -- "--version" <<<"$out"; then
    pass "$where: telvano --help"
  else
    fail "$where: telvano --help gave status $status"
  fi
  out="$(without_display "$bin/telvano" --no-such-option 2>&1)" && status=0 || status=$?
  if [ "$status" -eq 2 ] && grep -q "Usage" <<<"$out"; then
    pass "$where: an unknown option prints the usage and exits 2"
  else
    fail "$where: an unknown option gave status $status"
  fi
}

check_cli_answers() {  # $1: folder with telvano-cli and telvano-synth-sim, $2: where
  local bin="$1" where="$2" out status
  out="$(without_display "$bin/telvano-cli" --version 2>&1)" && status=0 || status=$?
  if [ "$status" -eq 0 ] && [ "$out" = "telvano-cli $version" ]; then
    pass "$where: telvano-cli --version prints 'telvano-cli $version'"
  else
    fail "$where: telvano-cli --version gave status $status and '$out'"
  fi
  out="$(without_display "$bin/telvano-cli" --help 2>&1)" && status=0 || status=$?
  if [ "$status" -eq 0 ] && grep -q "dump" <<<"$out" && grep -q -- "--version" <<<"$out"; then
    pass "$where: telvano-cli --help"
  else
    fail "$where: telvano-cli --help gave status $status"
  fi
  out="$(without_display "$bin/telvano-cli" --no-such-option 2>&1)" && status=0 || status=$?
  if [ "$status" -eq 2 ] && grep -q -- "--help" <<<"$out"; then
    pass "$where: telvano-cli refuses an unknown option with status 2"
  else
    fail "$where: telvano-cli took an unknown option (status $status, '$out')"
  fi
  # The answer is read whole before it is searched: grep -q leaves at its
  # first match, and a program still writing then dies of SIGPIPE, which
  # pipefail would count as a failure of the program.
  out="$(without_display "$bin/telvano-synth-sim" --help 2>&1)" && status=0 || status=$?
  if [ "$status" -eq 0 ] && grep -q "Usage" <<<"$out"; then
    pass "$where: telvano-synth-sim --help"
  else
    fail "$where: telvano-synth-sim --help gave status $status"
  fi
}

# qt_libraries PROGRAM: the Qt libraries PROGRAM needs, by name, one a line:
# those its dynamic section names (readelf -d) and those the loader resolves
# (ldd, which adds what its libraries pull in). Nothing for a program free of
# Qt.
qt_libraries() {
  local needed resolved
  needed="$(readelf -d "$1")" || { echo "(readelf failed on $1)"; return; }
  resolved="$(ldd "$1" 2>&1)" || { echo "(ldd failed on $1)"; return; }
  { sed -n 's/.*(NEEDED) *Shared library: \[\(.*\)\]/\1/p' <<<"$needed"
    awk '{print $1}' <<<"$resolved"; } | grep -i "qt" | sort -u || true
}

# check_no_qt PROGRAM WHERE
check_no_qt() {
  local qt
  qt="$(qt_libraries "$1")"
  if [ -z "$qt" ]; then
    pass "$2: no Qt library linked"
  else
    fail "$2 links Qt: $(tr '\n' ' ' <<<"$qt")"
  fi
}

# The tree as a software centre sees it: the metainfo file named after its
# id, the menu entry its launchable names, the icon. Warnings count as
# failures here (status 3), and so does a tree where no metadata is found.
validate_tree() {  # $1: the root (a prefix, or a folder holding usr/), $2: where
  local root="$1" where="$2"
  if appstreamcli validate-tree --no-net "$root" >"$work/appstream-tree.log" 2>&1 &&
     ! grep -q "dir-no-metadata-found" "$work/appstream-tree.log"; then
    pass "$where: appstreamcli validate-tree"
  else
    cat "$work/appstream-tree.log" >&2
    fail "$where: appstreamcli validate-tree"
  fi
}

# files_under ROOT: the files (and links) under ROOT, relative to it, sorted.
files_under() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }

# same_files WHAT LIST-FILE EXPECTED...: LIST-FILE holds exactly EXPECTED.
same_files() {
  local what="$1" list="$2"; shift 2
  local diff
  diff="$(diff <(printf '%s\n' "$@" | sort) "$list")" && status=0 || status=$?
  if [ "$status" -eq 0 ]; then
    pass "$what holds its ${#@} files and nothing else"
  else
    # "<": missing, ">": not expected there.
    fail "$what: $(grep '^[<>]' <<<"$diff" | tr '\n' ' ')"
  fi
}

echo "== install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for f in bin/telvano-cli bin/telvano-synth-sim; do
  [ -x "$prefix/$f" ] || fail "not executable: $f"
done
if ((gui)); then
  [ -x "$prefix/bin/telvano" ] || fail "not executable: bin/telvano"
  for side in "${icon_sides[@]}"; do
    png="$prefix/share/icons/hicolor/${side}x${side}/apps/telvano.png"
    file -b "$png" | grep -q "PNG image data, $side x $side," || fail "$png is not a $side x $side PNG"
  done
fi
((failures)) || pass "every file installed$( ((gui)) && echo ", icons of the right sizes")"

# Each component on its own, as CPack installs it for its package: a rule
# that put a file in the wrong one shows here already.
cmake --install "$build" --component cli --prefix "$work/cli" >/dev/null
files_under "$work/cli" >"$work/cli-files"
same_files "the cli component" "$work/cli-files" "${expected_cli[@]}"
if ((gui)); then
  cmake --install "$build" --component gui --prefix "$work/gui" >/dev/null
  files_under "$work/gui" >"$work/gui-files"
  same_files "the gui component" "$work/gui-files" "${expected_gui[@]}"
fi

if ((gui)); then
  if desktop-file-validate "$prefix/share/applications/telvano.desktop"; then
    pass "desktop-file-validate"
  else
    fail "desktop-file-validate"
  fi
  if appstreamcli validate --no-net "$prefix/share/metainfo/org.telvano.telvano.metainfo.xml" >"$work/appstream.log" 2>&1; then
    pass "appstreamcli validate"
  else
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate"
  fi
  validate_tree "$prefix" "installed"
  grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.telvano.telvano.metainfo.xml" ||
    fail "the metainfo does not name release $version"
fi
# Compressed as Debian wants them, and the same bytes at every build: gzip
# -9n stores neither the file's name nor its time.
gzipped=()
for page in "${man_pages[@]}"; do gzipped+=("share/man/man1/$page.1.gz"); done
for package in "${packages[@]}"; do gzipped+=("share/doc/$package/changelog.gz"); done
for f in "${gzipped[@]}"; do
  [ -f "$prefix/$f" ] || continue  # reported above
  kind="$(file -b "$prefix/$f")"
  if grep -q "^gzip compressed data, max compression," <<<"$kind" && ! grep -q -e "was \"" -e "last modified" <<<"$kind"; then
    pass "$f: gzip -9n"
  else
    fail "$f is not gzip -9n: $kind"
  fi
done
for page in "${man_pages[@]}"; do
  # man -l with warnings on: a page with a markup mistake says so on stderr.
  if MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.err" &&
     [ ! -s "$work/$page.err" ] && grep -q "^NAME" "$work/$page.txt"; then
    pass "man -l $page.1.gz"
  else
    cat "$work/$page.err" >&2
    fail "man -l $page.1.gz"
  fi
done

# The completion parses, and loading it registers a completion for
# telvano-cli (as bash-completion does when telvano-cli is first completed).
completion="$prefix/share/bash-completion/completions/telvano-cli"
if [ -f "$completion" ]; then
  if bash -n "$completion" 2>"$work/completion.err"; then
    pass "bash -n telvano-cli's completion"
  else
    cat "$work/completion.err" >&2
    fail "bash -n telvano-cli's completion"
  fi
  if bash -c 'source "$1" && complete -p telvano-cli' sh "$completion" >"$work/complete.out" 2>&1; then
    pass "the completion registers: $(cat "$work/complete.out")"
  else
    cat "$work/complete.out" >&2
    fail "sourcing telvano-cli's completion registers no completion for telvano-cli"
  fi
fi

for package in "${packages[@]}"; do
  copyright="$prefix/share/doc/$package/copyright"
  if [ -f "$copyright" ] &&
     grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" &&
     grep -qx "License: MIT" "$copyright" &&
     grep -qx "Copyright: 2026 The Telvano developers" "$copyright" &&
     grep -q "^ Permission is hereby granted, free of charge" "$copyright" &&
     grep -q "^ SOFTWARE\.$" "$copyright"; then
    pass "$package: the copyright file holds the MIT license"
  else
    fail "$package: the copyright file does not hold the MIT license in the machine-readable format"
  fi
  if [ -f "$prefix/share/doc/$package/changelog.gz" ]; then
    zcat "$prefix/share/doc/$package/changelog.gz" >"$work/changelog"
    # Both packages are made from one source, whose name the changelog gives.
    for field in Source:telvano "Version:$version" "Maintainer:$maintainer"; do
      got="$(dpkg-parsechangelog -l "$work/changelog" -S "${field%%:*}" 2>&1)" || true
      [ "$got" = "${field#*:}" ] || fail "$package: the changelog's ${field%%:*} is '$got', not '${field#*:}'"
    done
  fi
done

((gui)) && check_window_answers "$prefix/bin" "installed"
check_cli_answers "$prefix/bin" "installed"
# The command line is for machines without a desktop: no Qt at all. The
# check is first run on the window, where it must find Qt, so that a check
# that could not see a library (a readelf or ldd that printed nothing) does
# not pass the command line unseen.
if ((gui)); then
  if grep -q "^libQt6Widgets" <<<"$(qt_libraries "$prefix/bin/telvano")"; then
    pass "the Qt check finds the window's Qt"
  else
    fail "the Qt check finds no Qt in the window: it cannot be trusted"
  fi
fi
[ -f "$prefix/bin/telvano-cli" ] && check_no_qt "$prefix/bin/telvano-cli" "installed telvano-cli"

echo "== Debian packages"
rm -f "$build"/telvano_*.deb "$build"/telvano-cli_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
for package in "${packages[@]}"; do
  debs=("$build/${package}_${version}"_*.deb)
  deb="${debs[0]}"
  if [ ! -f "$deb" ]; then
    fail "no $build/${package}_${version}_<arch>.deb"
    continue
  fi
  pass "built $(basename "$deb")"
  if [ "$package" = telvano-cli ]; then own=("${expected_cli[@]}"); else own=("${expected_gui[@]}"); fi
  dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./usr/||' | sort >"$work/$package-deb-files"
  same_files "$(basename "$deb")" "$work/$package-deb-files" "${own[@]}"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$(basename "$deb") is not named $package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package: version is not $version"
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "$package: maintainer is not $maintainer"
  depends="$(dpkg-deb -f "$deb" Depends)"
  echo "  $package Depends: $depends"
  # From the libraries the programs link, not written by hand.
  grep -q "libc6" <<<"$depends" || fail "$package: Depends lacks libc6: $depends"
  if [ "$package" = telvano ]; then
    for lib in libqt6widgets6 libqt6svg6; do
      grep -q "$lib" <<<"$depends" || fail "telvano: Depends lacks $lib: $depends"
    done
    recommends="$(dpkg-deb -f "$deb" Recommends)"
    [ "$recommends" = "telvano-cli (= $version)" ] || fail "telvano: Recommends is '$recommends'"
  else
    if grep -qi "qt" <<<"$depends"; then
      fail "telvano-cli: Depends names Qt: $depends"
    else
      pass "telvano-cli: Depends names no Qt"
    fi
  fi
  unpacked="$work/unpacked-$package"
  dpkg-deb -x "$deb" "$unpacked"
  ((gui)) && [ "$package" = telvano ] && validate_tree "$unpacked" "unpacked telvano"
  for f in "${own[@]}"; do
    case "$f" in bin/*) ;; *) continue ;; esac
    [ -f "$unpacked/usr/$f" ] || continue  # reported above
    kind="$(file -b "$unpacked/usr/$f")"
    if grep -q ", stripped" <<<"$kind"; then
      pass "$package: /usr/$f is stripped"
    else
      fail "$package: /usr/$f is not stripped: $kind"
    fi
  done
  # lintian exits 2 on an error (E:) it finds, 1 when it could not check.
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 && status=0 || status=$?
  if [ "$status" -eq 0 ] && ! grep -q "^E:" "$work/lintian.log"; then
    pass "$package: lintian finds no error"
  else
    fail "$package: lintian (status $status)"
  fi
  # Listed, not failed: what lintian warns about, and anything it says
  # besides its tags.
  grep -v "^E:" "$work/lintian.log" | sed 's/^/  lintian: /' || true
  grep "^E:" "$work/lintian.log" | sed 's/^/  lintian: /' >&2 || true
  if [ "$package" = telvano ]; then
    check_window_answers "$unpacked/usr/bin" "unpacked telvano"
  else
    check_cli_answers "$unpacked/usr/bin" "unpacked telvano-cli"
    [ -f "$unpacked/usr/bin/telvano-cli" ] && check_no_qt "$unpacked/usr/bin/telvano-cli" "packaged telvano-cli"
  fi
done

if ((failures)); then
  echo "check_install: $failures failure(s)" >&2
  exit 1
fi
echo "check_install: all good"
