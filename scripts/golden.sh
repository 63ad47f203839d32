#!/usr/bin/env bash
# Writes tests/golden/: zentrivox-cli --explain (and --explain --exact) of every example, for
# the golden test to compare against. Read what changed before committing it.
#   scripts/golden.sh [CLI]      (default: build/default/cli/zentrivox-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/default/cli/zentrivox-cli}
for netlist in examples/*.net; do
    name=$(basename "$netlist" .net)
    # Run from the examples so that the file name in the account is the same everywhere.
    (cd examples && "../$cli" --explain "$name.net" >"../tests/golden/$name.explain.txt") || true
    (cd examples && "../$cli" --explain --exact "$name.net" >"../tests/golden/$name.exact.txt") ||
        true
done
git status --short tests/golden
