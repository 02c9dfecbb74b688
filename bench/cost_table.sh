#!/usr/bin/env bash
# The cost of a capture in one run: every figure it is judged by, each next to
# its baseline measured in the same run (`stty raw -echo; cat` reading the
# same stream, the window with its port closed, a QStringList of the same
# lines), the figure recorded before the log pane and the hand-over of
# received chunks were reworked (docs/performance.md), and the goal. The
# command line's capture (`telvano-cli dump -o FILE`) is measured beside the
# window's and cat's, on the same dumps: its CPU against cat's, and its peak
# memory for a 200,000-byte and a full dump, which a capture of fixed size
# keeps flat.
#
#   bench/cost_table.sh [--quick] [--plot FILE.png]
#
# Also prints the window's, the command line's and cat's CPU share against
# the byte rate (200,000 bytes at 1x, 2x, 5x, 10x and 20x MIDI rate) and,
# with --plot, draws them with gnuplot. About 12 minutes (--quick: small
# sizes, about 3). BUILD_DIR (default build-release/) and JOBS (default 2)
# may be set.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-release}"
jobs="${JOBS:-2}"
quick=0
plot=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --plot) plot="$2"; shift ;;
    *) echo "usage: $0 [--quick] [--plot FILE.png]" >&2; exit 2 ;;
  esac
  shift
done
export QT_QPA_PLATFORM=offscreen

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$build" -j"$jobs" --target synth-sim telvano-cli capture_bench log_pane_bench idle_bench >/dev/null || exit 1

bench="$build/bench"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0
run() {
  local name="$1"; shift
  echo "\$ ${*#$build/}  (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  "$@" >"$out/$name.txt" 2>&1 || { echo "  (exit status $?)"; status=1; }
  grep '^RESULT' "$out/$name.txt" | sed 's/^/  /'
  # Kept for a look at the full figures afterwards.
  cp "$out/$name.txt" "${KEEP_DIR:-$out}/$name.txt" 2>/dev/null || true
}

if [ "$quick" -eq 1 ]; then
  small=40000; full=200000; lines=20000; idle=3
else
  small=200000; full=1509000; lines=200000; idle=10
fi
# Quiet first, so the idle figure is not disturbed by what ran before.
run idle "$bench/idle_bench" --seconds "$idle"
run pane "$bench/log_pane_bench" --lines "$lines" --no-plain
run sweep "$bench/capture_bench" --cli --rate midi,2x,5x,10x,20x --bytes "$small" --blocks 20
run full "$bench/capture_bench" --cli --rate 10x --bytes "$full"
run max "$bench/capture_bench" --rate max --gap-ms 0 --no-baseline --bytes "$full"

# get FILE KIND NAME [RATE]: the value of NAME= in the first RESULT line of
# KIND (for captures: of that rate) that the run FILE printed.
get() {
  awk -v kind="$2" -v name="$3" -v rate="${4:-}" '
    $1 == "RESULT" && $2 == kind && (rate == "" || index($0, " rate=" rate " ")) {
      for (i = 3; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) { print kv[2]; exit } }
    }' "$out/$1.txt"
}
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo
echo "| figure | before | now | baseline, same run | goal |"
echo "|---|---|---|---|---|"
echo "| tool CPU / cat CPU, $small B at MIDI rate | 3.6x | $(div "$(get sweep capture tool_cpu_s midi)" "$(get sweep capture cat_cpu_s midi)")x ($(get sweep capture tool_pct midi) % of a core) | cat $(get sweep capture cat_pct midi) % | <= 1.5x |"
echo "| tool CPU / cat CPU, $full B at 10x MIDI rate | 5.5x | $(div "$(get full capture tool_cpu_s 10x)" "$(get full capture cat_cpu_s 10x)")x ($(get full capture tool_pct 10x) %) | cat $(get full capture cat_pct 10x) % | <= 2x |"
echo "| VmRSS after that dump's $(get full capture lines 10x) log lines | 139 MiB | $(get full capture rss_mib 10x) MiB | all lines kept | <= 40 MiB |"
echo "| command line CPU / cat CPU, $small B at MIDI rate | - | $(div "$(get sweep capture cli_cpu_s midi)" "$(get sweep capture cat_cpu_s midi)")x ($(get sweep capture cli_cpu_s midi) s, $(get sweep capture cli_pct midi) %) | cat $(get sweep capture cat_cpu_s midi) s | <= 1.1x |"
echo "| command line CPU / cat CPU, $small B at 10x MIDI rate | - | $(div "$(get sweep capture cli_cpu_s 10x)" "$(get sweep capture cat_cpu_s 10x)")x ($(get sweep capture cli_cpu_s 10x) s, $(get sweep capture cli_pct 10x) %) | cat $(get sweep capture cat_cpu_s 10x) s | <= 1.1x |"
echo "| command line CPU / cat CPU, $full B at 10x MIDI rate | - | $(div "$(get full capture cli_cpu_s 10x)" "$(get full capture cat_cpu_s 10x)")x ($(get full capture cli_cpu_s 10x) s, $(get full capture cli_pct 10x) %) | cat $(get full capture cat_cpu_s 10x) s | <= 1.1x |"
echo "| command line peak memory (VmHWM), $full B dump | - | $(get full capture cli_peak_mib 10x) MiB | $small B dump: $(get sweep capture cli_peak_mib 10x) MiB | flat: at most the 1.5 MB buffer more |"
echo "| flat-out ceiling | 29x MIDI | $(div "$(get max capture bytes_per_s max)" 3125)x MIDI ($(get max capture bytes_per_s max) B/s, lost $(get max capture lost max)) | MIDI 3125 B/s | >= 100x |"
echo "| idle, port open, nothing arriving | 0.15-0.30 % | $(get idle idle open_pct) % ($(get idle idle open_wakeups) wake-ups/s) | port closed $(get idle idle closed_pct) % | <= 0.05 % |"
echo "| $lines log lines added | 9.35 s, 626 B a line | $(get pane log_pane seconds) s, $(get pane log_pane heap_bytes_per_line) B a line | QStringList $(get pane log_pane list_seconds) s, $(get pane log_pane list_bytes_per_line) B a line | <= 1 s, <= 40 B a line |"

echo
echo "CPU share against the byte rate ($small bytes each):"
printf '%s\n' "# bytes_per_s tool_pct cat_pct cli_pct cli/cat" >"$out/sweep.dat"
for rate in midi 2x 5x 10x 20x; do
  bps=$(awk -v r="$rate" 'BEGIN { if (r == "midi") print 3125; else print 3125 * (r + 0) }')
  echo "$bps $(get sweep capture tool_pct "$rate") $(get sweep capture cat_pct "$rate")" \
       "$(get sweep capture cli_pct "$rate")" \
       "$(div "$(get sweep capture cli_cpu_s "$rate")" "$(get sweep capture cat_cpu_s "$rate")")" >>"$out/sweep.dat"
done
column -t "$out/sweep.dat"
if [ -n "$plot" ]; then
  gnuplot <<GNUPLOT || status=1
set terminal pngcairo size 800,500 font "DejaVu Sans,10"
set output "$plot"
set title "Capture of $small bytes: CPU against byte rate (one run, $(date -u +%Y-%m-%d))"
set xlabel "bytes per second (MIDI rate = 3125)"
set ylabel "% of one core"
set logscale x
set key top left
set grid
plot "$out/sweep.dat" using 1:2 with linespoints lw 2 title "Telvano (window)", \
     "$out/sweep.dat" using 1:4 with linespoints lw 2 title "telvano-cli dump", \
     "$out/sweep.dat" using 1:3 with linespoints lw 2 title "stty raw -echo; cat"
GNUPLOT
  echo "plot: $plot"
fi
exit "$status"
