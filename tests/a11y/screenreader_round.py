#!/usr/bin/python3
"""Plays rounds through what an assistive tool offers, with Orca listening.

Starts, in a temporary home, an X server, a window manager, a session bus, the accessibility
bus, the game and Orca (speech logged to its debug file). Presses buttons through their AT-SPI
actions only and checks what Orca said.

one: one random round, then two rounds with the Cheat command on, whose equal outcomes must
     both be heard.
two: a host and a player, two copies of the game over 127.0.0.1: connected, the host's New
     Game question answered, a round, the player closing; the question, the turn, each side's
     outcome and the connection's end must be heard.

Usage: screenreader_round.py GAME LANGUAGE [one|two]   (LANGUAGE: ENG, ESP, FRA or DEU)
Exit 77 (skipped) when a tool is missing.
"""

import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ["Xvfb", "openbox", "dbus-daemon", "dbus-send"]
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ORCA = "/usr/bin/orca"
# Orca as its own command starts it, but leaving every other Orca of the user alone.
ORCA_ALONE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_alone.py")


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def wait_for(what, check, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


class Session:
    """Every process it starts, stopped again in reverse order: the whole process group of each
    helper it starts, and Orca by its pid alone."""

    def __init__(self, home):
        self.home = home
        self.processes = []
        self.alone = set()
        self.env = {
            "HOME": home,
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
            "LANG": "C.UTF-8",
            # The host listens on this machine's own network: it asks no router there.
            "ZORVANE_ASK_ROUTER": "0",
        }
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)

    def start(self, argv, env=None, alone=False, name=None, **kwargs):
        log = open(os.path.join(self.home, (name or os.path.basename(argv[0])) + ".log"), "ab")
        process = subprocess.Popen(argv, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        if alone:
            self.alone.add(process.pid)
        return process

    def signal(self, process, signum):
        if process.poll() is not None:
            return
        try:
            if process.pid in self.alone:
                process.send_signal(signum)
            else:
                os.killpg(process.pid, signum)
        except ProcessLookupError:
            pass

    def stop_one(self, process):
        if os.environ.get("ZORVANE_KEEP_HOME") and process.pid in self.alone and process.poll() is None:
            process.send_signal(signal.SIGUSR1)
            time.sleep(0.5)
        self.signal(process, signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.signal(process, signal.SIGKILL)
            process.wait()

    def stop(self):
        if os.environ.get("ZORVANE_KEEP_HOME"):
            # Where Orca stands, in its log, for a look afterwards.
            for process in self.processes:
                if process.pid in self.alone and process.poll() is None:
                    process.send_signal(signal.SIGUSR1)
            time.sleep(0.5)
        for process in reversed(self.processes):
            self.signal(process, signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.signal(process, signal.SIGKILL)
                process.wait()

    def start_display(self):
        # A display number of its own when one is given, the first free one otherwise.
        fixed = os.environ.get("ZORVANE_TEST_DISPLAY")
        # Without GLX: its software renderer pins threads to processors at start-up, and on a
        # loaded machine that call has been seen to hang the server for minutes.
        options = ["-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-extension", "GLX"]
        if fixed:
            xvfb = self.start(["Xvfb", fixed] + options)
            # A socket left by an earlier server is there before this one listens, and a
            # server accepts connections before it answers them.
            path = "/tmp/.X11-unix/X" + fixed.lstrip(":")
            wait_for("Xvfb on " + fixed, lambda: xvfb.poll() is not None or x_answers(path))
            if xvfb.poll() is not None:
                raise AssertionError("Xvfb could not start on %s (in use?)" % fixed)
            self.env["DISPLAY"] = fixed
            return
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end)] + options, pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise AssertionError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        path = "/tmp/.X11-unix/X" + number.decode().strip()
        wait_for("Xvfb on " + self.env["DISPLAY"], lambda: x_answers(path))

    def start_session_bus(self, services=True):
        """services: whether the bus starts the desktop's services (the accessibility bus
        among them) when a program asks for one."""
        config = os.path.join(self.home, "session.conf")
        with open(config, "w") as f:
            f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  %s
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % (self.env["XDG_RUNTIME_DIR"], "<standard_session_servicedirs/>" if services else ""))
        read_end, write_end = os.pipe()
        self.start(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=%d" % write_end],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            address = f.readline().strip()
        if not address:
            raise AssertionError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address


def x_answers(path):
    """Whether an X server on this socket answers a connection set-up with success."""
    with socket.socket(socket.AF_UNIX) as probe:
        probe.settimeout(2)
        try:
            probe.connect(path)
            # Little-endian, protocol 11.0, no authorisation.
            probe.sendall(struct.pack("<cxHHHH2x", b"l", 11, 0, 0, 0))
            return probe.recv(8)[:1] == b"\x01"
        except OSError:
            return False


def name_has_owner(env, name):
    reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=10)
    return reply.returncode == 0 and "boolean true" in reply.stdout


def speech(log_path):
    try:
        with open(log_path, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return []
    # Each line: SPEECH OUTPUT: 'the words'{voice settings}; words with a line break in them go
    # on in an indented line, and are read as one.
    text = re.sub(r"\n {10,}(?=\S)", " ", text)
    # What flat review reads goes with no voice settings ("None").
    return re.findall(r"SPEECH OUTPUT: '(.*)'(?:\{[^{}]*\}|None)?[ \t]*$", text, re.MULTILINE)


def find(root, predicate, depth=0):
    if depth > 30 or root is None:
        return None
    try:
        if predicate(root):
            return root
        count = root.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            child = root.getChildAtIndex(i)
        except Exception:
            continue
        found = find(child, predicate, depth + 1)
        if found is not None:
            return found
    return None


def by_name(role_name, name):
    return lambda node: node.getRoleName() == role_name and node.name == name


def press(node, *names):
    action = node.queryAction()
    available = [action.getName(i) for i in range(action.nActions)]
    for name in names:
        if name in available:
            action.doAction(available.index(name))
            return
    raise AssertionError("%s offers none of %s, only %s" % (node.name, names, available))


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["one"], ["two"]):
        print(__doc__)
        return 2
    game, language = os.path.abspath(sys.argv[1]), sys.argv[2]
    mode = (sys.argv[3:] or ["one"])[0]
    require_orca()
    walk = one_player if mode == "one" else two_players
    return with_orca("zorvane-orca-", lambda session, orca, orca_log: walk(session, orca, orca_log, game, language))


def require_orca(tools=TOOLS, packages="at-spi2-core, orca, xvfb, openbox, dbus"):
    """Skips the test unless the tools, the accessibility bus, Orca and pyatspi are there."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    missing += [program for program in (BUS_LAUNCHER, ORCA) if not os.access(program, os.X_OK)]
    if missing:
        skip("missing " + ", ".join(missing) + " (" + packages + ")")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is not installed for " + sys.executable)


def remove_home(home):
    """A test's temporary home goes, unless ZORVANE_KEEP_HOME asks to keep it for a look."""
    if os.environ.get("ZORVANE_KEEP_HOME"):
        print("kept " + home)
    else:
        shutil.rmtree(home, ignore_errors=True)


def with_orca(prefix, body):
    """body(session, orca, orca_log) in a temporary home with everything started, then all of
    it stopped again and the home removed (kept when ZORVANE_KEEP_HOME is set)."""
    home = tempfile.mkdtemp(prefix=prefix)
    session = Session(home)
    try:
        orca, orca_log = start_orca(session)
        return body(session, orca, orca_log)
    finally:
        session.stop()
        remove_home(home)


def start_orca(session):
    session.start_display()
    session.start_session_bus()
    session.start(["openbox", "--sm-disable"])
    session.start([BUS_LAUNCHER, "--launch-immediately"])
    # Orca and the games find the accessibility bus through the session bus; asked too early,
    # the session bus would start a launcher of its own beside this one.
    wait_for("the accessibility bus", lambda: name_has_owner(session.env, "org.a11y.Bus"), timeout=30)
    # Orca logs what it would speak whether or not a speech server listens; without one it
    # cannot stall on audio, and no server outlives the test.
    speechd = os.path.join(session.env["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(speechd, exist_ok=True)
    with open(os.path.join(speechd, "speechd.conf"), "w") as f:
        f.write("DisableAutoSpawn\n")
    # Orca registers its listeners late in its start-up; a game started before that would
    # announce its first focus to nobody. Its log is written line by line. On a loaded machine
    # an Orca at times stalls in its start-up for good: that one is stopped, and another tried.
    for attempt in range(1, 4):
        orca_log = os.path.join(session.home, "orca-debug-%d.out" % attempt)
        orca = session.start([sys.executable, ORCA_ALONE, "-d", "braille", "--debug-file", orca_log],
                             alone=True, name="orca")
        try:
            wait_for("Orca's start-up", lambda: orca.poll() is not None or orca_started(orca_log), timeout=40)
        except AssertionError:
            print("Orca stalled in its start-up (attempt %d, %s)" % (attempt, orca_log))
            session.stop_one(orca)
            continue
        if orca.poll() is not None:
            raise AssertionError("Orca ended at start-up (%s); see %s" % (orca.returncode, orca_log))
        time.sleep(1)
        os.environ.update(session.env)
        return orca, orca_log
    raise AssertionError("Orca did not start in three attempts")


def orca_started(orca_log):
    try:
        with open(orca_log, errors="replace") as f:
            return "ORCA: Startup complete" in f.read()
    except FileNotFoundError:
        return False


def start_game(session, game, language, config_home, settings=""):
    os.makedirs(os.path.join(config_home, "Zorvane"), exist_ok=True)
    with open(os.path.join(config_home, "Zorvane", "Zorvane.conf"), "w") as f:
        f.write("[Startup]\nAssocCheck=TRUE\nstartLang=%s\n%s" % (language, settings))
    return session.start([game], env=dict(session.env, XDG_CONFIG_HOME=config_home, QT_QPA_PLATFORM="xcb",
                                          QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))


def application(process):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    return wait_for("the game (%d) on the accessibility bus" % process.pid,
                    lambda: find(desktop, lambda n: n.getRoleName() == "application" and n.name == "Zorvane"
                                 and n.get_process_id() == process.pid))


def said_after_stop(orca, orca_log, poke=None):
    # Stopped by its pid alone. It handles the signal only when its main loop next wakes: an
    # Orca idle for some seconds sleeps through it, so poke (one more accessibility event)
    # wakes it until it has gone.
    orca.terminate()
    end = time.monotonic() + 15
    while orca.poll() is None:
        if time.monotonic() > end:
            raise AssertionError("Orca did not stop")
        if poke:
            poke()
        time.sleep(0.5)
    return speech(orca_log)


def wait_said(orca_log, sentence, times=1, timeout=60):
    """Until Orca has said a sentence (as part of what it said) so many times in all."""
    wait_for("Orca to say %r %d times; it said %s" % (sentence, times, speech(orca_log)),
             lambda: " ".join(speech(orca_log)).count(sentence) >= times, timeout)


def settle():
    # Orca handles events in its own time; give it that before the next step.
    time.sleep(1.5)


def one_player(session, orca, orca_log, game, language):
    process = start_game(session, game, language, session.env["XDG_CONFIG_HOME"], "cheatAllow=CHT\n")
    import pyatspi
    app = application(process)

    def button(name):
        return find(app, lambda n: n.getRoleName() == "radio button" and n.name == name)

    rock = wait_for("the Rock button", lambda: button(ROCK_NAMES[language]))
    paper = button(PAPER_NAMES[language])
    status_bar = wait_for("the status bar", lambda: find(app, lambda n: n.getRoleName() == "status bar"))

    def games(count):
        name = "%s %d" % (GAMES_HEADINGS[language], count)
        return find(app, lambda n: n.getRoleName() == "label" and n.name == name)

    # Focus to Paper and back, as Tab and Shift+Tab would move it: Orca then knows where it is.
    for target in (paper, rock):
        target.queryComponent().grabFocus()
        wait_for("the focus on " + target.name, lambda: target.getState().contains(pyatspi.STATE_FOCUSED))
        settle()

    press(rock, "Toggle", "Press")
    wait_for("the first round", lambda: games(1))
    sentences = [status_bar.getChildAtIndex(1).name.strip()]
    settle()

    cheat = find(app, lambda n: "menu item" in n.getRoleName() and n.name == CHEAT_NAMES[language])
    if cheat is None:
        raise AssertionError("no Cheat command on the bus")
    press(cheat, "Toggle", "Press", "Click")
    settle()
    for count in (2, 3):
        press(rock, "Toggle", "Press")
        wait_for("round %d" % count, lambda: games(count))
        sentences.append(status_bar.getChildAtIndex(1).name.strip())
        settle()
    if sentences[1] != sentences[2] or WIN_SENTENCES[language] not in sentences[1]:
        raise AssertionError("the cheated rounds were not two equal wins: %s" % sentences)

    said = said_after_stop(orca, orca_log)
    first = next((i for i, line in enumerate(said) if sentences[0] in line), None)
    if first is None:
        raise AssertionError("Orca never said the first outcome %r; it said %s" % (sentences[0], said))
    heard = said[first:]
    wanted = {sentence: sentences.count(sentence) for sentence in sentences}
    for sentence, times in wanted.items():
        spoken = sum(sentence in line for line in heard)
        if spoken < times:
            raise AssertionError("Orca said %r %d times, not %d: %s" % (sentence, spoken, times, heard))
    print("Orca said, from the first outcome on:")
    for line in heard:
        print("    " + line)
    return 0


def two_players(session, orca, orca_log, game, language):
    processes = {who: start_game(session, game, language, os.path.join(session.home, who))
                 for who in ("host", "player")}
    apps = {who: application(process) for who, process in processes.items()}

    def control(who, role, name):
        return wait_for("%s's %s %r" % (who, role, name),
                        lambda: find(apps[who], lambda n: n.getRoleName() == role and n.name == name))

    def state(who):
        field = control(who, "text", "Connection State:")
        return field.queryText().getText(0, -1)

    for who in apps:
        press(control(who, "push button", TWO_PLAYERS[language]), "Press")
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = str(probe.getsockname()[1])
    for who in apps:
        control(who, "text", "IP Socket Port:").queryEditableText().setTextContents(port)
    press(control("host", "push button", LISTEN_NAMES[language]), "Press")
    wait_for("the host listening", lambda: state("host") == "Listening")
    press(control("player", "radio button", "Act as Player - Connect to host player to play"), "Toggle", "Press")
    control("player", "text", "Host Name:").queryEditableText().setTextContents("127.0.0.1")
    press(control("player", "push button", CONNECT_NAMES[language]), "Press")
    wait_for("both connected", lambda: state("host") == "Connected" and state("player") == "Connected")
    wait_said(orca_log, "notification Connection State: Connected", 2)

    # A chat line from the player, heard on the host's side in its language: the panel's chat
    # page is not the one shown, and its controls are used through the bus all the same.
    control("player", "text", OUTGOING_NAMES[language]).queryEditableText().setTextContents(CHAT_LINE)
    press(control("player", "push button", SEND_NAMES[language]), "Press")
    chat = "notification " + PLAYER_SAYS[language] % CHAT_LINE
    wait_said(orca_log, chat)

    # Two copies flood one Orca as the question comes, and it may read the box more than a
    # second late: answered before that, the box is gone and Orca says "alert" and nothing more.
    # A person answers a question once it has been read: its text, not only its Yes button.
    press(control("host", "push button", NEW_GAME_NAMES[language]), "Press")
    wait_said(orca_log, QUESTION)
    settle()
    # The question took the focus; Yes is its button, in Qt's own words for the language.
    press(control("player", "push button", YES_NAMES[language]), "Press")
    settle()
    press(control("host", "radio button", ROCK_NAMES[language]), "Toggle", "Press")
    settle()
    press(control("player", "radio button", SCISSORS_NAMES[language]), "Toggle", "Press")
    games = "%s 1" % GAMES_HEADINGS[language]
    for who in apps:
        wait_for("the round on the %s's table" % who, lambda: find(apps[who], lambda n: n.name == games))
    # Each side's outcome as its status bar shows it, after the opponent's move.
    outcome = {}
    for who, theirs in (("host", SCISSORS_NAMES[language]), ("player", ROCK_NAMES[language])):
        status_bar = find(apps[who], lambda n: n.getRoleName() == "status bar")
        outcome[who] = "notification %s%s. %s" % (OPPONENT_CHOSE[language], theirs,
                                                  status_bar.getChildAtIndex(1).name.strip())
    if WIN_SENTENCES[language] not in outcome["host"]:
        raise AssertionError("the host's rock did not win: %s" % outcome["host"])
    for who in outcome:
        wait_said(orca_log, outcome[who])
    press(control("player", "push button", CLOSE_NAMES[language]), "Press")
    wait_for("the host closed", lambda: state("host") == "Closed")
    # Two games feed one Orca here; on a loaded machine it may still be working through
    # their events, and what it has not handled when it stops is never said.
    wait_said(orca_log, "notification Connection State: Closed", 2)

    port_field = control("host", "text", "IP Socket Port:").queryEditableText()
    said = said_after_stop(orca, orca_log, lambda: port_field.setTextContents(port))
    # Each machine has a screen reader of its own; here one hears both. The host's turn,
    # which comes as the player's whole window is enabled again, is not asked for: Orca drops
    # the showing events of a flood, and that flood is the other copy's.
    # The question is read as the alert it is when it takes the focus, and announced when the
    # window manager leaves the focus elsewhere (here, often in the host's window).
    # The question, the turn line and the panel's words are English in every language.
    wanted = [(chat, 1),
              (QUESTION, 1),
              ("notification It is now your turn...", 1),
              (outcome["player"], 1),
              (outcome["host"], 1),
              ("notification Connection State: Closed", 2)]
    text = " ".join(said)
    for sentence, times in wanted:
        if text.count(sentence) < times:
            raise AssertionError("Orca said %r %d times, not %d: %s" % (sentence, text.count(sentence), times, said))
    print("Orca said:")
    for line in said:
        print("    " + line)
    return 0


# The catalog's texts, as the window shows them.
ROCK_NAMES = {"ENG": "Rock", "ESP": "Roca", "FRA": "Roche", "DEU": "Falsen"}
SCISSORS_NAMES = {"ENG": "Scissors", "ESP": "Tijeras", "FRA": "Ciseaux", "DEU": "Schere"}
TWO_PLAYERS = {"ENG": "2 players", "ESP": "2 jugadores", "FRA": "2 joueurs", "DEU": "2 Spieler"}
OPPONENT_CHOSE = {"ENG": "Opponent chose ", "ESP": "Opositor eligió ", "FRA": "Adversaire a choisi ",
                  "DEU": "Konkurrent wählte "}
# The panel's buttons; its field labels and roles are English in every language.
LISTEN_NAMES = {"ENG": "Listen", "ESP": "Escuchar", "FRA": "Écouter", "DEU": "Überwachen"}
CONNECT_NAMES = {"ENG": "Connect", "ESP": "Conectar", "FRA": "Connexion", "DEU": "Verbinden"}
NEW_GAME_NAMES = {"ENG": "New Game...", "ESP": "Juego Nuevo...", "FRA": "Nouveau Jeu...", "DEU": "Neues Spiel..."}
CLOSE_NAMES = {"ENG": "Close", "ESP": "Cierre", "FRA": "Fermez", "DEU": "Schließen"}
OUTGOING_NAMES = {"ENG": "Outgoing Text", "ESP": "Saliente texto", "FRA": "Sortant Texte", "DEU": "Gehend Text"}
SEND_NAMES = {"ENG": "Send Text", "ESP": "Envíe el texto", "FRA": "Envoyez le texte", "DEU": "Senden Sie Text"}
# What a screen reader says of a chat line; the line itself goes as it was typed.
PLAYER_SAYS = {"ENG": "Player says: %s", "ESP": "Jugador dice: %s", "FRA": "Joueur dit : %s",
               "DEU": "Spieler sagt: %s"}
CHAT_LINE = "Good luck"
QUESTION = "The host has requested a new game. Are you ready to play?"
# Qt's own translation of a message box's Yes.
YES_NAMES = {"ENG": "Yes", "ESP": "Sí", "FRA": "Oui", "DEU": "Ja"}
GAMES_HEADINGS = {"ENG": "Games", "ESP": "Juegos", "FRA": "Juex", "DEU": "Spiele"}
PAPER_NAMES = {"ENG": "Paper", "ESP": "Papel", "FRA": "Papier", "DEU": "Papier"}
CHEAT_NAMES = {"ENG": "Cheat", "ESP": "Engaña", "FRA": "Tricher", "DEU": "Plaudern"}
WIN_SENTENCES = {"ENG": "You win!", "ESP": "¡Usted gana!", "FRA": "Vous gagnes!", "DEU": "Sie gewinnen!"}


if __name__ == "__main__":
    sys.exit(main())
