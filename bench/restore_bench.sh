#!/usr/bin/env bash
# The cost of a restore that fits the synthesizer and is proven, measured with
# the built telvano-cli against synth-sim on a pseudo-terminal:
#   1. a paced write's span (the simulator times it from its first byte to its
#      last) against its arithmetic: (chunks - 1) x the delay after each chunk,
#      the line itself taking no time on a pseudo-terminal;
#   2. the added cost of --verify, request to verdict (the line settling 500 ms,
#      the request, the answer at the simulator's fastest rate, the short quiet
#      after the expected blocks), for a 4 kB and a 400 kB bank: the run with
#      --verify less the same run without it.
#
#   bench/restore_bench.sh [BUILD_DIR]     (default build/; builds what it needs)
# Exits non-zero when a run failed or the paced span is off by more than 2 %.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" -j2 --target telvano-cli synth-sim >/dev/null || exit 1
cli="$build/telvano-cli"
sim="$build/synth-sim"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
status=0

# A bank of `blocks` blocks of `size` bytes each.
make_bank() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
blocks, size, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
out = bytearray()
for b in range(blocks):
    out += bytes([0xF0]) + bytes(((b * 37 + i) & 0x7F) for i in range(size - 2)) + bytes([0xF7])
open(path, "wb").write(out)
PY
}

# Starts the simulator with the given options; its port in $port.
start_sim() {
  rm -f "$work/sim.out"
  "$sim" "$@" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    port="$(sed -n 's/^port: //p' "$work/sim.out")"
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "synth-sim did not start" >&2
  exit 1
}
stop_sim() { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
now() { date +%s.%N; }

echo "== paced write: span against arithmetic"
printf '%-8s %-6s %-8s %-10s %-10s %s\n' bytes chunk delay_ms expected_s measured_s off
for pace in "16384 64 50" "8192 16 70" "16384 128 100"; do
  read -r bytes chunk delay <<<"$pace"
  make_bank 1 "$bytes" "$work/bank.syx"
  start_sim --idle-ms 3000 --exit-after-report
  "$cli" write -q -p "$port" -c usb --chunk "$chunk" --chunk-delay "$delay" \
    "$work/bank.syx" 2>"$work/cli.err" || { cat "$work/cli.err"; status=1; }
  wait "$sim_pid" 2>/dev/null
  measured="$(sed -n 's/^received: .*seconds=\([0-9.]*\).*/\1/p' "$work/sim.out")"
  chunks=$(( (bytes + chunk - 1) / chunk ))
  expected="$(python3 -c "print(f'{($chunks - 1) * $delay / 1000:.3f}')")"
  off="$(python3 -c "print(f'{($measured - $expected) / $expected * 100:+.2f} %')")"
  printf '%-8s %-6s %-8s %-10s %-10s %s\n' "$bytes" "$chunk" "$delay" "$expected" "$measured" "$off"
  python3 -c "import sys; sys.exit(0 if abs($measured - $expected) <= 0.02 * $expected else 1)" || status=1
done

echo "== --verify: request to verdict"
printf '%-8s %-8s %-14s %-14s %s\n' bytes blocks plain_s verified_s verify_cost_s
for bank in "16 256" "1600 256"; do
  read -r blocks size <<<"$bank"
  make_bank "$blocks" "$size" "$work/bank.syx"
  bytes=$(( blocks * size ))
  start_sim --idle-ms 300 --rate max --gap-ms 0 --answer-memory "F0 43 20 09 F7"
  t0="$(now)"
  "$cli" write -q -p "$port" -c usb --multi "$work/bank.syx" 2>"$work/cli.err" ||
    { cat "$work/cli.err"; status=1; }
  t1="$(now)"
  "$cli" write -q -p "$port" -c usb --multi --verify --request "F0 43 20 09 F7" \
    "$work/bank.syx" 2>"$work/cli.err" || { cat "$work/cli.err"; status=1; }
  t2="$(now)"
  stop_sim
  python3 -c "
plain = $t1 - $t0; verified = $t2 - $t1
print(f'{$bytes:<8} {$blocks:<8} {plain:<14.3f} {verified:<14.3f} {verified - plain:.3f}')"
done
exit "$status"
