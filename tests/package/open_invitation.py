#!/usr/bin/python3
"""An invitation link clicked on a desktop with the package installed reaches the running game.

Run as the user, with the package installed (check_install.sh does both): starts an X server,
a session bus and the accessibility bus of its own, then the installed game; asks xdg-mime
which entry handles the link, opens the link with xdg-open (which runs that entry and waits for
it: the second start hands the link to the running game and ends), and finds, through the
accessibility tree, the running game's confirmation naming the host. It answers No: the host
is a documentation address (TEST-NET), and nothing is sent anywhere.

Usage: open_invitation.py FOLDER (for the session's files). Exit 77 (skipped) when a tool is
missing.
"""

import importlib.util
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
from screenreader_round import (BUS_LAUNCHER, SKIP, Session, find, name_has_owner, press,  # noqa: E402
                                wait_for)

GAME = "/usr/games/zorvane"
LINK = "zorvane://192.0.2.1:11001"
QUESTION = "Connect to the game at 192.0.2.1, port 11001?"
HANDLER = "org.zorvane.Zorvane.Invitation.desktop"


def main():
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "dbus-send", "xdg-open", "xdg-mime") if not shutil.which(tool)]
    missing += [program for program in (BUS_LAUNCHER, GAME) if not os.access(program, os.X_OK)]
    if missing:
        print("SKIP: missing " + ", ".join(missing) + " (scripts/deps.sh --tests)")
        return SKIP
    if importlib.util.find_spec("pyatspi") is None:
        print("SKIP: python3-pyatspi is not installed")
        return SKIP

    session = Session(os.path.abspath(sys.argv[1]))
    try:
        session.start_display()
        session.start_session_bus()
        session.start([BUS_LAUNCHER, "--launch-immediately"])
        wait_for("the accessibility bus", lambda: name_has_owner(session.env, "org.a11y.Bus"), timeout=30)
        os.environ.update(session.env)
        import pyatspi

        handler = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/zorvane"], env=session.env,
                                 capture_output=True, text=True, timeout=30).stdout.strip()
        if handler != HANDLER:
            raise AssertionError("the link's handler is %r, not %s" % (handler, HANDLER))

        env = dict(session.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        game = session.start([GAME], env=env, name="running")
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for("the game on the accessibility bus",
                       lambda: find(desktop, lambda n: n.getRoleName() == "application" and n.name == "Zorvane"
                                    and n.get_process_id() == game.pid), timeout=30)

        # The entry's command, run and waited for: the second start ends once the running game
        # has the link.
        # A group of its own: a second game that kept running instead would go with it.
        second = subprocess.Popen(["xdg-open", LINK], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True, start_new_session=True)
        try:
            said = second.communicate(timeout=20)[0]
        except subprocess.TimeoutExpired:
            os.killpg(second.pid, signal.SIGKILL)
            second.wait()
            raise AssertionError("xdg-open %s did not end: the second start kept running" % LINK)
        if second.returncode != 0:
            raise AssertionError("xdg-open %s ended with %d: %s" % (LINK, second.returncode, said))
        if game.poll() is not None:
            raise AssertionError("the running game ended (%d)" % game.returncode)

        def confirmation():
            return find(app, lambda n: n.getRoleName() == "label" and QUESTION in (n.name or ""))

        wait_for("the confirmation in the running game", confirmation, timeout=10)
        no = find(app, lambda n: n.getRoleName() == "push button" and n.name.replace("&", "") == "No")
        if no is None:
            raise AssertionError("the confirmation has no No button")
        press(no, "Press", "Click")
        wait_for("the confirmation to close", lambda: confirmation() is None, timeout=10)
        print('the link, opened through xdg-open, reached the running game, which asked "%s"' % QUESTION)
        return 0
    except AssertionError as failure:
        print("FAIL: %s" % failure)
        for name in ("running.log", "Xvfb.log", "dbus-daemon.log"):
            path = os.path.join(session.home, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    print("--- %s:\n%s" % (name, f.read()[-3000:]))
        return 1
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
