#!/usr/bin/env bash
# The window's goals, measured side by side on the heaviest netlist with stamps on:
#   1. the window from Abrir to its log shown and the event loop idle, against a bare
#      QPlainTextEdit showing the same log with one setPlainText: at most 1.10 times its time and
#      0.95 times its peak memory;
#   2. ten heavy analyses in a row in one window: the tenth within 1.10 times the first. For
#      comparison, the bare widget appending the same log ten times shows the toolkit's own part.
# Both programs of a pair run pinned to the same CPU, alternated pass by pass (window first on odd
# passes, bare first on even ones), so that a CPU's speed and the machine's load fall on both.
# Prints the median of the passes with their spread (lowest to highest) and each ratio against
# its goal; ends with status 1 when one is missed.
#   bench/window-goal.sh [PASSES] [REPEATS]      (default: 11 passes, 5 runs of ten in a row)
# ZENTRIVOX_BENCH_CPU picks the CPU (default: the last one).
set -euo pipefail
cd "$(dirname "$0")/.."
passes=${1:-11}
repeats=${2:-5}
cpu=${ZENTRIVOX_BENCH_CPU:-$(($(nproc) - 1))}
time_goal=1.10
memory_goal=0.95
growth_goal=1.10
in_a_row=10

cmake --preset default >/dev/null
cmake --build --preset default --target window-open bare-widget zentrivox-cli -j 4 >/dev/null
bin=$PWD/build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The heavy case and its log, the text the bare widget is given.
bench/window/heavy-netlist.sh >"$work/heavy.net"
"$bin/cli/zentrivox-cli" "$work/heavy.net" >"$work/heavy.log"
echo "heavy case: $(grep -c . "$work/heavy.net") netlist lines, log of $(wc -l <"$work/heavy.log") lines," \
    "$(($(wc -c <"$work/heavy.log") / 1000000)) MB; pinned to CPU $cpu"

export QT_QPA_PLATFORM=offscreen
export WINDOW_BENCH_REPORT=$work/figures
pinned() { taskset -c "$cpu" "$@" 2>/dev/null; }
window() { pinned "$bin/bench/window/window-open" "$work/heavy.net" "$@"; }
bare() { pinned "$bin/bench/window/bare-widget" "$work/heavy.log" "$@"; }
# Each run appends its figures to the report; the whole process is timed here as well.
timed() {
    local name=$1 start end
    shift
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo "$name-process process_ms=$(((end - start) / 1000000))" >>"$WINDOW_BENCH_REPORT"
}

# Warm the caches once, unrecorded.
WINDOW_BENCH_REPORT=/dev/null window
WINDOW_BENCH_REPORT=/dev/null bare
for ((pass = 1; pass <= passes; pass++)); do
    if ((pass % 2)); then
        timed window window
        timed bare bare
    else
        timed bare bare
        timed window window
    fi
done
for ((pass = 1; pass <= repeats; pass++)); do
    if ((pass % 2)); then
        window "$in_a_row"
        bare "$in_a_row"
    else
        bare "$in_a_row"
        window "$in_a_row"
    fi
done

# The values of field $2 (name=value) over the report's lines that start with "$1 ", one a line.
values() {
    grep "^$1 " "$work/figures" | tr ' ' '\n' | sed -n "s/^$2=//p"
}
# "median (lowest-highest)" of the values on standard input, in format $1.
summary() {
    sort -g | awk -v f="$1" '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf f " (" f "-" f ")", m, v[1], v[NR] }'
}
median() { summary %.6g | cut -d' ' -f1; }

# Tenth over first of each run of ten of program $1 (window or bare), one ratio a line.
growth_ratios() {
    grep "^$1-run " "$work/figures" | awk '{
        for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
        if (f["n"] == 1) first = f["shown_ms"]
        if (f["n"] == '"$in_a_row"') print f["shown_ms"] / first
    }'
}
# Memory each analysis of a run of program $1 adds, in MB: (resident after the tenth - after
# the first) / 9.
added_mb() {
    grep "^$1-run " "$work/figures" | awk '{
        for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
        if (f["n"] == 1) first = f["rss_kb"]
        if (f["n"] == '"$in_a_row"') printf "%.1f\n", (f["rss_kb"] - first) / 1024 / ('"$in_a_row"' - 1)
    }'
}

failed=0
verdict() {  # ratio, goal: "met" or "MISSED"
    if awk -v r="$1" -v g="$2" 'BEGIN { exit !(r <= g) }'; then echo met; else echo MISSED; fi
}
# What, the two medians' figures, unit, goal: the ratio of the medians against the goal.
line() {
    local ratio v
    ratio=$(awk -v a="$(values "$2" "$4" | median)" -v b="$(values "$3" "$4" | median)" \
        'BEGIN { printf "%.3f", a / b }')
    if [ -n "$6" ]; then v=$(verdict "$ratio" "$6"); else v=""; fi
    [ "$v" != MISSED ] || failed=1
    printf '%-34s window %-24s bare %-24s ratio %s%s %s\n' "$1" \
        "$(values "$2" "$4" | summary %.1f) $5" "$(values "$3" "$4" | summary %.1f) $5" \
        "$ratio" "${6:+ (goal <= $6)}" "$v"
}
echo
echo "window, heavy case: medians of $passes alternated passes (lowest-highest)"
line "Abrir to idle vs setPlainText" window bare shown_ms ms "$time_goal"
line "peak resident memory" window bare peak_rss_kb kB "$memory_goal"
line "whole process" window-process bare-process process_ms ms ""
v=$(verdict "$(growth_ratios window | median)" "$growth_goal")
[ "$v" != MISSED ] || failed=1
echo
echo "ten heavy analyses in a row, $repeats runs (lowest-highest)"
printf '%-34s ratio tenth / first %s (goal <= %s) %s; %s MB more each\n' "window, ten in a row" \
    "$(growth_ratios window | summary %.3f)" "$growth_goal" "$v" "$(added_mb window | summary %.1f)"
printf '%-34s tenth / first %s; %s MB more each\n' "bare widget, ten appends" \
    "$(growth_ratios bare | summary %.3f)" "$(added_mb bare | summary %.1f)"
exit "$failed"
