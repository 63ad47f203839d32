#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (only those missing), makes the
# comma-decimal locale the tests use, then configures and builds the given presets.
#   scripts/setup.sh [PRESET...]      (default: default)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    g++ make cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
    qt6-base-dev fonts-liberation                # the window and its fixed-pitch font
    locales                                      # pt_BR.UTF-8 for the locale test
    clang-14 libclang-rt-14-dev                  # the fuzzer
    ngspice                                      # the independent simulator of the cross-check
    valgrind hyperfine                           # memory checks and timing
)

source scripts/packages.sh
install_missing setup "${packages[@]}"

if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
    echo "setup: generating pt_BR.UTF-8"
    if [ -f /etc/locale.gen ] && grep -q 'pt_BR.UTF-8' /etc/locale.gen; then
        as_root sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        as_root locale-gen >/dev/null
    else
        as_root localedef -i pt_BR -f UTF-8 pt_BR.UTF-8
    fi
fi

presets=("$@")
((${#presets[@]})) || presets=(default)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
done
