#!/usr/bin/env bash
# Builds Zorvane with its tests and runs the whole suite. With --sanitize the suite runs in
# its own build folder, build-sanitize/, under the address and undefined-behaviour
# sanitizers, which stop a test at the first fault they see.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
# The benchmarks are built with the suite, so that they keep building, but never run in it:
# their figures mean something only on an otherwise idle machine.
options=(-DZORVANE_BUILD_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    options=(-DZORVANE_SANITIZE=ON)
elif [ $# -gt 0 ]; then
    echo "usage: $0 [--sanitize]" >&2
    exit 2
fi

scripts/deps.sh --tests
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_BUILD_TESTS=ON "${options[@]}"
cmake --build "$build" -j"$(nproc)"
suppressions="$PWD/tests/support/lsan.supp"
cd "$build"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
