#!/usr/bin/env bash
# Times the speed goals side by side with hyperfine and prints each ratio against its goal:
#   1. zentrivox-cli on the heavy stamps case, to /dev/null and to a new file, against cat copying
#      the same log bytes from a file to /dev/null (at most 15 times);
#   2. zentrivox-cli --no-stamps on the 100-node grid against ngspice -b on the same grid as an
#      .op deck (at most 0.25 times);
#   3. the window's goals, through bench/window-goal.sh when it is there;
#   4. the exact analysis in the engine (Google Benchmark): the heavy case at most 2 s, each
#      example (a whole analysis with its record and fractions) at most 10 ms;
#   5. zentrivox-cli --json on the heavy stamps case against cat of its own output (at most 10
#      times).
# Ratios of medians of several runs after warm-up. Exit status 0 when every ratio is within its
# goal, 1 otherwise.
#   bench/run-goals.sh [RUNS]      (default: 20)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}

build=$PWD/build/default
if [ ! -f "$build/CMakeCache.txt" ] || ! command -v hyperfine >/dev/null ||
    ! command -v ngspice >/dev/null; then
    scripts/setup.sh default
fi
cmake --build --preset default -j "$(nproc)" --target zentrivox-cli bench_circuits engine_bench \
    >/dev/null

cli=$build/cli/zentrivox-cli
circuits=$build/bench
# On the build's own file system, so "to a file" means the disk's page cache, not a tmpfs.
work=$(mktemp -d -p "$circuits" goals.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$cli" "$circuits/heavy.net" >"$work/heavy.log"

# The median wall time, in seconds, of the command named $2 in the hyperfine CSV export $1.
median() {
    awk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

summary=()
status=0
# One goal's line: ratio = numerator / denominator (seconds), held against the limit.
judge() {
    local label=$1 numerator=$2 denominator=$3 limit=$4 line
    line=$(awk -v n="$numerator" -v d="$denominator" -v l="$limit" -v label="$label" 'BEGIN {
        r = n / d
        printf "%-46s %8.2f ms / %7.2f ms = %6.3f  (goal <= %s)  %s", label, n * 1000, d * 1000,
               r, l, (r <= l ? "met" : "MISSED")
    }')
    [[ $line == *met ]] || status=1
    summary+=("$line")
}

echo "== Goal 1: heavy case, $(wc -c <"$work/heavy.log") bytes of log"
hyperfine --style basic -N --warmup 3 --runs "$runs" --output null --export-csv "$work/null.csv" \
    -n cat "cat $work/heavy.log" \
    -n null "$cli $circuits/heavy.net"
# A new file each run; hyperfine subtracts the shell that does the redirection.
hyperfine --style basic --warmup 3 --runs "$runs" --prepare "rm -f $work/out.log" \
    --export-csv "$work/file.csv" \
    -n file "$cli $circuits/heavy.net > $work/out.log"
cmp -s "$work/heavy.log" "$work/out.log" || { echo "run-goals: the file's log differs" >&2; exit 1; }
judge "1. zentrivox-cli heavy > /dev/null vs cat" \
    "$(median "$work/null.csv" null)" "$(median "$work/null.csv" cat)" 15
judge "1. zentrivox-cli heavy > new file vs cat" \
    "$(median "$work/file.csv" file)" "$(median "$work/null.csv" cat)" 15

echo
echo "== Goal 2: 100-node grid, no stamps, against ngspice -b on the same grid"
(cd "$work" && hyperfine --style basic -N --warmup 5 --runs "$((runs * 2))" --output null \
    --export-csv "$work/grid.csv" \
    -n zentrivox "$cli --no-stamps $circuits/grid.net" \
    -n ngspice "ngspice -b $circuits/grid.cir")
judge "2. zentrivox-cli --no-stamps grid vs ngspice -b" \
    "$(median "$work/grid.csv" zentrivox)" "$(median "$work/grid.csv" ngspice)" 0.25

echo
echo "== Goal 4: the exact analysis in the engine"
"$build/bench/engine_bench" --benchmark_filter='^exact(Heavy|Example/)' \
    --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    2>/dev/null >"$work/exact.csv"
# Each median, in seconds: name,iterations,real_time,cpu_time,time_unit,...
while IFS=, read -r name seconds; do
    limit=0.010
    [[ $name == exactHeavy* ]] && limit=2
    judge "4. ${name%_median}" "$seconds" 1 "$limit"
done < <(awk -F, '$1 ~ /_median"?$/ {
    gsub(/"/, "", $1); unit = $5; gsub(/"/, "", unit)
    scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1
    printf "%s,%.9f\n", $1, $3 * scale }' "$work/exact.csv")

echo
"$cli" --json "$circuits/heavy.net" >"$work/heavy.json"
echo "== Goal 5: --json on the heavy case, $(wc -c <"$work/heavy.json") bytes of JSON"
hyperfine --style basic -N --warmup 3 --runs "$runs" --output null --export-csv "$work/json.csv" \
    -n cat "cat $work/heavy.json" \
    -n json "$cli --json $circuits/heavy.net"
judge "5. zentrivox-cli --json heavy vs cat of it" \
    "$(median "$work/json.csv" json)" "$(median "$work/json.csv" cat)" 10

window=""
if [ -x bench/window-goal.sh ]; then
    echo
    echo "== Goal 3: the window"
    window=$(bench/window-goal.sh) || status=1
    printf '%s\n' "$window"
fi

echo
echo "== Ratios of medians"
printf '%s\n' "${summary[@]}" | grep -v '^5\.' || true
if [ -n "$window" ]; then
    grep -E "ratio" <<<"$window" | sed 's/^/3. /'
else
    echo "3. the window: bench/window-goal.sh is not here"
fi
printf '%s\n' "${summary[@]}" | grep '^5\.' || true
exit "$status"
