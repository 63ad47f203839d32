#!/usr/bin/env bash
# The window's speed goal, measured side by side: on the heaviest netlist with stamps on, the
# window from Abrir to its log shown and the event loop idle, against a bare QPlainTextEdit
# showing the same log with one setPlainText. Prints each ratio against its goal (1.5) and ends
# with status 1 when one is missed.
#   bench/window-goal.sh [RUNS]      (default: 10 runs of each program)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
goal=1.5

command -v hyperfine >/dev/null || { echo "window-goal: hyperfine is missing (scripts/setup.sh)" >&2; exit 2; }
cmake --preset default >/dev/null
cmake --build --preset default --target window-open bare-widget zentrivox-cli -j "$(nproc)" >/dev/null
bin=$PWD/build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The heavy case and its log, the text the bare widget is given.
bench/window/heavy-netlist.sh >"$work/heavy.net"
"$bin/cli/zentrivox-cli" "$work/heavy.net" >"$work/heavy.log"
echo >&2 "heavy case: $(grep -c . "$work/heavy.net") netlist lines, log of $(wc -l <"$work/heavy.log") lines," \
    "$(($(wc -c <"$work/heavy.log") / 1000000)) MB"

export QT_QPA_PLATFORM=offscreen
window=("$bin/bench/window/window-open" "$work/heavy.net")
bare=("$bin/bench/window/bare-widget" "$work/heavy.log")
# Warm the caches once, unrecorded.
"${window[@]}" 2>/dev/null
"${bare[@]}" 2>/dev/null

# Every run of hyperfine's also appends its own figures: the span from Abrir (or setPlainText)
# to idle, and the peak resident memory.
export WINDOW_BENCH_REPORT=$work/figures
hyperfine --style basic --runs "$runs" --export-csv "$work/times.csv" \
    --command-name window "${window[*]} 2>/dev/null" \
    --command-name bare "${bare[*]} 2>/dev/null" >&2

median_of() {  # median of field $2 (name=value) over the lines of $1 in the figures, format $3
    grep "^$1 " "$work/figures" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
        awk -v format="$3" '{ v[NR] = $1 }
            END { printf format, NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
process_median() {  # hyperfine's median wall time of command $1, in ms
    awk -F, -v name="$1" '$1 == name { printf "%.1f", $4 * 1000 }' "$work/times.csv"
}

failed=0
line() {  # what, window figure, bare figure, unit
    local ratio verdict
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
    if awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then verdict=met; else verdict=MISSED; failed=1; fi
    printf '%-40s window %9s %-2s  bare %9s %-2s  ratio %s (goal %s) %s\n' \
        "$1" "$2" "$4" "$3" "$4" "$ratio" "$goal" "$verdict"
}
echo "window, heavy case, medians of $runs runs each:"
line "Abrir to idle vs setPlainText to idle" \
    "$(median_of window shown_ms %.1f)" "$(median_of bare shown_ms %.1f)" ms
line "whole process (hyperfine)" "$(process_median window)" "$(process_median bare)" ms
line "peak resident memory" \
    "$(median_of window peak_rss_kb %.0f)" "$(median_of bare peak_rss_kb %.0f)" kB
exit "$failed"
