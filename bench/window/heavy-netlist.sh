#!/usr/bin/env bash
# Writes the heaviest netlist the program takes with stamps on: 500 elements on 100 nodes and
# no current variables (R, I and G only), so 100 equations and 500 printouts of 100 rows.
#   bench/window/heavy-netlist.sh > heavy.net
set -euo pipefail
awk 'BEGIN {
    # A fixed linear congruential generator: the same file on every machine and every awk.
    seed = 12345
    print "Circuito pesado: 100 nos, 500 elementos, estampas de R, I e G"
    # 300 transconductances first, so the printed system fills up early.
    for (k = 1; k <= 300; k++) {
        a = next_node(); b = next_node(); c = next_node(); d = next_node()
        while (b == a) b = next_node()
        while (d == c) d = next_node()
        printf "G%d %d %d %d %d %.3f\n", k, a, b, c, d, 0.01 + 0.09 * next_unit()
    }
    # Every node reaches ground through one ohm: the system is never singular.
    for (k = 1; k <= 100; k++) printf "R%d %d 0 1\n", k, k
    # Sources into every node, so the right-hand side has no zero.
    for (k = 1; k <= 100; k++) printf "I%d 0 %d %.2f\n", k, k, 0.5 + next_unit()
}
function next_unit() {
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed / 2147483648
}
function next_node() { return 1 + int(next_unit() * 100) }'
