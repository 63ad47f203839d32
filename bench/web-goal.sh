#!/usr/bin/env bash
# The page's speed goals in headless chromium (bench/web/page-goals.js): ready from file://, the
# heavy case and the inverting amplifier from Analisar to the log shown, the engine in
# WebAssembly against zentrivox-cli. Status 1 when a goal is missed.
#   bench/web-goal.sh [RUNS]      (default: 10)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d tests/web/node_modules/playwright-core ] || scripts/setup.sh --tests default web
cmake --build --preset default --target zentrivox-cli bench_circuits -j "$(nproc)" >/dev/null
cmake --build --preset web -j "$(nproc)" >/dev/null
node bench/web/page-goals.js build/default/cli/zentrivox-cli build/web \
    build/default/bench/heavy.net examples/amplificador-inversor.net "${1:-10}"
