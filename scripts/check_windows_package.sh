#!/usr/bin/env bash
# Checks the Windows packages that scripts/package_windows.sh made in BUILD:
# the zip holds the three files; the installer installs them silently under
# Wine into Program Files\Telvano, the installed program runs, /ADDTOPATH
# puts its folder on the user's PATH, and the silent uninstall takes away the
# files, the folder, the registration and that PATH entry, and nothing else.
#   scripts/check_windows_package.sh BUILD
# Runs in the Wine prefix of $WINEPREFIX (made if missing), whose wineserver
# the caller keeps and ends.
set -euo pipefail
build="${1:?usage: $0 BUILD}"
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix to install into}"
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all

fail() { echo "check_windows_package: $*" >&2; exit 1; }

setup="$(ls "$build"/telvano-cli-*-win64-setup.exe 2>/dev/null | head -n 1)"
zip="$(ls "$build"/telvano-cli-*-win64.zip 2>/dev/null | head -n 1)"
[ -f "$setup" ] || fail "no installer in $build"
[ -f "$zip" ] || fail "no zip in $build"
name="$(basename "$zip" .zip)"

listing="$(unzip -Z1 "$zip" | sort)"
expected="$(printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" "$name/telvano-cli.exe" | sort)"
[ "$listing" = "$expected" ] || fail "the zip holds $(echo $listing), not $(echo $expected)"

user_path() {
  "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}
# A PATH entry of the user's own, which neither step may touch.
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\users\own\bin' /f >/dev/null 2>&1

dir="$WINEPREFIX/drive_c/Program Files/Telvano"
rm -rf "$dir"
"$wine" "$setup" /S /ADDTOPATH || fail "the silent install failed"
for f in telvano-cli.exe LICENSE.txt README.txt uninstall.exe; do
  [ -f "$dir/$f" ] || fail "the install left no $f in Program Files\\Telvano"
done
out="$("$wine" "$dir/telvano-cli.exe" --version | tr -d '\r')"
version="${name#telvano-cli-}"
version="${version%-win64}"
case "$out" in
  *"$version"*) ;;
  *) fail "the installed program answered --version with: $out" ;;
esac
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\telvano-cli' \
  /v DisplayVersion >/dev/null 2>&1 || fail "the install registered no uninstaller"
[ "$(user_path)" = 'C:\users\own\bin;C:\Program Files\Telvano' ] ||
  fail "PATH after the install with /ADDTOPATH: $(user_path)"

uninstall() {
  "$wine" "$dir/uninstall.exe" /S || fail "the silent uninstall failed"
  # The uninstaller copies itself away and returns at once (its in-place
  # switch _?= cannot be given a path with blanks): its copy ends when the
  # folder has gone.
  local tries=0
  while [ -e "$dir" ] && ((tries++ < 150)); do sleep 0.2; done
  [ ! -e "$dir" ] || fail "the uninstall left: $(ls -A "$dir")"
}
uninstall
if "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\telvano-cli' \
     >/dev/null 2>&1; then
  fail "the uninstall left its registration"
fi
[ "$(user_path)" = 'C:\users\own\bin' ] || fail "PATH after the uninstall: $(user_path)"

# Without /ADDTOPATH the PATH stays as it is.
"$wine" "$setup" /S || fail "the second silent install failed"
[ "$(user_path)" = 'C:\users\own\bin' ] || fail "PATH after an install without /ADDTOPATH: $(user_path)"
uninstall
"$wine" reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true
echo "Windows packages: $(basename "$setup") and $(basename "$zip") install and uninstall cleanly"
