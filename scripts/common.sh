# Shared by the scripts: install what is missing, nothing more.
set -euo pipefail

# What building and running the tool need (the test framework included: the
# build's configure step looks for it).
TELVANO_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-svg-dev
                  libcli11-dev fonts-dejavu-core fonts-dejavu-extra)
# What a build without the window (-DTELVANO_GUI=OFF) needs: no Qt, no fonts.
TELVANO_CLI_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libcli11-dev)
# What making the Debian package adds: dpkg-shlibdeps for its dependencies,
# and `file`, which CPack uses to find the programs in it.
TELVANO_PACKAGE_PACKAGES=(dpkg-dev file)
# What the Windows build and its tests add (scripts/test_windows.sh): the
# mingw-w64 cross compilers, Wine to run the programs, and NSIS and zip for
# the Windows package.
TELVANO_WINDOWS_PACKAGES=(mingw-w64 wine64 nsis zip)
# What only the tests add: the checks of the installed files and of the
# package (lintian).
TELVANO_TEST_PACKAGES=("${TELVANO_PACKAGE_PACKAGES[@]}" desktop-file-utils appstream man-db
                       lintian)

# telvano_install_missing [package...]: the given packages, or the base list.
telvano_install_missing() {
  local wanted=("$@")
  ((${#wanted[@]})) || wanted=("${TELVANO_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}
