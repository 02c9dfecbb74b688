#!/usr/bin/env bash
# Checks what a user gets from `cmake --install` and from the Debian package,
# on a build folder that is already built (scripts/test.sh calls it after the
# normal build):
#   - the install into a temporary prefix holds every file a desktop needs;
#   - the menu entry passes desktop-file-validate, the AppStream metadata
#     appstreamcli validate, the installed tree appstreamcli validate-tree
#     (metainfo named after its id, its launchable installed), the man pages
#     (gzip -9n: no name, no time stamp) render with man -l;
#   - the copyright file holds the MIT license, and the changelog names the
#     project version and the maintainer (the TELVANO_MAINTAINER setting);
#   - the installed programs answer --help and --version without a display,
#     and refuse an unknown option with status 2;
#   - CPack makes build/telvano_<version>_<arch>.deb, whose file list holds the
#     same files, whose maintainer is TELVANO_MAINTAINER, whose programs are
#     stripped and answer --version, and on which lintian finds no error (E:);
#     its warnings are listed.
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

# Relative to the prefix.
expected=(
  bin/telvano
  bin/telvano-synth-sim
  share/applications/telvano.desktop
  share/metainfo/org.telvano.telvano.metainfo.xml
  share/man/man1/telvano.1.gz
  share/man/man1/telvano-synth-sim.1.gz
  share/doc/telvano/copyright
  share/doc/telvano/changelog.gz
  share/icons/hicolor/scalable/apps/telvano.svg
)
icon_sides=(16 32 48 64 128 256)
for side in "${icon_sides[@]}"; do
  expected+=("share/icons/hicolor/${side}x${side}/apps/telvano.png")
done

# The program is started as a user without a display would: no DISPLAY, no
# Wayland, no platform chosen for Qt. If it made its QApplication before
# reading the options, Qt would abort here.
without_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$@"
}

check_program_answers() {  # $1: folder with telvano and telvano-synth-sim, $2: where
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
  if without_display "$bin/telvano-synth-sim" --help | grep -q "Usage"; then
    pass "$where: telvano-synth-sim --help"
  else
    fail "$where: telvano-synth-sim --help"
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

echo "== install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for f in bin/telvano bin/telvano-synth-sim; do
  [ -x "$prefix/$f" ] || fail "not executable: $f"
done
for side in "${icon_sides[@]}"; do
  png="$prefix/share/icons/hicolor/${side}x${side}/apps/telvano.png"
  file -b "$png" | grep -q "PNG image data, $side x $side," || fail "$png is not a $side x $side PNG"
done
((failures)) || pass "every file installed, icons of the right sizes"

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
# Compressed as Debian wants them, and the same bytes at every build: gzip
# -9n stores neither the file's name nor its time.
for f in share/man/man1/telvano.1.gz share/man/man1/telvano-synth-sim.1.gz share/doc/telvano/changelog.gz; do
  kind="$(file -b "$prefix/$f")"
  if grep -q "^gzip compressed data, max compression," <<<"$kind" && ! grep -q -e "was \"" -e "last modified" <<<"$kind"; then
    pass "$f: gzip -9n"
  else
    fail "$f is not gzip -9n: $kind"
  fi
done
for page in telvano telvano-synth-sim; do
  # man -l with warnings on: a page with a markup mistake says so on stderr.
  if MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.err" &&
     [ ! -s "$work/$page.err" ] && grep -q "^NAME" "$work/$page.txt"; then
    pass "man -l $page.1.gz"
  else
    cat "$work/$page.err" >&2
    fail "man -l $page.1.gz"
  fi
done
copyright="$prefix/share/doc/telvano/copyright"
if [ -f "$copyright" ] &&
   grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" &&
   grep -qx "License: MIT" "$copyright" &&
   grep -qx "Copyright: 2026 The Telvano developers" "$copyright" &&
   grep -q "^ Permission is hereby granted, free of charge" "$copyright" &&
   grep -q "^ SOFTWARE\.$" "$copyright"; then
  pass "the copyright file holds the MIT license"
else
  fail "the copyright file does not hold the MIT license in the machine-readable format"
fi
if [ -f "$prefix/share/doc/telvano/changelog.gz" ]; then
  zcat "$prefix/share/doc/telvano/changelog.gz" >"$work/changelog"
  for field in Source:telvano "Version:$version" "Maintainer:$maintainer"; do
    got="$(dpkg-parsechangelog -l "$work/changelog" -S "${field%%:*}" 2>&1)" || true
    [ "$got" = "${field#*:}" ] || fail "the changelog's ${field%%:*} is '$got', not '${field#*:}'"
  done
fi
check_program_answers "$prefix/bin" "installed"

echo "== Debian package"
rm -f "$build"/telvano_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$build"/telvano_"$version"_*.deb)
deb="${debs[0]}"
if [ ! -f "$deb" ]; then
  fail "no $build/telvano_${version}_<arch>.deb"
else
  pass "built $(basename "$deb")"
  dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/deb-files"
  for f in "${expected[@]}"; do
    grep -qx "./usr/$f" "$work/deb-files" || fail "the package lacks /usr/$f"
  done
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "package maintainer is not $maintainer"
  depends="$(dpkg-deb -f "$deb" Depends)"
  # From the libraries the program links, not written by hand.
  for lib in libqt6widgets6 libqt6svg6 libc6; do
    grep -q "$lib" <<<"$depends" || fail "the package's Depends lacks $lib: $depends"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  validate_tree "$work/unpacked" "unpacked package"
  for f in usr/bin/telvano usr/bin/telvano-synth-sim; do
    kind="$(file -b "$work/unpacked/$f")"
    if grep -q ", stripped" <<<"$kind"; then
      pass "the package's /$f is stripped"
    else
      fail "the package's /$f is not stripped: $kind"
    fi
  done
  # lintian exits 2 on an error (E:) it finds, 1 when it could not check.
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 && status=0 || status=$?
  if [ "$status" -eq 0 ] && ! grep -q "^E:" "$work/lintian.log"; then
    pass "lintian: no error"
  else
    fail "lintian (status $status)"
  fi
  # Listed, not failed: what lintian warns about, and anything it says
  # besides its tags.
  grep -v "^E:" "$work/lintian.log" | sed 's/^/  lintian: /' || true
  grep "^E:" "$work/lintian.log" | sed 's/^/  lintian: /' >&2 || true
  check_program_answers "$work/unpacked/usr/bin" "unpacked package"
fi

if ((failures)); then
  echo "check_install: $failures failure(s)" >&2
  exit 1
fi
echo "check_install: all good"
