#!/usr/bin/env bash
# Builds the Debian packages with scripts/package.sh into a temporary folder and checks what
# the game's package holds, depends on and recommends, that lintian (pedantic, experimental
# tags too) has nothing to say, that no installed file names the folder it was built in, and
# that its program and library are hardened and carry no search path.
# Argument: the source folder.
set -euo pipefail
source=$1
out=$(mktemp -d /tmp/zorvane-package.XXXXXX)
trap 'rm -rf "$out"' EXIT

# The suite that runs at build time is package_reproducible's to run; here only what is built counts.
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" "$source/scripts/package.sh" "$out/build" >/dev/null
arch=$(dpkg --print-architecture)
deb=$(ls "$out"/build/zorvane_*_"$arch".deb)
ls "$out"/build/zorvane-dbgsym_*_"$arch".deb "$out"/build/zorvane_*.dsc "$out"/build/zorvane_*.buildinfo >/dev/null

failed=0
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in \
    ./usr/games/zorvane \
    "./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/zorvane/zorvane_net.so" \
    ./usr/share/man/man6/zorvane.6.gz \
    ./usr/share/doc/zorvane/changelog.gz \
    ./usr/share/doc/zorvane/copyright \
    ./usr/share/applications/org.zorvane.Zorvane.desktop \
    ./usr/share/applications/org.zorvane.Zorvane.Invitation.desktop \
    ./usr/share/mime/packages/org.zorvane.Zorvane.xml \
    ./usr/share/metainfo/org.zorvane.Zorvane.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.zorvane.Zorvane.svg \
    ./usr/share/icons/hicolor/16x16/apps/org.zorvane.Zorvane.png \
    ./usr/share/icons/hicolor/24x24/apps/org.zorvane.Zorvane.png \
    ./usr/share/icons/hicolor/32x32/apps/org.zorvane.Zorvane.png \
    ./usr/share/icons/hicolor/48x48/apps/org.zorvane.Zorvane.png \
    ./usr/share/icons/hicolor/64x64/apps/org.zorvane.Zorvane.png \
    ./usr/share/icons/hicolor/128x128/apps/org.zorvane.Zorvane.png \
    ./usr/share/zorvane/zvn.chm; do
    if ! grep -qx -- "$path" <<<"$contents"; then
        echo "missing from the package: $path"
        failed=1
    fi
done

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
# The help reader's library is whichever one the program links.
for needed in libqt6widgets6 libqt6network6 libqt6svg6 fonts-liberation2 fonts-dejavu-core libmspack0; do
    if ! grep -Eq "(^|[ ,])($needed)( |,|$)" <<<"$depends"; then
        echo "Depends lacks $needed: $depends"
        failed=1
    fi
done
# Games on the local network are found through the Avahi daemon; Qt's translations only put
# its own buttons and dialogs into the interface language: the game runs without either.
for wanted in avahi-daemon qt6-translations-l10n; do
    grep -Eq "(^|[ ,])$wanted( |,|$)" <<<"$(field Recommends)" || { echo "Recommends lacks $wanted: $(field Recommends)"; failed=1; }
    ! grep -Eq "(^|[ ,])$wanted( |,|$)" <<<"$depends" || { echo "Depends has $wanted: $depends"; failed=1; }
done
[ "$(field Section)" = games ] || { echo "section: $(field Section)"; failed=1; }
grep -q 'example.org' <<<"$(field Maintainer)" || { echo "maintainer: $(field Maintainer)"; failed=1; }
grep -q 'Rock, paper, scissors' <<<"$(field Description)" || { echo "description: $(field Description)"; failed=1; }

mkdir "$out/installed"
dpkg-deb -x "$deb" "$out/installed"
if grep -rlF -e "$out" -e "$(realpath "$source")" "$out/installed"; then
    echo "the files above name the folder the package was built in"
    failed=1
fi
# Debian's flags (hardening=+all) reach the program and its library, read back by our own check
# and by Debian's hardening-check (devscripts) where it is installed.
elves=("$out/installed/usr/games/zorvane" "$out"/installed/usr/lib/*/zorvane/zorvane_net.so)
"$source/tests/hardening/check_hardening.sh" "${elves[@]}" >/dev/null || failed=1
# Control-flow protection is left out: this release's own C start files (crt1.o, crti.o) carry
# no IBT/SHSTK note, so no program linked here has one, a one-line C program neither. The
# library's only call with a checked variant is the memmove inside libstdc++'s containers,
# whose sizes the compiler cannot know: fortification shows in the program.
if command -v hardening-check >/dev/null 2>&1; then
    hardening-check --quiet --nocfprotection "${elves[0]}" || failed=1
    hardening-check --quiet --nocfprotection --nofortify "${elves[1]}" || failed=1
fi
# The program opens its network library by its full path and Qt lives where the system keeps
# libraries: a search path in either file would only widen where code is taken from.
for elf in "${elves[@]}"; do
    if readelf -dW "$elf" | grep -E '\((RUNPATH|RPATH)\)'; then
        echo "$elf carries the search path above"
        failed=1
    fi
done

if command -v lintian >/dev/null 2>&1; then
    lintian --allow-root --pedantic --info --display-experimental --tag-display-limit 0 "$out"/build/zorvane_*.changes >"$out/lintian.log" 2>&1 || true
    if grep -E '^[EWPX]:' "$out/lintian.log"; then
        echo "lintian: errors, warnings, pedantic or experimental tags above"
        failed=1
    fi
else
    echo "lintian is not installed: the package's lint was not checked"
fi
exit $failed
