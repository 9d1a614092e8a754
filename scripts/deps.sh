#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --tests, testing) needs, when any
# are missing: with apt-get as root, through sudo otherwise, or prints the list to install.
# Packages are installed without their recommendations: every package the build or the tests
# use is named here, and nothing else comes in.
set -euo pipefail

# The layout is drawn for Arial's metrics: Liberation Sans and Serif share them, DejaVu is the
# last fallback. The help file is compiled with chmcmd and read with libmspack. Games are found
# on the local network through Avahi's client library. Qt's own buttons and dialogs speak the
# interface language through qt6-translations-l10n. The benchmarks, built with the tests, use
# Google Benchmark and, to know when the X server has drawn a frame, libxcb; running the
# start-up benchmark on an X display of its own (--bench) takes Xvfb. A host asks its home router
# to forward its port through miniupnpc (UPnP-IGD) and libnatpmp.
packages=(cmake make g++ qt6-base-dev qt6-svg-dev fonts-liberation2 fonts-dejavu-core fp-utils libmspack-dev
          pkgconf libavahi-client-dev qt6-translations-l10n libminiupnpc-dev libnatpmp-dev)
# The Debian package is built by debhelper with every build dependency of debian/control,
# among them the validators and Qt's private headers that its suite uses at build time
# (dpkg-buildpackage asks for build-essential itself).
packaging=(dpkg-dev build-essential debhelper libmspack-dev libavahi-client-dev libminiupnpc-dev libnatpmp-dev
           desktop-file-utils appstream shared-mime-info libglib2.0-bin qt6-base-private-dev)
if [ "${1:-}" = "--tests" ]; then
    # diffoscope-minimal explains a difference between two builds of the package well enough
    # for .debs; the full diffoscope recommends hundreds of packages for other formats.
    packages+=(g++-mingw-w64-x86-64-posix "${packaging[@]}" lintian diffoscope-minimal faketime)
    # Two machines in network namespaces, each with its own bus and Avahi daemon, cut or made
    # lossy by nft, and a second DNS-SD implementation.
    packages+=(avahi-daemon dbus python3-zeroconf nftables iproute2)
    # A home router in a namespace: miniupnpd answering UPnP-IGD and NAT-PMP, and its client.
    packages+=(miniupnpd-nftables miniupnpc)
    packages+=(libbenchmark-dev libxcb1-dev)
    # The accessibility tests: Qt's platform interface, and a screen reader on its own bus.
    packages+=(qt6-base-private-dev xvfb openbox dbus-daemon at-spi2-core python3-pyatspi orca xdotool)
    # An invitation link opened through xdg-open on a desktop with the package installed (its
    # confirmation read through the accessibility tools above).
    packages+=(xdg-utils desktop-file-utils)
fi
if [ "${1:-}" = "--bench" ]; then
    packages+=(libbenchmark-dev libxcb1-dev xvfb)
fi
if [ "${1:-}" = "--package" ]; then
    packages+=("${packaging[@]}")
fi
# The tests run on the installed package (debian/tests) take what debian/tests/control names;
# autopkgtest installs those itself.
if [ "${1:-}" = "--autopkgtest" ]; then
    packages+=("${packaging[@]}" autopkgtest)
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: please install the equivalents of: ${packages[*]}" >&2
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Installing avahi-daemon (or miniupnpd) may start it in the machine's own network, where its
# announcements would leave the machine: the tests run their own inside namespaces. Unless the machine already
# has a policy of its own, a temporary /usr/sbin/policy-rc.d forbids the install to start it
# (invoke-rc.d and deb-systemd-invoke both ask it); a daemon that starts all the same is stopped
# again, by its pid.
policy=/usr/sbin/policy-rc.d
policy_written=no
policy_prefix=()
avahi_was_running=""
[ -f /run/avahi-daemon/pid ] && avahi_was_running="$(cat /run/avahi-daemon/pid 2>/dev/null || true)"
# Their arguments go before the command (sudo, or nothing).
forbid_avahi_start() {
    [[ " ${missing[*]} " == *" avahi-daemon "* || " ${missing[*]} " == *" miniupnpd-nftables "* ]] &&
        [ ! -e "$policy" ] || return 0
    policy_prefix=("$@")
    policy_written=yes
    trap lift_policy EXIT
    # shellcheck disable=SC2016 # the $1 is the policy script's own
    printf '#!/bin/sh\ncase "$1" in avahi-daemon*|miniupnpd*) exit 101 ;; esac\nexit 0\n' | "$@" tee "$policy" >/dev/null
    "$@" chmod 755 "$policy"
}
lift_policy() {
    [ "$policy_written" = yes ] && "${policy_prefix[@]}" rm -f "$policy"
    policy_written=no
}
stop_new_avahi() {
    [ -f /run/avahi-daemon/pid ] || return 0
    local pid
    pid="$(cat /run/avahi-daemon/pid 2>/dev/null || true)"
    if [ -n "$pid" ] && [ "$pid" != "$avahi_was_running" ] && kill -0 "$pid" 2>/dev/null; then
        echo "Stopping the avahi-daemon the install started (pid $pid)"
        "$@" kill "$pid"
    fi
}

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    forbid_avahi_start
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    stop_new_avahi
elif command -v sudo >/dev/null 2>&1; then
    forbid_avahi_start sudo
    sudo apt-get update -q
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    stop_new_avahi sudo
else
    echo "Please install these packages, then run this command again: ${missing[*]}" >&2
    exit 1
fi
