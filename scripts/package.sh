#!/usr/bin/env bash
# Builds the Debian package zorvane_<version>_<arch>.deb into build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --package
# Debian keeps games in /usr/games; the program finds its data from that layout.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DZORVANE_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_BINDIR=games
cmake --build build-package -j"$(nproc)"
cd build-package
cpack -G DEB
ls -1 "$PWD"/zorvane_*.deb
