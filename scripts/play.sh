#!/usr/bin/env bash
# Builds Zorvane and starts it. Any arguments are passed on (a game file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target zorvane -j"$(nproc)"
exec build/zorvane "$@"
