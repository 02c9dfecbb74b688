#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, printing every figure with
# the command that produced it.
#
#   bench/run_benchmarks.sh           the full set, about half an hour: the
#                                     capture at MIDI rate and the paced write
#                                     take some 8 minutes each (line time)
#   bench/run_benchmarks.sh --quick   small sizes, 10x MIDI rate: a minute or two
#
# BUILD_DIR (default build-release/) and JOBS (default 2) may be set. Exits
# non-zero when a benchmark failed or a capture lost bytes.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-release}"
jobs="${JOBS:-2}"
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
export QT_QPA_PLATFORM=offscreen

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$build" -j"$jobs" \
  --target synth-sim capture_bench write_bench log_pane_bench idle_bench || exit 1

bench="$build/bench"
status=0
run() {
  echo
  echo "\$ ${*#$build/}"
  "$@" || { echo "(exit status $?)"; status=1; }
}

# Quiet first, so the idle figure is not disturbed by what ran before.
if [ "$quick" -eq 1 ]; then
  run "$bench/idle_bench" --seconds 3
  run "$bench/log_pane_bench" --lines 20000
  run "$bench/write_bench" --bytes 200000 --blocks 20
  run "$bench/write_bench" --bytes 20000 --blocks 2 --paced
  run "$bench/capture_bench" --rate 10x --bytes 200000 --blocks 20
else
  run "$bench/idle_bench"
  run "$bench/log_pane_bench"
  run "$bench/write_bench"
  run "$bench/write_bench" --paced
  run "$bench/capture_bench" --rate 10x
  run "$bench/capture_bench" --rate max --gap-ms 0 --no-baseline
  run "$bench/capture_bench" --rate midi
fi
exit "$status"
