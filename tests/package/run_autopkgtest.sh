#!/usr/bin/env bash
# Runs the tests of the installed package (debian/tests) with autopkgtest on this machine (the
# null testbed): builds the packages with scripts/package.sh unless a folder holding them is
# given, lets autopkgtest install the game and what the tests need, and removes the game again
# afterwards when it was not installed before. Needs root, as installing does.
# Usage: run_autopkgtest.sh SOURCE [FOLDER-WITH-DEBS]
set -euo pipefail
source=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the null testbed installs packages on this machine, which needs root"
    exit 77
fi
"$source/scripts/deps.sh" --autopkgtest
was_installed=no
dpkg-query -W -f='${Status}' zorvane 2>/dev/null | grep -q 'ok installed' && was_installed=yes
work=$(mktemp -d /tmp/zorvane-autopkgtest-run.XXXXXX)
cleanup() {
    if [ $was_installed = no ] && dpkg-query -W -f='${Status}' zorvane 2>/dev/null | grep -q 'ok installed'; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q zorvane >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

debs=${2:-}
if [ -z "$debs" ]; then
    "$source/scripts/package.sh" "$work/build" >/dev/null
    debs=$work/build
fi
arch=$(dpkg --print-architecture)
autopkgtest --output-dir "$work/out" "$(ls "$(realpath "$debs")"/zorvane_*_"$arch".deb)" "$source" -- null
