#!/usr/bin/python3
"""Drives the installed game through what it offers on the accessibility bus.

Runs inside an X server and a session bus of its own (xvfb-run, dbus-run-session), as the
ordinary user it was started as.

smoke: a game file opened through the file-type binding (gio open, as a file manager does)
       starts /usr/games/zorvane with the file, whose numbers the scoreboard then shows; F1
       opens the help; File > Exit ends the program with status 0.
two:   two installed copies, a host and a player, over 127.0.0.1: connected, the host's New
       Game question answered, one round (the host's Rock against the player's Scissors) on
       both tables, the player closing, then both programs leaving with status 0.

Usage: drive.py SOURCE smoke|two   (SOURCE: the source tree, for the shared helpers)
"""

import ctypes
import os
import socket
import subprocess
import sys
import time

PROGRAM = "/usr/games/zorvane"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PR_SET_CHILD_SUBREAPER = 36


def start_game(session, argv, config_home):
    os.makedirs(os.path.join(config_home, "Zorvane"), exist_ok=True)
    return session.start(argv, env=dict(session.env, XDG_CONFIG_HOME=config_home, QT_QPA_PLATFORM="xcb",
                                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))


def wait_exit(pid, what, app=None, timeout=20.0):
    """The exit status of a child (or an orphan reparented to this process). A game with a
    played round asks whether to save it first: app's No answers that."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return os.waitstatus_to_exitcode(status)
        no = app and find(app, lambda n: n.getRoleName() == "push button" and n.name == "No")
        if no:
            print(what + " asks whether to save the game: No")
            press(no, "Press")
        time.sleep(0.2)
    raise AssertionError(what + " did not exit")


def application(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    return wait_for("the game (%d) on the accessibility bus" % pid,
                    lambda: find(desktop, lambda n: n.getRoleName() == "application" and n.name == "Zorvane"
                                 and n.get_process_id() == pid), timeout=30)


def control(app, role, name, what="the game"):
    return wait_for("%s's %s %r" % (what, role, name),
                    lambda: find(app, lambda n: n.getRoleName() == role and n.name == name))


def press_when_ready(node, *names):
    """Presses node once it offers one of the actions: a control waiting for the other side
    offers none until then."""
    def offered():
        action = node.queryAction()
        return any(action.getName(i) in names for i in range(action.nActions))
    wait_for("%s to offer %s" % (node.name, names), offered)
    press(node, *names)


def leave(app, pid, what):
    exit_item = wait_for(what + "'s Exit command",
                         lambda: find(app, lambda n: "menu item" in n.getRoleName() and n.name == "Exit"))
    from gi.repository import GLib
    try:
        press_when_ready(exit_item, "Click", "Press", "Toggle")
    except GLib.GError as error:
        # A program that ends inside the action never answers it: its exit status tells.
        print("%s did not answer Exit (%s)" % (what, error.message.split(".")[0]))
    status = wait_exit(pid, what, app)
    if status != 0:
        raise AssertionError("%s left with status %d" % (what, status))


def smoke(session):
    home = os.environ["HOME"]
    game_file = os.path.join(home, "week 1.zvn")
    # Thirteen counts none of which the scoreboard shows at start.
    counts = ["%d" % (7301 + i) for i in range(13)]
    with open(game_file, "wb") as f:
        f.write(b'"Zorvane Game File"\r\n"Copyright 2001 Zorvane Team"\r\n' + "".join(c + "\r\n" for c in counts).encode())

    kind = subprocess.run(["gio", "info", "-a", "standard::content-type", game_file], capture_output=True, text=True)
    if "application/x-zorvane-game" not in kind.stdout:
        raise AssertionError("the game file is not of the game's type: " + kind.stdout + kind.stderr)
    # gio starts what the binding names and returns; the game is then an orphan of this process.
    opener = start_game(session, ["gio", "open", game_file], os.path.join(home, "config"))
    if opener.wait(timeout=30) != 0:
        raise AssertionError("gio open failed: " + open(os.path.join(home, "gio.log")).read())

    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for("the game on the accessibility bus",
                   lambda: find(desktop, lambda n: n.getRoleName() == "application" and n.name == "Zorvane"),
                   timeout=30)
    pid = app.get_process_id()
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        argv = [a.decode() for a in f.read().split(b"\0") if a]
    if os.readlink("/proc/%d/exe" % pid) != PROGRAM or argv[-1] != game_file:
        raise AssertionError("the binding started %s, not %s with the file" % (argv, PROGRAM))
    print("the binding started: " + " ".join(argv))

    for count in (counts[0], counts[-1]):
        wait_for("the file's count %s on the scoreboard" % count,
                 lambda: find(app, lambda n: n.getRoleName() == "label" and count in n.name))
    print("the scoreboard shows the file's counts")

    # F1 on the main window, as a person would press it, once the window manager has given
    # the window the keyboard.
    window = wait_for("the main window", lambda: find(app, lambda n: n.getRoleName() == "frame"))
    wait_for("the main window active", lambda: window.getState().contains(pyatspi.STATE_ACTIVE))
    pyatspi.Registry.generateKeyboardEvent(0xFFBE, None, pyatspi.KEY_SYM)  # XK_F1
    helpwindow = wait_for("the help window",
                          lambda: find(app, lambda n: n.getRoleName() == "frame" and n.name.startswith("Zorvane Help")))
    print("F1 opened: " + helpwindow.name)
    if os.environ.get("ZORVANE_SHOT"):
        time.sleep(1)
        subprocess.run(["import", "-window", "root", os.environ["ZORVANE_SHOT"]])

    leave(app, pid, "the game")
    print("the game left with status 0")
    return 0


def two(session):
    home = os.environ["HOME"]
    pids, apps = {}, {}
    for who in ("host", "player"):
        process = start_game(session, [PROGRAM], os.path.join(home, who))
        pids[who] = process.pid
        apps[who] = application(process.pid)

    def state(who):
        return control(apps[who], "text", "Connection State:", who).queryText().getText(0, -1)

    for who in apps:
        press(control(apps[who], "push button", "2 players", who), "Press")
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = str(probe.getsockname()[1])
    for who in apps:
        control(apps[who], "text", "IP Socket Port:", who).queryEditableText().setTextContents(port)
    press(control(apps["host"], "push button", "Listen", "host"), "Press")
    wait_for("the host listening", lambda: state("host") == "Listening")
    press(control(apps["player"], "radio button", "Act as Player - Connect to host player to play", "player"),
          "Toggle", "Press")
    control(apps["player"], "text", "Host Name:", "player").queryEditableText().setTextContents("127.0.0.1")
    press(control(apps["player"], "push button", "Connect", "player"), "Press")
    wait_for("both connected", lambda: state("host") == "Connected" and state("player") == "Connected")
    print("connected over 127.0.0.1 port " + port)

    press(control(apps["host"], "push button", "New Game...", "host"), "Press")
    press_when_ready(control(apps["player"], "push button", "Yes", "player"), "Press")
    press_when_ready(control(apps["host"], "radio button", "Rock", "host"), "Toggle", "Press")
    press_when_ready(control(apps["player"], "radio button", "Scissors", "player"), "Toggle", "Press")
    for who in apps:
        wait_for("the round on the %s's table" % who, lambda: find(apps[who], lambda n: n.name == "Games 1"))
    outcome = {}
    for who in apps:
        bar = find(apps[who], lambda n: n.getRoleName() == "status bar")
        outcome[who] = bar.getChildAtIndex(1).name.strip()
    print("host: %s / player: %s" % (outcome["host"], outcome["player"]))
    if "You win!" not in outcome["host"] or "You win!" in outcome["player"]:
        raise AssertionError("the host's Rock did not beat the player's Scissors: %s" % outcome)

    press(control(apps["player"], "push button", "Close", "player"), "Press")
    wait_for("the host closed", lambda: state("host") == "Closed")
    for who in ("player", "host"):
        leave(apps[who], pids[who], "the " + who)
    print("both copies left with status 0")
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("smoke", "two"):
        print(__doc__)
        return 2
    # The accessibility tests' helpers: the session's processes, walking the tree and pressing
    # what is found.
    sys.path.insert(0, os.path.join(sys.argv[1], "tests", "a11y"))
    global find, press, wait_for
    from screenreader_round import Session, find, press, wait_for
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    home = os.environ["HOME"]
    session = Session(home)
    # The X server and the bus that xvfb-run and dbus-run-session started.
    session.env.update({key: os.environ[key] for key in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")
                        if key in os.environ})
    os.environ.update(session.env)
    try:
        session.start([BUS_LAUNCHER, "--launch-immediately"])
        # A window manager gives the window that is asked for it the keyboard's focus.
        ready = os.path.join(home, "window-manager-ready")
        session.start(["openbox", "--sm-disable", "--startup", "touch '%s'" % ready])
        wait_for("the window manager", lambda: os.path.exists(ready))
        return {"smoke": smoke, "two": two}[sys.argv[2]](session)
    except Exception:
        if os.environ.get("ZORVANE_SHOT"):
            subprocess.run(["import", "-window", "root", os.environ["ZORVANE_SHOT"]])
        for name in sorted(os.listdir(home)):
            if name.endswith(".log"):
                print("--- " + name)
                print(open(os.path.join(home, name), errors="replace").read())
        raise
    finally:
        session.stop()

if __name__ == "__main__":
    sys.exit(main())
