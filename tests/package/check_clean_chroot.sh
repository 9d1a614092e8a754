#!/usr/bin/env bash
# Builds the Debian packages twice and compares them: once here with scripts/package.sh, once
# in a clean Debian 12 chroot (debootstrap from this machine's Debian mirror, the build
# dependencies from `apt-get build-dep`, dpkg-buildpackage as an ordinary user, the suite
# running at build time), then compares the .debs byte for byte. For each package that differs
# it says where (diffoscope, when installed) and why: the build tools whose versions differ
# between the two builds, read from their .buildinfo files.
#
# Needs root (debootstrap, chroot, mounting /proc) and the network to the mirror; takes a
# quarter of an hour or more. Not part of the suite.
#
# Usage: check_clean_chroot.sh SOURCE [WORK]
#   WORK keeps the chroot and the results (default: a new folder under /var/tmp, removed at
#   the end unless ZORVANE_KEEP_CHROOT=1); a WORK whose chroot is complete is used again.
set -euo pipefail
source=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: debootstrap and chroot need root"
    exit 77
fi
for tool in debootstrap dpkg-buildpackage; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

suite=bookworm
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
keep=${ZORVANE_KEEP_CHROOT:-0}
if [ -n "${2:-}" ]; then
    work=$(realpath -m "$2")
    keep=1
else
    work=$(mktemp -d /var/tmp/zorvane-chroot.XXXXXX)
fi
root=$work/root
mkdir -p "$work"

mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true; done
    [ "$keep" = 1 ] || rm -rf --one-file-system "$work"
}
trap cleanup EXIT
step() { printf '%s  %s\n' "$(date -u +%H:%M:%S)" "$*"; }

# The mirror the machine itself uses: the first URI of its Debian sources, in either format.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 == "'$suite'" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

if [ ! -e "$root/.zorvane-ready" ]; then
    rm -rf --one-file-system "$root"
    step "debootstrap $suite from $mirror into $root"
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
        || { tail -n 30 "$work/debootstrap.log"; exit 1; }
    # The same suites as this machine (updates and security too), and the same apt settings.
    rm -f "$root"/etc/apt/sources.list
    cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
    cp /etc/apt/apt.conf.d/* "$root/etc/apt/apt.conf.d/" 2>/dev/null || true
    # A daemon that a package would start in the chroot would run in this machine's network.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    chroot "$root" useradd --create-home --home-dir /build --shell /bin/sh builder
    touch "$root/.zorvane-ready"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# debootstrap writes no hosts file; build chroots (sbuild, pbuilder) have one that names
# localhost, and the suite connects to it by that name.
[ -s "$root/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"

# The help compiler names its folder through /proc; the build runs nothing else from there.
mount -t proc proc "$root/proc"
mounted+=("$root/proc")

step "the local build (scripts/package.sh)"
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" "$source/scripts/package.sh" "$work/local" >/dev/null

step "apt-get build-dep in the chroot"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -q >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; exit 1; }
in_root apt-get install -y -q --no-install-recommends dpkg-dev build-essential >>"$work/apt.log" 2>&1 \
    || { tail -n 30 "$work/apt.log"; exit 1; }
rm -rf "$root/build/src"
mkdir -p "$root/build/src"
cp "$work"/local/zorvane_*.dsc "$work"/local/zorvane_*.tar.* "$root/build/src/"
dsc=$(basename "$work"/local/zorvane_*.dsc)
in_root sh -c "cd /build/src && dpkg-source -x $dsc zorvane >/dev/null"
in_root apt-get build-dep -y -q --no-install-recommends /build/src/zorvane >>"$work/apt.log" 2>&1 \
    || { tail -n 30 "$work/apt.log"; exit 1; }
chroot "$root" chown -R builder:builder /build/src

step "dpkg-buildpackage in the chroot, as the user builder, with the suite"
# The user's own environment, not this shell's: what a fresh login has, and nothing more.
if ! chroot --userspec=builder:builder "$root" env -i HOME=/build PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    DEB_BUILD_OPTIONS="parallel=$jobs" sh -c 'cd /build/src/zorvane && dpkg-buildpackage -us -uc' \
    >"$work/chroot-build.log" 2>&1; then
    tail -n 60 "$work/chroot-build.log"
    echo "the build in the chroot failed: $work/chroot-build.log"
    keep=1
    exit 1
fi
grep -E '^(100% tests passed|[0-9]+% tests passed)|tests failed out of' "$work/chroot-build.log" | tail -n 1 \
    || { echo "the build in the chroot ran no suite"; keep=1; exit 1; }
mkdir -p "$work/chroot"
cp "$root"/build/src/*.deb "$root"/build/src/*.buildinfo "$work/chroot/"

step "comparing"
failed=0
for local in "$work"/local/*.deb; do
    name=$(basename "$local")
    clean=$work/chroot/$name
    if [ ! -f "$clean" ]; then
        echo "only built here: $name"
        failed=1
    elif cmp -s "$local" "$clean"; then
        echo "same bytes: $name"
    else
        echo "differs: $name"
        failed=1
        if command -v diffoscope >/dev/null 2>&1; then
            diffoscope --text - "$local" "$clean" 2>/dev/null | head -n 80 || true
        fi
    fi
done
if [ $failed -ne 0 ]; then
    # The likely reason: tools of another version, named by the builds themselves.
    installed() { sed -n '/^Installed-Build-Depends:/,/^[A-Z]/p' "$1" | sed -n 's/^ \([^ ]*\) (= \([^)]*\)).*/\1 \2/p' | sort; }
    echo "build tools whose versions differ (package, here, in the chroot):"
    join <(installed "$(ls "$work"/local/*_"$(dpkg --print-architecture)".buildinfo)") \
        <(installed "$(ls "$work"/chroot/*.buildinfo)") | awk '$2 != $3 {print "  " $0}'
    keep=1
fi
[ "$keep" = 1 ] && echo "kept: $work"
exit $failed
