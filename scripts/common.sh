# Shared by the run and test scripts: install what is missing, nothing more.
set -euo pipefail

TELVANO_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev
                  xvfb xauth fonts-dejavu-core fonts-dejavu-extra)

telvano_install_missing() {
  local missing=()
  for p in "${TELVANO_PACKAGES[@]}"; do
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
