#!/usr/bin/env bash
# Times the speed goals side by side with hyperfine and prints each ratio against its goal:
#   1. zentrivox-cli on the heavy stamps case, to /dev/null and to a new file, against cat copying
#      the same log bytes to /dev/null (at most 15 times);
#   2. zentrivox-cli --no-stamps on the 100-node grid against ngspice -b on the same grid as an
#      .op deck (at most 0.25 times);
#   3. the window's goal, through bench/window-goal.sh when it is there.
# Medians of several runs after warm-up. Exit status 0 when every ratio is within its goal.
#   bench/run-goals.sh [RUNS]      (default: 20)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-20}

build=$root/build/default
if [ ! -f "$build/CMakeCache.txt" ] || ! command -v hyperfine >/dev/null ||
    ! command -v ngspice >/dev/null; then
    scripts/setup.sh default >&2
fi
cmake --build --preset default -j "$(nproc)" --target zentrivox-cli bench_circuits >/dev/null

cli=$build/cli/zentrivox-cli
circuits=$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" "$circuits/heavy.net" >"$work/heavy.log"

# The median of each named command in a hyperfine CSV export, as "name median" lines.
medians() {
    awk -F, 'NR > 1 { print $1, $4 }' "$1"
}

# Prints one goal's line and records whether it holds: ratio = numerator / denominator.
status=0
judge() {
    local label=$1 numerator=$2 denominator=$3 limit=$4
    if ! awk -v n="$numerator" -v d="$denominator" -v l="$limit" -v label="$label" 'BEGIN {
        r = n / d
        printf "%-44s %8.2f ms / %8.2f ms = %6.3f  (goal <= %s) %s\n", label, n * 1000, d * 1000,
               r, l, (r <= l ? "ok" : "MISSED")
        exit !(r <= l)
    }'; then
        status=1
    fi
}

echo "Goal 1: heavy case, $(wc -c <"$work/heavy.log") bytes of log" >&2
hyperfine --style basic --warmup 3 --runs "$runs" --output null --prepare "rm -f $work/out.log" \
    --export-csv "$work/goal1.csv" \
    -n cat "cat $work/heavy.log" \
    -n null "$cli $circuits/heavy.net" \
    -n file "$cli $circuits/heavy.net > $work/out.log" >&2
cmp -s "$work/heavy.log" "$work/out.log" || { echo "the file's log differs" >&2; exit 1; }

echo "Goal 2: 100-node grid, no stamps, against ngspice -b" >&2
(cd "$work" && hyperfine --style basic -N --warmup 5 --runs "$((runs * 2))" --output null \
    --export-csv "$work/goal2.csv" \
    -n zentrivox "$cli --no-stamps $circuits/grid.net" \
    -n ngspice "ngspice -b $circuits/grid.cir") >&2

declare -A median
while read -r name value; do median[$name]=$value; done < <(medians "$work/goal1.csv")
while read -r name value; do median[$name]=$value; done < <(medians "$work/goal2.csv")

echo
judge "1. zentrivox-cli heavy > /dev/null vs cat" "${median[null]}" "${median[cat]}" 15
judge "1. zentrivox-cli heavy > file vs cat" "${median[file]}" "${median[cat]}" 15
judge "2. zentrivox-cli --no-stamps grid vs ngspice" "${median[zentrivox]}" "${median[ngspice]}" 0.25

if [ -x bench/window-goal.sh ]; then
    echo
    bench/window-goal.sh || status=1
else
    echo "3. (bench/window-goal.sh is not here yet)"
fi
exit "$status"
