#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the terminal program under valgrind, and a
# bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --tests default sanitize
ctest --preset default -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
scripts/valgrind.sh
scripts/fuzz.sh 90
