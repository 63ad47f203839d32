#!/usr/bin/env bash
# Takes the README's picture of the window: the inverting amplifier analysed, under Xvfb.
#   scripts/screenshot.sh [OUTPUT.png]      (default: docs/window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/window.png}
netlist=examples/amplificador-inversor.net

source scripts/packages.sh
install_missing screenshot xvfb xauth imagemagick

cmake --preset default >/dev/null
cmake --build --preset default --target zentrivox -j "$(nproc)" >/dev/null
program=$PWD/build/default/window/zentrivox
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

# Inside the X server: start the window on the netlist, wait until it is up and the analysis has
# been drawn, grab the window, close it.
# Settings of its own: a zoom or recent files remembered on this machine stay out of the picture.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$config" bash -c '
        program=$1 netlist=$2 output=$3
        caption="Zentrivox - ${netlist##*/}"  # the caption once the file is analysed
        "$program" "$netlist" &
        pid=$!
        trap "kill $pid 2>/dev/null || true" EXIT
        for _ in $(seq 50); do
            sleep 0.2
            if import -window "$caption" "$output" 2>/dev/null; then
                sleep 1  # let the analysis be painted
                import -window "$caption" "$output"
                exit 0
            fi
        done
        echo "screenshot: the window did not come up" >&2
        exit 1
    ' screenshot "$program" "$netlist" "$output"
echo "screenshot: $output"
