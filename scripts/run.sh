#!/usr/bin/env bash
# Builds the tool and starts it.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
cd "$here"
telvano_install_missing

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target telvano synth-sim
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the tool under a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1024x768x24" ./build/telvano "$@"
fi
exec ./build/telvano "$@"
