#!/usr/bin/env bash
# Builds the Debian packages with scripts/package.sh into a temporary folder and checks what
# the game's package holds and depends on, that lintian (pedantic) has nothing to say, that
# no installed file names the folder it was built in, and that its program is hardened.
# Argument: the source folder.
set -euo pipefail
source=$1
out=$(mktemp -d /tmp/zorvane-package.XXXXXX)
trap 'rm -rf "$out"' EXIT

"$source/scripts/package.sh" "$out/build" >/dev/null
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
    ./usr/share/zorvane/zvn.chm; do
    if ! grep -qx -- "$path" <<<"$contents"; then
        echo "missing from the package: $path"
        failed=1
    fi
done

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
# The help reader's library is whichever one the program links.
for needed in libqt6widgets6 libqt6network6 libqt6svg6 fonts-liberation2 fonts-dejavu-core qt6-translations-l10n \
    libmspack0; do
    if ! grep -Eq "(^|[ ,])($needed)( |,|$)" <<<"$depends"; then
        echo "Depends lacks $needed: $depends"
        failed=1
    fi
done
# Games on the local network are found through the Avahi daemon.
grep -Eq "(^|[ ,])avahi-daemon( |,|$)" <<<"$(field Recommends)" || { echo "recommends: $(field Recommends)"; failed=1; }
[ "$(field Section)" = games ] || { echo "section: $(field Section)"; failed=1; }
grep -q 'example.org' <<<"$(field Maintainer)" || { echo "maintainer: $(field Maintainer)"; failed=1; }
grep -q 'Rock, paper, scissors' <<<"$(field Description)" || { echo "description: $(field Description)"; failed=1; }

mkdir "$out/installed"
dpkg-deb -x "$deb" "$out/installed"
if grep -rlF -e "$out" -e "$(realpath "$source")" "$out/installed"; then
    echo "the files above name the folder the package was built in"
    failed=1
fi
# Debian's flags (hardening=+all) reach the program and its library.
"$source/tests/hardening/check_hardening.sh" "$out/installed/usr/games/zorvane" \
    "$out"/installed/usr/lib/*/zorvane/zorvane_net.so >/dev/null || failed=1

if command -v lintian >/dev/null 2>&1; then
    lintian --allow-root --pedantic --info --tag-display-limit 0 "$out"/build/zorvane_*.changes >"$out/lintian.log" 2>&1 || true
    if grep -E '^[EWP]:' "$out/lintian.log"; then
        echo "lintian: errors, warnings or pedantic tags above"
        failed=1
    fi
else
    echo "lintian is not installed: the package's lint was not checked"
fi
exit $failed
