#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the terminal program under valgrind, a bounded
# fuzzing run, and the page in a headless browser.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --tests default sanitize web
ctest --preset default -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
scripts/valgrind.sh
scripts/fuzz.sh 90
scripts/web-tests.sh
