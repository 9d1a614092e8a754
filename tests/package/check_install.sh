#!/usr/bin/env bash
# Installs the game's Debian package on this machine, starts the game once as an ordinary
# user with a home of its own, removes the package, and checks that the user is left with no
# binding of game files of their own: while installed the package's desktop entry opens them
# (and its invitation entry the links: open_invitation.py), once removed nothing names the
# game. Changes the machine, so it runs only as root and only when the package is not
# installed already. Argument: the source folder, or a built .deb.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' zorvane 2>/dev/null | grep -q 'ok installed'; then
    echo "skipped: zorvane is installed here already, and this check would remove it"
    exit 0
fi

work=$(mktemp -d /tmp/zorvane-install.XXXXXX)
chmod 755 "$work"
installed=0
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ $installed -eq 1 ] && DEBIAN_FRONTEND=noninteractive apt-get remove -y -q zorvane >/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ -f "$1" ]; then
    deb=$(realpath "$1")
else
    "$1/scripts/package.sh" "$work/build" >/dev/null
    deb=$(ls "$work"/build/zorvane_*_"$(dpkg --print-architecture)".deb)
fi
# apt-get reads a local package only from a path it can tell from a package name.
cp "$deb" "$work/zorvane.deb"

home=$work/home
mkdir "$home"
printf '[Game]\r\nWins=1\r\n' >"$home/x.zvn"
chown -R nobody:nogroup "$home"
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups
    env -i HOME="$home" PATH=/usr/games:/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen)
asuser() { "${as_nobody[@]}" "$@"; }
type_of() { asuser gio info -a standard::content-type "$home/x.zvn" | sed -n 's/^ *standard::content-type: //p'; }
default_for() { asuser gio mime application/x-zorvane-game 2>&1 | sed -n '1s/.*: //p'; }
# Everything in the home that could bind the type: a MIME package or database, a desktop
# entry, a default in mimeapps.list.
bindings() {
    find "$home" \( -path "$home/.local/share/mime" -o -path "$home/.local/share/applications" \
        -o -name mimeapps.list \) -print
}

failed=0
# Without the recommended avahi-daemon, which would start in this machine's own network.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$work/zorvane.deb" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log"; exit 1; }
installed=1

settings=$home/.config/Zorvane/Zorvane.conf
# A plain command, not the function: the shell then runs it in the background process
# itself, so $! is the game's own process and killing it stops the game.
"${as_nobody[@]}" /usr/games/zorvane >"$work/game.log" 2>&1 &
game=$!
for _ in $(seq 100); do
    grep -qs '^AssocCheck=TRUE' "$settings" && break
    sleep 0.1
done
kill "$game" 2>/dev/null || { echo "the game stopped on its own:"; cat "$work/game.log"; failed=1; }
wait "$game" 2>/dev/null || true
game=
grep -qs '^AssocCheck=TRUE' "$settings" || { echo "the first start did not mark AssocCheck"; failed=1; }
if [ -n "$(bindings)" ]; then
    echo "the packaged game bound the type for the user:"
    bindings
    failed=1
fi
[ "$(type_of)" = application/x-zorvane-game ] || { echo "installed, x.zvn is $(type_of)"; failed=1; }
[ "$(default_for)" = org.zorvane.Zorvane.desktop ] || { echo "installed, the default is $(default_for)"; failed=1; }
# An invitation link clicked on the user's desktop reaches the game already running there.
session=$work/session
mkdir "$session"
chown nobody:nogroup "$session"
status=0
"${as_nobody[@]}" /usr/bin/python3 -B "$(realpath "$(dirname "$0")")/open_invitation.py" "$session" || status=$?
if [ $status -eq 77 ]; then
    echo "skipped the invitation link: a tool it needs is missing"
elif [ $status -ne 0 ]; then
    failed=1
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q zorvane >/dev/null
installed=0
[ "$(type_of)" != application/x-zorvane-game ] || { echo "removed, x.zvn is still a game file"; failed=1; }
if asuser gio mime application/x-zorvane-game 2>&1 | grep -q 'org.zorvane.Zorvane'; then
    echo "removed, the type still names the game:"
    asuser gio mime application/x-zorvane-game
    failed=1
fi
if grep -rl 'org.zorvane.Zorvane\|x-zorvane-game' "$home" --exclude=x.zvn; then
    echo "removed, the files above in the user's home still name the game"
    failed=1
fi
[ $failed -eq 0 ] && echo "installed, started as a user and removed: no binding left in the user's home"
exit $failed
