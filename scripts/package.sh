#!/usr/bin/env bash
# Builds the Debian source package and the binary packages zorvane and zorvane-dbgsym with
# dpkg-buildpackage, from a copy of this tree, into build-package/ (or the folder given) and
# lists them. Debian's own build flags and SOURCE_DATE_EPOCH (from debian/changelog) apply.
set -euo pipefail
# The copy, the source tarball and every file the build writes get the usual modes whatever
# the caller's umask is (077 would otherwise change the tarball's bytes).
umask 022
cd "$(dirname "$0")/.."
scripts/deps.sh --package
out=$(realpath -m "${1:-build-package}")
version=$(dpkg-parsechangelog -S Version)
source=$out/zorvane-$version

rm -rf "$out"
mkdir -p "$source"
# The tree as it is now, uncommitted changes included, without build folders or the
# repository itself; dpkg-buildpackage writes its results beside the copy.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf - | tar -xf - -C "$source"
else
    tar --exclude='./build*' --exclude=./obj-* --exclude=__pycache__ -cf - . | tar -xf - -C "$source"
fi
# A tree checked out under another umask has other modes: the copy's are the usual ones.
chmod -R u+rw,go=rX "$source"

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd "$source"
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc >"$out/build.log" 2>&1 || {
    tail -n 60 "$out/build.log" >&2
    exit 1
}
ls -1 "$out"/*.deb "$out"/*.dsc "$out"/*.changes "$out"/*.buildinfo
