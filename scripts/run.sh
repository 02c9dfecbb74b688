#!/usr/bin/env bash
# Builds the tool and starts it.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"
telvano_install_missing

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target telvano synth-sim
# A window no one can see is of no use: say how to get a display instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
No display: telvano is a desktop program and needs one to show its window.
Start it from a desktop session (a terminal in GNOME, KDE, Xfce, ...), or
log in with X forwarding (ssh -X user@host) and run this script again.
The build is ready: ./build/telvano --help works without a display.
TEXT
  exit 1
fi
exec ./build/telvano "$@"
