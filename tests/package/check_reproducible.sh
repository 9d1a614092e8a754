#!/usr/bin/env bash
# Builds the Debian packages twice, in two folders of different depth, the second one with the
# clock more than a year ahead (faketime), in another time zone, locale and umask, and without
# the suite that the first runs at build time (nocheck), and compares them byte for byte;
# the source tarball is compared too. diffoscope explains a difference when it is installed.
# Argument: the source folder.
set -euo pipefail
source=$1
out=$(mktemp -d /tmp/zorvane-reproducible.XXXXXX)
trap 'rm -rf "$out"' EXIT

later=()
if command -v faketime >/dev/null 2>&1; then
    later=(faketime -f '+400d')
else
    echo "faketime is not installed: the second build runs at the real time, a few minutes later"
fi

"$source/scripts/package.sh" "$out/first" >/dev/null
(umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=nocheck "${later[@]}" \
    "$source/scripts/package.sh" "$out/second/built/later" >/dev/null)

failed=0
# The source tarball too: the caller's umask once reached its modes.
for first in "$out"/first/*.deb "$out"/first/*.tar.*; do
    name=$(basename "$first")
    second=$out/second/built/later/$name
    if cmp -s "$first" "$second"; then
        echo "same bytes: $name ($(stat -c %s "$first") bytes)"
        continue
    fi
    failed=1
    echo "differs: $name"
    if command -v diffoscope >/dev/null 2>&1; then
        diffoscope --text - "$first" "$second" | head -n 200 || true
    fi
done
exit $failed
