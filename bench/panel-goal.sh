#!/usr/bin/env bash
# The system panel's goals on the heaviest netlist (500 elements, 100 equations): choosing a step
# redraws within a frame (16 ms, the largest switch of every run), the panel with its record adds
# under 50 MB to the window (resident memory after Abrir, shown less hidden), and with the panel
# closed Abrir to the log shown stays within 1.2 times a bare QPlainTextEdit. Prints each figure
# against its goal and ends with status 1 when one is missed.
#   bench/panel-goal.sh [RUNS]      (default: 5 runs of each program)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

cmake --preset default >/dev/null
cmake --build --preset default --target panel-steps window-open bare-widget zentrivox-cli -j 4 >/dev/null
bin=$PWD/build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench/window/heavy-netlist.sh >"$work/heavy.net"
"$bin/cli/zentrivox-cli" "$work/heavy.net" >"$work/heavy.log"

export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config
steps=$bin/bench/window/panel-steps
for _ in $(seq "$runs"); do
    "$steps" "$work/heavy.net" 2>/dev/null >>"$work/shown"
    "$steps" --hidden "$work/heavy.net" 2>/dev/null >>"$work/hidden"
done
# The window and the bare widget in turns after a warm-up, twice as many runs: on a shared
# machine their medians need them.
"$bin/bench/window/window-open" "$work/heavy.net" 2>/dev/null
"$bin/bench/window/bare-widget" "$work/heavy.log" 2>/dev/null
for _ in $(seq "$((runs * 2))"); do
    WINDOW_BENCH_REPORT=$work/figures "$bin/bench/window/window-open" "$work/heavy.net" 2>/dev/null
    WINDOW_BENCH_REPORT=$work/figures "$bin/bench/window/bare-widget" "$work/heavy.log" 2>/dev/null
done

field() {  # the values of field $2 (name=value) over the lines of file $1 starting with $3
    grep "^$3 " "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -g | tail -n 1; }

failed=0
judge() {  # what, figure, goal, unit
    local verdict=met
    awk -v f="$2" -v g="$3" 'BEGIN { exit !(f <= g) }' || { verdict=MISSED; failed=1; }
    printf '%-58s %10s %-2s (goal <= %s) %s\n' "$1" "$2" "$4" "$3" "$verdict"
}
echo "system panel, heavy case, $runs runs, $(field "$work/shown" steps panel | head -n 1) steps each:"
printf '%-58s %10s ms\n' "step switch, median" "$(field "$work/shown" median_ms panel | median)"
printf '%-58s %10s ms\n' "step switch, 95th percentile (median of runs)" \
    "$(field "$work/shown" p95_ms panel | median)"
judge "step switch, largest of all runs" "$(field "$work/shown" max_ms panel | largest)" 16 ms
shown_kb=$(field "$work/shown" added_rss_kb panel | median)
hidden_kb=$(field "$work/hidden" added_rss_kb hidden | median)
judge "panel and record memory (Abrir shown less hidden)" \
    "$(awk -v s="$shown_kb" -v h="$hidden_kb" 'BEGIN { printf "%.1f", (s - h) / 1024 }')" 50 MB
smallest() { sort -g | head -n 1; }
window_ms=$(field "$work/figures" shown_ms window | median)
bare_ms=$(field "$work/figures" shown_ms bare | median)
# The fastest of each, beside: a busy machine slows runs down, never speeds them up.
printf '%-58s %10s ratio\n' "panel closed, fastest runs ($(field "$work/figures" shown_ms window |
    smallest) / $(field "$work/figures" shown_ms bare | smallest) ms)" \
    "$(awk -v w="$(field "$work/figures" shown_ms window | smallest)" \
        -v b="$(field "$work/figures" shown_ms bare | smallest)" 'BEGIN { printf "%.2f", w / b }')"
judge "panel closed: Abrir to idle / bare setPlainText ($window_ms / $bare_ms ms)" \
    "$(awk -v w="$window_ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", w / b }')" 1.2 ratio
exit "$failed"
