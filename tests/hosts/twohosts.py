#!/usr/bin/python3
"""Two copies of the game on two "machines" that find each other by DNS-SD and play.

Two network namespaces joined by a veth pair, each with its own system bus and Avahi daemon
(and its own host name), one copy of the program in each, run as an ordinary user through the
scripted driver. Everything that multicasts, and every nft rule, lives inside the namespaces;
the cleanup removes every daemon and namespace even when a step fails.

Usage: twohosts.py DRIVER. Exits 77 (skipped) when not run as root.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time

SKIP = 77
SUFFIX = str(os.getpid())
HOSTS = {
    "a": {"ns": "zvnA" + SUFFIX, "face": "zvA" + SUFFIX, "address": "10.77.0.1", "name": "zorvane-host"},
    "b": {"ns": "zvnB" + SUFFIX, "face": "zvB" + SUFFIX, "address": "10.77.0.2", "name": "zorvane-player"},
}
SERVICE = "_zorvane._tcp.local."
# How often the listed games are asked again while the list shows (GamesList::kRecheckMs).
RECHECK_SECONDS = 6


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kwargs)


def in_ns(host, *args):
    return ["ip", "netns", "exec", HOSTS[host]["ns"], *args]


class Namespaces:
    """Network namespaces and what the test runs in them, with a folder for their files;
    cleanup() undoes all of it."""

    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.root, 0o755)
        self.namespaces = []
        self.processes = []

    def add_namespace(self, ns):
        run("ip", "netns", "add", ns)
        self.namespaces.append(ns)

    def start(self, folder, prefix, args, env, as_user=True):
        """Starts args after prefix (a namespace's command) with a home of its own in folder, as
        nobody if as_user, reading its output line by line."""
        home = os.path.join(self.root, folder, "home-" + str(len(self.processes)))
        os.makedirs(home)
        env = dict(env)
        if as_user:
            shutil.chown(home, "nobody", "nogroup")
            env.update({"HOME": home, "XDG_RUNTIME_DIR": home, "XDG_CONFIG_HOME": home + "/.config",
                        "QT_QPA_PLATFORM": "offscreen", "USER": "nobody", "LOGNAME": "nobody"})
            args = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *args]
        process = subprocess.Popen([*prefix, *args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=open(os.path.join(home, "stderr.log"), "w"), text=True, bufsize=1)
        self.processes.append(process)
        return process

    def stop_daemons(self):
        """What the namespaces' processes left running on their own; nothing here."""

    def cleanup(self):
        stop_processes(self.processes)
        self.stop_daemons()
        for ns in self.namespaces:
            remove_namespace(ns)
        shutil.rmtree(self.root, ignore_errors=True)


class Machines(Namespaces):
    """Two machines, each with its own bus and Avahi daemon."""

    def __init__(self):
        super().__init__("zvn-hosts-")
        self.bus_pids = []

    def bus_address(self, host):
        return "unix:path=" + os.path.join(self.root, host, "system_bus_socket")

    def env(self, host):
        env = dict(os.environ)
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus_address(host)
        return env

    def setup(self):
        for h in HOSTS.values():
            self.add_namespace(h["ns"])
        run("ip", "link", "add", HOSTS["a"]["face"], "netns", HOSTS["a"]["ns"], "type", "veth",
            "peer", "name", HOSTS["b"]["face"], "netns", HOSTS["b"]["ns"])
        for host, h in HOSTS.items():
            run(*in_ns(host, "ip", "link", "set", "lo", "up"))
            run(*in_ns(host, "ip", "addr", "add", h["address"] + "/24", "dev", h["face"]))
            run(*in_ns(host, "ip", "link", "set", h["face"], "up"))
            os.makedirs(os.path.join(self.root, host), mode=0o755)
            self.start_bus(host)
            self.start_avahi(host)
        for host in HOSTS:
            self.wait_for_avahi(host)

    def start_bus(self, host):
        folder = os.path.join(self.root, host)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(textwrap.dedent(f"""\
                <!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
                 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
                <busconfig>
                  <type>system</type>
                  <listen>{self.bus_address(host)}</listen>
                  <auth>EXTERNAL</auth>
                  <policy context="default">
                    <allow user="*"/>
                    <allow own="*"/>
                    <allow send_type="method_call"/>
                    <allow send_destination="*"/>
                    <allow receive_sender="*"/>
                  </policy>
                  <includedir>/usr/share/dbus-1/system.d</includedir>
                </busconfig>
                """))
        out = run(*in_ns(host, "dbus-daemon", "--config-file=" + config, "--fork", "--print-pid")).stdout
        self.bus_pids.append(int(out.split()[0]))
        os.chmod(os.path.join(folder, "system_bus_socket"), 0o777)

    def start_avahi(self, host):
        h = HOSTS[host]
        folder = os.path.join(self.root, host)
        config = os.path.join(folder, "avahi-daemon.conf")
        with open(config, "w") as f:
            f.write(textwrap.dedent(f"""\
                [server]
                host-name={h['name']}
                use-ipv4=yes
                use-ipv6=yes
                allow-interfaces={h['face']}
                enable-dbus=yes
                ratelimit-interval-usec=1000000
                ratelimit-burst=1000
                [wide-area]
                enable-wide-area=no
                [publish]
                publish-hinfo=no
                publish-workstation=no
                """))
        os.makedirs("/run/avahi-daemon", exist_ok=True)
        # A mount namespace of its own, so its pid file and socket clash with no other daemon.
        script = ("mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon --no-drop-root --no-chroot "
                  "--no-rlimits -f " + config)
        log = open(os.path.join(folder, "avahi.log"), "w")
        process = subprocess.Popen(in_ns(host, "unshare", "-m", "sh", "-c", script), env=self.env(host),
                                   stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        h["avahi"] = process

    def wait_for_avahi(self, host):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            probe = subprocess.run(in_ns(host, "dbus-send", "--system", "--print-reply",
                                         "--dest=org.freedesktop.Avahi", "/",
                                         "org.freedesktop.Avahi.Server.GetState"),
                                   env=self.env(host), capture_output=True, text=True)
            if probe.returncode == 0 and "int32 2" in probe.stdout:
                return
            time.sleep(0.2)
        raise Failure(f"avahi-daemon in {HOSTS[host]['ns']} did not start")

    def stop_avahi(self, host):
        process = HOSTS[host].pop("avahi", None)
        if process and process.poll() is None:
            process.terminate()
            process.wait(10)

    def spawn(self, host, args, as_user=True):
        """Starts args in host's namespace, under host's own host name, as nobody if as_user."""
        # A host name of its own: the announcement is named after the machine.
        prefix = in_ns(host, "unshare", "-u", "sh", "-c", f'hostname {HOSTS[host]["name"]} && exec "$@"', "sh")
        return self.start(host, prefix, args, self.env(host), as_user)

    def stop_daemons(self):
        # The buses fork away from the processes started.
        for pid in self.bus_pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


def stop_processes(processes):
    """Ends the processes the test started, newest first."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def print_logs(folder, label=""):
    """The end of every log below folder, for a failure's report."""
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".log"):
                with open(os.path.join(root, name)) as f:
                    print(f"--- {label}{name}:\n{f.read()[-3000:]}")


def occupy(prefix, port, processes):
    """A program that holds port (run with the command prefix, a namespace's) until told on stdin.

    Like the game it takes a port that connections ended on a moment ago (TIME_WAIT)."""
    occupier = subprocess.Popen([*prefix, "/usr/bin/python3", "-c",
                                 "import socket,sys; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); "
                                 f"s.bind(('0.0.0.0',{port})); "
                                 "s.listen(); print('up', flush=True); sys.stdin.readline()"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    processes.append(occupier)
    check(occupier.stdout.readline().strip() == "up", f"port {port} could not be taken")
    return occupier


def remove_namespace(ns):
    """Ends whatever still runs in ns, then removes it with its interfaces and nft rules."""
    for _ in range(50):
        pids = subprocess.run(["ip", "netns", "pids", ns], capture_output=True, text=True).stdout.split()
        if not pids:
            break
        for pid in pids:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.1)
    subprocess.run(["ip", "netns", "del", ns], capture_output=True)


def remove_stale_namespaces():
    """Namespaces left by a run that was killed outright (a CTest timeout sends SIGKILL)."""
    listing = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    for ns in re.findall(r"^(zvn[AB](\d+))\b", listing, re.M):
        if not os.path.exists(f"/proc/{ns[1]}"):
            remove_namespace(ns[0])


class Copy:
    """One copy of the game, scripted through the driver."""

    def __init__(self, machines, host, driver):
        self.host = host
        self.process = machines.spawn(host, [driver])
        self.last = self.read()

    def read(self):
        line = self.process.stdout.readline()
        check(line, f"the copy on {self.host} ended")
        return json.loads(line)

    def do(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        self.last = self.read()
        check("error" not in self.last, f"{self.host}: {command}: {self.last.get('error')}")
        return self.last

    def wait(self, what, condition, seconds):
        start = time.monotonic()
        while True:
            status = self.do("status")
            if condition(status):
                return time.monotonic() - start
            if time.monotonic() - start > seconds:
                raise Failure(f"{self.host}: no {what} within {seconds} s; last status {json.dumps(status)}")
            time.sleep(0.05)


def zeroconf_script(body):
    return "from zeroconf import *\nimport time, sys, socket\n" + textwrap.dedent(body)


BROWSE = zeroconf_script("""\
    zc = Zeroconf(interfaces=[sys.argv[1]])
    deadline = time.time() + 15
    found = None
    while time.time() < deadline and not found:
        browser_names = []
        class L(ServiceListener):
            def add_service(self, z, t, n): browser_names.append(n)
            def update_service(self, z, t, n): pass
            def remove_service(self, z, t, n): pass
        b = ServiceBrowser(zc, "_zorvane._tcp.local.", L())
        time.sleep(2)
        b.cancel()
        for n in browser_names:
            info = zc.get_service_info("_zorvane._tcp.local.", n, timeout=3000)
            if info:
                found = (n, info.port, {k.decode(): (v or b"").decode() for k, v in info.properties.items()})
    zc.close()
    print(repr(found))
""")

PUBLISH = zeroconf_script("""\
    zc = Zeroconf(interfaces=[sys.argv[1]])
    info = ServiceInfo("_zorvane._tcp.local.", sys.argv[2] + "._zorvane._tcp.local.",
                       addresses=[socket.inet_aton(sys.argv[1])], port=int(sys.argv[3]),
                       properties={"version": "9.9"}, server="zeroconf-game.local.")
    zc.register_service(info)
    print("published", flush=True)
    sys.stdin.readline()
    zc.unregister_service(info)
    zc.close()
""")


def publish(machines, host, name, port):
    """A service that python3-zeroconf announces from host's namespace until told on stdin."""
    publisher = subprocess.Popen(in_ns(host, "/usr/bin/python3", "-c", PUBLISH, HOSTS[host]["address"], name,
                                       str(port)), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    machines.processes.append(publisher)
    check(publisher.stdout.readline().strip() == "published", "zeroconf did not publish")
    return publisher


def table(copy):
    return [int(v) for v in copy.last["table"]]


def play_round(host, player, host_move, player_move):
    games = table(host)[3]
    player_games = table(player)[3]
    host.do("newgame")
    host.wait("turn after New Game", lambda s: s["label2"] == "It is now your turn...", 10)
    host.do(f"move {host_move}")
    player.wait("the host's move", lambda s: s["moves"], 10)
    player.do(f"move {player_move}")
    host.wait("the round", lambda s: int(s["table"][3]) == games + 1, 10)
    # Between two copies that both greet, each side resolves the round itself once it has both
    # moves: the host as the player's move arrives, the player as the host's reveal does.
    player.wait("the round on the player's side", lambda s: int(s["table"][3]) == player_games + 1, 10)


def tables_agree(host, player):
    h, p = table(host), table(player)
    # Each side counts from its own user's point of view: wins and losses swap.
    return h[0] == p[1] and h[1] == p[0] and h[2] == p[2] and h[3] == p[3]


def cut(host, on):
    if on:
        run(*in_ns(host, "nft", "add table inet zvncut"))
        run(*in_ns(host, "nft", "add chain inet zvncut input { type filter hook input priority 0 ; policy drop ; }"))
        run(*in_ns(host, "nft", "add chain inet zvncut output { type filter hook output priority 0 ; policy drop ; }"))
    else:
        run(*in_ns(host, "nft", "delete table inet zvncut"))


PEER_LEFT = "\u25cf The other player has left the game."


def dead_link(host, player, figures, label, after_send):
    host_table, player_table = table(host), table(player)
    left_before = player.last["incoming"].count(PEER_LEFT)
    if after_send:
        host.do("newgame")
        host.wait("turn after New Game", lambda s: s["label2"] == "It is now your turn...", 10)
        host.do("move 1")
        player.wait("the host's move", lambda s: s["moves"], 10)
        host_table = table(host)
        cut("a", True)
        cut_at = time.monotonic()
        # The result goes out into a link that no longer answers: unacknowledged data.
        player.do("move 3")
        player_table = table(player)
    else:
        cut("a", True)
        cut_at = time.monotonic()
    ended = lambda s: s["state"] in ("Error", "Closed")
    player.wait("end of the dead link", ended, 30)
    figures[label + " (player)"] = time.monotonic() - cut_at
    host.wait("end of the dead link", ended, 30 - (time.monotonic() - cut_at))
    figures[label + " (host)"] = time.monotonic() - cut_at
    check(player.do("status")["incoming"].count(PEER_LEFT) == left_before + 1,
          f"{label}: the player's chat does not say once that the host left")
    check(table(host) == host_table and table(player) == player_table, f"{label}: a table changed")
    cut("a", False)


def probes_sent(host):
    """The one-shot mDNS queries host has sent since count_probes: to the group's port from a
    port of their own (the daemon's own queries leave from 5353)."""
    listing = run(*in_ns(host, "nft", "list", "chain", "inet", "zvnprobe", "out")).stdout
    found = re.search(r"counter packets (\d+)", listing)
    return int(found.group(1)) if found else 0


def count_probes(host):
    run(*in_ns(host, "nft", "add table inet zvnprobe"))
    run(*in_ns(host, "nft", "add chain inet zvnprobe out { type filter hook output priority 0 ; }"))
    run(*in_ns(host, "nft", "add rule inet zvnprobe out udp dport 5353 udp sport != 5353 counter"))


def unplugged_host(machines, player, figures):
    """A host whose cable is pulled sends no goodbye and stays in every cache: its entry goes
    within about 10 s while the list shows, and within seconds of opening it; a live one stays,
    and it is back once it answers. Nothing is asked while the list cannot be seen."""
    live = publish(machines, "b", "Live Game", 12346)
    player.wait("the live game in the list", lambda s: "Live Game" in s["games"], 10)
    # The list already open, the host still answering, then its cable pulled.
    player.do("showlist")
    time.sleep(1)
    cut("a", True)
    try:
        pulled = time.monotonic()
        player.wait("the unplugged host gone from the open list", lambda s: HOSTS["a"]["name"] not in s["games"], 12)
        figures["unplugged host gone from the list showing"] = time.monotonic() - pulled
        # The list changed while open: the keyboard is still on an entry.
        check(player.last["activeEntry"] == "Live Game", f"the open list's entry: {player.last['activeEntry']!r}")
        time.sleep(5)
        check("Live Game" in player.do("status")["games"], f"a live game left the list: {player.last['games']}")
        player.do("hidelist")
    finally:
        cut("a", False)
    player.do("showlist")
    opened = time.monotonic()
    player.wait("the host back in the list", lambda s: HOSTS["a"]["name"] in s["games"], 10)
    figures["plugged-in host back in the list"] = time.monotonic() - opened
    player.do("hidelist")
    # Pulled while the list is closed: gone once it opens.
    cut("a", True)
    try:
        player.do("showlist")
        opened = time.monotonic()
        player.wait("the unplugged host gone", lambda s: HOSTS["a"]["name"] not in s["games"], 12)
        figures["unplugged host gone after opening the list"] = time.monotonic() - opened
        player.do("hidelist")
    finally:
        cut("a", False)
    player.do("showlist")
    player.wait("the host back in the list", lambda s: HOSTS["a"]["name"] in s["games"], 10)
    player.do("hidelist")
    live.stdin.write("\n")
    live.stdin.flush()
    live.wait(10)
    player.wait("the live game gone", lambda s: "Live Game" not in s["games"], 10)

    # The host's entry is asked again while the panel shows the list, never while the panel is
    # hidden (one-player mode) or in the host's role.
    count_probes("b")
    wait = 1.5 * RECHECK_SECONDS
    time.sleep(wait)
    sent = probes_sent("b")
    check(sent > 0, "no query for the listed host while the list shows")
    player.do("oneplayer")
    # A query still out when the panel went is answered at once: none after it.
    time.sleep(1)
    sent = probes_sent("b")
    time.sleep(wait)
    check(probes_sent("b") == sent, f"{probes_sent('b') - sent} queries while the panel is hidden")
    player.do("twoplayer")
    player.do("host")
    sent = probes_sent("b")
    time.sleep(wait)
    check(probes_sent("b") == sent, f"{probes_sent('b') - sent} queries in the host's role")
    player.do("player")
    run(*in_ns("b", "nft", "delete table inet zvnprobe"))


def main():
    if os.geteuid() != 0:
        print("SKIP: two-host tests need root for network namespaces (CI runs them as root)")
        return SKIP
    driver = sys.argv[1]
    remove_stale_namespaces()
    machines = Machines()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    figures = {}
    try:
        machines.setup()
        host = Copy(machines, "a", driver)
        player = Copy(machines, "b", driver)

        # The fallback port for an ordinary user, taken: the next one up.
        occupier = occupy(in_ns("a"), 11001, machines.processes)
        check(host.last["port"] == "1001", "the port field does not start at 1001")
        # A port the user typed is never changed, and the state box says why it failed.
        host.do("typeport 1001")
        host.do("listen")
        host.wait("Error", lambda s: s["state"] == "Error", 5)
        check(host.last["port"] == "1001" and "privileged" in host.last["why"] and
              host.last["why"] == host.last["whyAccessible"], f"typed 1001: {json.dumps(host.last)}")
        host.do("close")
        # The default port, untouched, falls back.
        host.do("quit")
        host = Copy(machines, "a", driver)
        host.do("listen")
        listened = time.monotonic()
        host.wait("listening", lambda s: s["state"] == "Listening", 5)
        check(host.last["port"] == "11002", f"fallback port: field reads {host.last['port']}")
        occupier.stdin.write("\n")
        occupier.stdin.flush()

        player.do("player")
        player.wait("the host in the list", lambda s: HOSTS["a"]["name"] in s["games"], 5)
        figures["Listen to the game in the list"] = time.monotonic() - listened
        check(player.last["listButton"], "the list's button is hidden though a game was found")
        check(player.last["listName"] == "Games on the network|Games on the network",
              f"the list's accessible names: {player.last['listName']}")
        # Avahi reports a service once per interface and address family; the list once per name.
        time.sleep(1)
        games = player.do("status")["games"]
        check(len(games) == len(set(games)), f"the list repeats a game: {games}")

        # Another DNS-SD implementation sees our announcement, with its port and version.
        seen = run(*in_ns("b", "/usr/bin/python3", "-c", BROWSE, HOSTS["b"]["address"]), timeout=60).stdout.strip()
        check(f"'{HOSTS['a']['name']}._zorvane._tcp.local.', 11002" in seen and "'version': '3.0'" in seen,
              f"zeroconf saw {seen}")
        # ...and what it announces shows in our list.
        publisher = publish(machines, "a", "Zeroconf Game", 12345)
        player.wait("the zeroconf game in the list", lambda s: "Zeroconf Game" in s["games"], 10)
        player.do("choose Zeroconf Game")
        check(player.last["host"] == HOSTS["a"]["address"] and player.last["port"] == "12345",
              f"choosing the zeroconf game: {player.last['host']} {player.last['port']}")
        publisher.stdin.write("\n")
        publisher.stdin.flush()
        publisher.wait(10)
        player.wait("the zeroconf game gone", lambda s: "Zeroconf Game" not in s["games"], 10)

        unplugged_host(machines, player, figures)

        # Chosen from the list by keyboard, then Connect.
        player.do("choose " + HOSTS["a"]["name"])
        check(player.last["host"] == HOSTS["a"]["address"] and player.last["port"] == "11002",
              f"choosing the host: {player.last['host']} {player.last['port']}")
        player.do("connect")
        player.wait("Connected", lambda s: s["state"] == "Connected", 10)
        host.wait("Connected", lambda s: s["state"] == "Connected", 10)
        # Accepting a player ends the announcement.
        player.wait("the host gone from the list", lambda s: HOSTS["a"]["name"] not in s["games"], 10)
        check(host.last["announced"] == "", "the host still announces")

        for host_move, player_move in ((1, 2), (2, 2), (3, 2)):
            play_round(host, player, host_move, player_move)
            check(tables_agree(host, player), f"tables disagree: {table(host)} {table(player)}")
        check(table(host)[3] == 3, "three rounds were not counted")

        dead_link(host, player, figures, "dead link, idle", after_send=False)

        # A name taken on the network: the announcement takes Avahi's alternative.
        taker = publish(machines, "b", HOSTS["a"]["name"], 4000)
        host.do("close")
        host.do("listen")
        host.wait("an alternative name", lambda s: s["announced"] not in ("", HOSTS["a"]["name"]), 15)
        check(host.last["announced"] == HOSTS["a"]["name"] + " #2", f"alternative name: {host.last['announced']}")
        player.wait("both names in the list", lambda s: {HOSTS["a"]["name"], HOSTS["a"]["name"] + " #2"} <= set(s["games"]), 10)
        # The two are told apart in the entries themselves, and each entry's tooltip shows.
        entries = player.last["entries"]
        check(HOSTS["a"]["name"] + " #2 \u2014 " + HOSTS["a"]["address"] in entries and player.last["entryTips"],
              f"the same name twice: {entries}")
        host.do("close")
        player.wait("the alternative gone", lambda s: HOSTS["a"]["name"] + " #2" not in s["games"], 10)
        taker.stdin.write("\n")
        taker.stdin.flush()
        taker.wait(10)

        # Again, by the typed host:port and with the host's daemon gone: nothing is announced.
        machines.stop_avahi("a")
        host.do("close")
        host.do("listen")
        host.wait("listening", lambda s: s["state"] == "Listening", 5)
        check(host.last["port"] == "11002", "the port field changed")
        player.do("close")
        player.do(f"typehost {HOSTS['a']['address']}:11002")
        player.do("connect")
        player.wait("Connected", lambda s: s["state"] == "Connected", 10)
        check(player.last["port"] == "11002", "host:port did not fill the port field")
        host.wait("Connected", lambda s: s["state"] == "Connected", 10)
        check("Error" not in player.last["state"], "error")
        dead_link(host, player, figures, "dead link, right after a send", after_send=True)

        for copy in (host, player):
            copy.process.stdin.write("quit\n")
            copy.process.stdin.flush()
        for name, seconds in figures.items():
            print(f"FIGURE {name}: {seconds:.2f} s")
        print("PASS")
        return 0
    except Failure as failure:
        print("FAIL:", failure)
        for host in HOSTS:
            print_logs(os.path.join(machines.root, host), host + " ")
        return 1
    finally:
        machines.cleanup()


if __name__ == "__main__":
    sys.exit(main())
