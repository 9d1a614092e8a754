#!/usr/bin/python3
"""A whole two-player game played by keyboard alone, with Orca on the player's side.

Two machines, each an X server, a window manager and a session bus of its own: the host's
copy of the game, with no screen reader, and the player's, with the accessibility bus and
Orca (its speech logged to its debug file). They meet over 127.0.0.1. Every action on either
side is a key sent to that side's X server; the accessibility bus is only read, to know that
the player's copy is there.

The player opens the panel, chooses its role, types the address and the port, connects,
chats a line and hears the host's, answers the host's new-game question, presses a move
before its turn, plays three rounds and reads the scoreboard; what Orca said at each step is
printed and checked.

Usage: screenreader_keyboard.py GAME LANGUAGE   (LANGUAGE: ENG or DEU)
Exit 77 (skipped) when a tool is missing.
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screenreader_round as sr  # noqa: E402

TOOLS = sr.TOOLS + ["xdotool"]


class Machine:
    """One side's screen: its X server, window manager and session bus, and keys sent to it."""

    def __init__(self, session, name):
        self.session = session
        self.name = name

    def xdotool(self, *args, check=True):
        reply = subprocess.run(["xdotool"] + list(args), env=self.session.env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, timeout=30)
        if check and reply.returncode != 0:
            raise AssertionError("xdotool %s on the %s's screen: %s" % (" ".join(args), self.name, reply.stderr))
        return reply.stdout.strip()

    def keys(self, *keys):
        for key in keys:
            if key.startswith("type:"):
                self.xdotool("type", "--delay", "80", key[len("type:"):])
            else:
                # Keys in one string go in one call: a double press, for one.
                self.xdotool("key", "--clearmodifiers", *key.split())
            time.sleep(0.4)

    def open_panel(self, view_key, tries=3):
        """The View menu's "2 players": the panel's window becomes the active one. A menu that
        closed again at once (seen on a slow build: the popup shown and hidden before the key
        was released) left the item's key to the table, which takes no such key; so once more."""
        for _ in range(tries):
            self.keys(view_key, "2")
            try:
                self.wait_active("Game Communications Panel", timeout=5)
                return
            except AssertionError:
                print("the %s's View menu closed before its item was chosen: once more" % self.name)
        self.wait_active("Game Communications Panel", timeout=1)

    def active_title(self):
        window = self.xdotool("getactivewindow", check=False)
        if not window:
            return ""
        return self.xdotool("getwindowname", window, check=False)

    def wait_started(self, title):
        """The game's first window, which the window manager gives the focus as it maps it. On a
        loaded machine it was once seen to give it none: no window at all active 20 s later.
        Then, as a person would click the window, it is activated once, and that is said."""
        try:
            self.wait_active(title, timeout=10)
            return
        except AssertionError:
            if self.active_title():
                raise
        windows = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False).split()
        if not windows:
            raise AssertionError("the %s's window %r never appeared" % (self.name, title))
        print("the %s's window manager gave the new window no focus: activated once" % self.name)
        self.xdotool("windowactivate", windows[0], check=False)
        self.wait_active(title, timeout=10)

    def wait_active(self, title, timeout=20):
        sr.wait_for("the %s's window %r to be active (it is %r)" % (self.name, title, self.active_title()),
                    lambda: self.active_title() == title, timeout)


def listening(port):
    """Whether a socket of this machine listens on the port (read from the kernel's tables:
    a probe connection would be a player the host accepts)."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            if fields[1].rsplit(":", 1)[1] == "%04X" % port and fields[3] == "0A":
                return True
    return False


class Listener:
    """What Orca has said since the last step."""

    def __init__(self, log):
        self.log = log
        self.heard = 0
        self.steps = []

    def step(self, name, action, expect=(), timeout=30, settle=1.5):
        action()
        said = []

        def heard_all():
            said[:] = sr.speech(self.log)[self.heard:]
            text = " ".join(said)
            return all(sentence in text for sentence in expect)

        try:
            sr.wait_for("Orca, at %s, to say %r" % (name, expect), heard_all, timeout)
        except AssertionError:
            self.steps.append((name, list(said)))
            raise AssertionError("at %s Orca said %s, not %r" % (name, said, expect))
        time.sleep(settle)
        said = sr.speech(self.log)[self.heard:]
        self.heard += len(said)
        self.steps.append((name, said))
        print("%s:" % name)
        for line in said:
            print("    " + line)
        sys.stdout.flush()
        return " ".join(said)


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in TEXTS:
        print(__doc__)
        return 2
    game, language = os.path.abspath(sys.argv[1]), sys.argv[2]
    sr.require_orca(TOOLS, "at-spi2-core, orca, xvfb, openbox, dbus, xdotool")

    homes = [tempfile.mkdtemp(prefix="zorvane-keys-%s-" % who) for who in ("player", "host")]
    sessions = [sr.Session(home) for home in homes]
    try:
        player_session, host_session = sessions
        host_session.start_display()
        # The host's machine has no accessibility bus: nothing of its copy reaches Orca.
        host_session.start_session_bus(services=False)
        host_session.start(["openbox", "--sm-disable"])
        _, orca_log = sr.start_orca(player_session)
        return play(player_session, host_session, orca_log, game, language)
    finally:
        for session in reversed(sessions):
            session.stop()
        for home in homes:
            sr.remove_home(home)


def play(player_session, host_session, orca_log, game, language):
    player, host = Machine(player_session, "player"), Machine(host_session, "host")
    host_process = sr.start_game(host_session, game, language, os.path.join(host_session.home, "config"))
    player_process = sr.start_game(player_session, game, language, os.path.join(player_session.home, "game"))
    sr.application(player_process)
    listener = Listener(orca_log)
    texts, keys = TEXTS[language], KEYS[language]

    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]

    # The host: two players, the port typed into the field Advanced shows, Listen.
    host.wait_started("Zorvane")
    host.open_panel(keys["view"])
    host.keys(*keys["advanced"], "space")
    host.wait_active("Zorvane")
    host.keys("Return")
    host.wait_active("Game Communications Panel")
    host.keys("alt+i", "ctrl+a", "type:%d" % port, keys["listen"])
    sr.wait_for("the host listening on %d" % port, lambda: listening(port))

    player.wait_started("Zorvane")
    listener.step("the player's window", lambda: None, ["Zorvane frame"])
    listener.step("View menu, 2 players", lambda: player.open_panel(keys["view"]),
                  ["Game Communications Panel dialog"])
    listener.step("Alt+P: the player's role", lambda: player.keys("alt+p"),
                  ["Act as Player - Connect to host player to play", "selected radio button"])
    listener.step("Alt+N: the host's address", lambda: player.keys("alt+n", "type:127.0.0.1"),
                  ["Host Name: text"])
    listener.step("Advanced", lambda: player.keys(*keys["advanced"]), [texts["advanced"] + " push button"])
    listener.step("Space: the port's reminder", lambda: player.keys("space"),
                  ["Remember, if you change the number of your IP socket"])
    listener.step("Enter: the reminder closed", lambda: player.keys("Return"), [])
    listener.step("Alt+I: the port", lambda: player.keys("alt+i", "ctrl+a", "type:%d" % port),
                  ["IP Socket Port: text"])
    listener.step("Connect", lambda: player.keys(keys["connect"]), ["notification Connection State: Connected"])

    # Chat: the player's line goes out, the host's comes in and is heard.
    listener.step("Ctrl+Tab: the chat page", lambda: player.keys("ctrl+Tab"), [texts["incoming"]])
    listener.step("Tab to the outgoing text, a line typed",
                  lambda: player.keys("Tab", "type:" + CHAT_FROM_PLAYER), [texts["outgoing"] + " text"])
    listener.step("Send Text", lambda: player.keys(keys["send"]), [])
    host.keys("ctrl+Tab", "Tab", "type:" + CHAT_FROM_HOST, keys["send"])
    listener.step("the host's line arriving", lambda: None, ["notification " + texts["player_says"] % CHAT_FROM_HOST])

    # The host goes back to its table; its New Game has an access key.
    host.keys("alt+Tab")
    host.wait_active("Zorvane")

    def new_game(round_number):
        listener.step("round %d: the host's Alt+N, the question" % round_number, lambda: host.keys("alt+n"),
                      [QUESTION, texts["yes"] + " push button"])
        listener.step("round %d: Enter, Yes" % round_number, lambda: player.keys("Return"), [])

    def play_round(round_number, host_move, player_move, outcome):
        listener.step("round %d: the host's move, the turn" % round_number, lambda: host.keys(keys[host_move]),
                      ["notification It is now your turn..."])
        listener.step("round %d: the player's move" % round_number, lambda: player.keys(keys[player_move]),
                      ["notification " + texts["opponent_chose"] + texts[host_move] + ". " + outcome])

    new_game(1)
    # Before its turn a move's key does nothing but say so; the focus stays on the table.
    said = listener.step("round 1: Rock's key before the host's move", lambda: player.keys(keys["rock"]),
                         ["notification " + texts["not_your_turn"]], settle=2)
    if "menu" in said:
        raise AssertionError("a move's key before the turn went to the menu bar: %s" % said)
    play_round(1, "rock", "scissors", texts["lose"])
    new_game(2)
    play_round(2, "paper", "scissors", texts["win"])
    new_game(3)
    play_round(3, "scissors", "scissors", texts["tie"])

    # The scoreboard, read by flat review: the whole window, line by line.
    listener.step("the scoreboard: flat review, read it all",
                  lambda: player.keys("KP_Subtract", "KP_Add KP_Add"),
                  ["%s %d" % (heading, count) for heading, count in zip(texts["headings"], (1, 1, 1, 3))])
    player.keys("KP_Subtract")

    print("Orca said, step by step:")
    for name, lines in listener.steps:
        print("  %s: %s" % (name, " | ".join(lines)))
    if host_process.poll() is not None:
        raise AssertionError("the host's copy ended (%s)" % host_process.returncode)
    return 0


CHAT_FROM_PLAYER = "Good luck"
CHAT_FROM_HOST = "Have fun"
QUESTION = "The host has requested a new game. Are you ready to play?"
# The keys each language's captions give (the panel's field labels and roles are English in
# every language), and what the window says.
# "IP Address" and "Advanced" share Alt+A in English, "Act as Host" and "Hochentwickelt" Alt+H in
# German: the second press reaches the button.
KEYS = {
    "ENG": {"view": "alt+v", "listen": "alt+l", "connect": "alt+o", "advanced": ["alt+a", "alt+a"],
            "send": "alt+s", "rock": "alt+r", "paper": "alt+p", "scissors": "alt+s"},
    "DEU": {"view": "alt+a", "listen": "alt+b", "connect": "alt+v", "advanced": ["alt+h", "alt+h"],
            "send": "alt+s", "rock": "alt+f", "paper": "alt+p", "scissors": "alt+s"},
}
TEXTS = {
    "ENG": {"advanced": "Advanced", "outgoing": "Outgoing Text", "incoming": "Incoming Text",
            "player_says": "Player says: %s", "yes": "Yes", "not_your_turn": "Wait for the host's move.",
            "opponent_chose": "Opponent chose ", "rock": "Rock", "paper": "Paper", "scissors": "Scissors",
            "lose": "Rock breaks scissors, You lose!", "win": "Scissors cut paper, You win!",
            "tie": "It's a tie!", "headings": ["Wins", "Losses", "Ties", "Games"]},
    "DEU": {"advanced": "Hochentwickelt", "outgoing": "Gehend Text", "incoming": "Ankommender Text",
            "player_says": "Spieler sagt: %s", "yes": "Ja", "not_your_turn": "Warten Sie auf den Zug des Hosts.",
            "opponent_chose": "Konkurrent wählte ", "rock": "Falsen", "paper": "Papier", "scissors": "Schere",
            "lose": "Felsen bricht Schere, Sie verlieren!", "win": "Schere schnitt papier, Sie gewinnen!",
            "tie": "Wir wählten die gleiche Sache.", "headings": ["Gewinne", "Verluste", "Ties", "Spiele"]},
}


if __name__ == "__main__":
    sys.exit(main())
