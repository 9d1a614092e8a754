#!/usr/bin/python3
"""Two friends in two homes: the host behind a home router, the player on the internet side.

Three network namespaces: the home (the host's copy, run as an ordinary user with a home of
its own), the router (forwarding, an nft masquerade and a firewall that drops what nobody asked
for, as home routers do, and miniupnpd answering UPnP-IGD and NAT-PMP), and the internet side
(the player's copy). The router's outside address exists only on the veth pair between the
router and the internet namespace; nothing leaves the namespaces. Every daemon, rule and
namespace goes in a cleanup that runs whatever happened.

Usage: routerhomes.py DRIVER. Exits 77 (skipped) when not run as root.
"""

import os
import shutil
import signal
import subprocess
import sys
import textwrap
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hosts"))
from twohosts import (Copy, Failure, Namespaces, check, occupy, play_round, print_logs,  # noqa: E402
                      remove_namespace, run, table, tables_agree)

SKIP = 77
SUFFIX = str(os.getpid())
NS = {"home": "zrH" + SUFFIX, "router": "zrR" + SUFFIX, "out": "zrO" + SUFFIX}
HOME_FACE, ROUTER_IN_FACE = "zrh" + SUFFIX, "zri" + SUFFIX
ROUTER_OUT_FACE, OUT_FACE = "zrx" + SUFFIX, "zro" + SUFFIX
HOME_ADDRESS, ROUTER_INSIDE = "192.168.77.2", "192.168.77.1"
# Documentation space, on the namespaces' veths only: the home's network, and the one between
# the router and the internet side.
HOME_IPV6, ROUTER_IPV6 = "2001:db8:77::2", "2001:db8:77::1"
OUTSIDE_IPV6 = ("2001:db8:99::1", "2001:db8:99::2")
# miniupnpd forwards only on an outside address it takes for public (it refuses the documentation
# ranges); this one is routed nowhere but between the router and the internet namespace.
PUBLIC = ("198.51.101.1", "198.51.101.2")
# The provider's shared address space (carrier-grade NAT).
SHARED = ("100.64.77.1", "100.64.77.2")
LEASE = 20
PORT = "11001"

ENGLISH = {
    "silent": "Your router does not answer requests to forward a port",
    "refused": "Your router refused to forward the port",
    "shared": "Your router's own outside address is not public (your provider shares it): the game can be "
              "reached only on your local network",
}


def in_ns(where, *args):
    return ["ip", "netns", "exec", NS[where], *args]


class Homes(Namespaces):
    """The three namespaces and what runs in them; cleanup() undoes all of it."""

    def __init__(self):
        super().__init__("zvn-router-")
        self.router = None
        self.outside = None

    def setup(self):
        for ns in NS.values():
            self.add_namespace(ns)
        run("ip", "link", "add", HOME_FACE, "netns", NS["home"], "type", "veth", "peer", "name", ROUTER_IN_FACE,
            "netns", NS["router"])
        run("ip", "link", "add", ROUTER_OUT_FACE, "netns", NS["router"], "type", "veth", "peer", "name", OUT_FACE,
            "netns", NS["out"])
        for where in NS:
            run(*in_ns(where, "ip", "link", "set", "lo", "up"))
        run(*in_ns("home", "ip", "addr", "add", HOME_ADDRESS + "/24", "dev", HOME_FACE))
        run(*in_ns("home", "ip", "link", "set", HOME_FACE, "up"))
        run(*in_ns("home", "ip", "route", "add", "default", "via", ROUTER_INSIDE))
        run(*in_ns("router", "ip", "addr", "add", ROUTER_INSIDE + "/24", "dev", ROUTER_IN_FACE))
        for face in (ROUTER_IN_FACE, ROUTER_OUT_FACE):
            run(*in_ns("router", "ip", "link", "set", face, "up"))
        run(*in_ns("out", "ip", "link", "set", OUT_FACE, "up"))
        run(*in_ns("router", "sysctl", "-qw", "net.ipv4.ip_forward=1"))
        # miniupnpd adds its rules only to chains that exist.
        rules = textwrap.dedent(f"""\
            table inet filter {{
              chain miniupnpd {{
              }}
              chain forward {{
                type filter hook forward priority 0; policy drop;
                ct state established,related accept
                iifname "{ROUTER_IN_FACE}" accept
                jump miniupnpd
              }}
              chain input {{
                type filter hook input priority 0; policy accept;
                iifname "{ROUTER_OUT_FACE}" ct state established,related accept
                # IPv6 finds its neighbours by ICMPv6, which a router answers on every side.
                iifname "{ROUTER_OUT_FACE}" icmpv6 type {{ nd-neighbor-solicit, nd-neighbor-advert }} accept
                iifname "{ROUTER_OUT_FACE}" drop
              }}
              chain prerouting_miniupnpd {{
              }}
              chain postrouting_miniupnpd {{
              }}
              chain prerouting {{
                type nat hook prerouting priority -100;
                jump prerouting_miniupnpd
              }}
              chain postrouting {{
                type nat hook postrouting priority 100;
                jump postrouting_miniupnpd
                oifname "{ROUTER_OUT_FACE}" masquerade
              }}
            }}
            """)
        subprocess.run(in_ns("router", "nft", "-f", "-"), input=rules, text=True, check=True, capture_output=True)
        self.set_outside(PUBLIC)

    def set_outside(self, addresses):
        if self.outside:
            run(*in_ns("router", "ip", "addr", "del", self.outside[0] + "/24", "dev", ROUTER_OUT_FACE))
            run(*in_ns("out", "ip", "addr", "del", self.outside[1] + "/24", "dev", OUT_FACE))
        run(*in_ns("router", "ip", "addr", "add", addresses[0] + "/24", "dev", ROUTER_OUT_FACE))
        run(*in_ns("out", "ip", "addr", "add", addresses[1] + "/24", "dev", OUT_FACE))
        self.outside = addresses

    def start_router(self, upnp, natpmp, ports="1024-65535"):
        self.stop_router()
        folder = os.path.join(self.root, "router")
        os.makedirs(folder, exist_ok=True)
        config = os.path.join(folder, "miniupnpd.conf")
        with open(config, "w") as f:
            f.write(textwrap.dedent(f"""\
                ext_ifname={ROUTER_OUT_FACE}
                listening_ip={ROUTER_IN_FACE}
                enable_upnp={'yes' if upnp else 'no'}
                enable_natpmp={'yes' if natpmp else 'no'}
                secure_mode=yes
                system_uptime=yes
                uuid=6d1c8f54-7e0b-4c55-9a59-{int(SUFFIX):012d}
                allow {ports} 192.168.77.0/24 {ports}
                deny 0-65535 0.0.0.0/0 0-65535
                """))
        log = open(os.path.join(folder, "miniupnpd.log"), "a")
        # A mount namespace of its own, so its pid and lease files clash with no other daemon.
        script = "mount -t tmpfs tmpfs /run && exec miniupnpd -f " + config + " -d"
        self.router = subprocess.Popen(in_ns("router", "unshare", "-m", "sh", "-c", script), stdout=log,
                                       stderr=subprocess.STDOUT)
        self.processes.append(self.router)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            listening = subprocess.run(in_ns("router", "ss", "-lnup"), capture_output=True, text=True).stdout
            web = subprocess.run(in_ns("router", "ss", "-lntp"), capture_output=True, text=True).stdout
            if ((not natpmp or ":5351" in listening) and (not upnp or "miniupnpd" in web)):
                return
            time.sleep(0.1)
        raise Failure("miniupnpd did not start")

    def stop_router(self):
        if self.router and self.router.poll() is None:
            self.router.terminate()
            try:
                self.router.wait(5)
            except subprocess.TimeoutExpired:
                self.router.kill()
                self.router.wait()
        self.router = None

    def spawn(self, where, args):
        """Starts args in where's namespace as nobody, with a home of its own."""
        env = dict(os.environ, ZORVANE_DRIVER_LEASE=str(LEASE),
                   # No system bus: nothing is announced, least of all on the machine's own network.
                   DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + os.path.join(self.root, "no-bus"))
        return self.start(where, in_ns(where), args, env)

    def forwarded(self):
        """The ports the router forwards now, as its own rules say."""
        chain = run(*in_ns("router", "nft", "list", "chain", "inet", "filter", "prerouting_miniupnpd")).stdout
        return [word for line in chain.splitlines() if "dport" in line
                for word in [line.split("dport")[1].split()[0]]]

    def route_ipv6(self):
        """The router routes the home's IPv6 network to the internet side, through its firewall."""
        run(*in_ns("router", "sysctl", "-qw", "net.ipv6.conf.all.forwarding=1"))
        run(*in_ns("router", "ip", "-6", "addr", "add", ROUTER_IPV6 + "/64", "dev", ROUTER_IN_FACE, "nodad"))
        run(*in_ns("router", "ip", "-6", "addr", "add", OUTSIDE_IPV6[0] + "/64", "dev", ROUTER_OUT_FACE, "nodad"))
        run(*in_ns("out", "ip", "-6", "addr", "add", OUTSIDE_IPV6[1] + "/64", "dev", OUT_FACE, "nodad"))
        run(*in_ns("out", "ip", "-6", "route", "add", HOME_IPV6.rsplit(":", 1)[0] + ":/64", "via", OUTSIDE_IPV6[0]))
        run(*in_ns("home", "ip", "-6", "route", "add", "default", "via", ROUTER_IPV6))

    def pinholes(self):
        """The IPv6 openings in the router's firewall, as its own rules say: the ports they let in."""
        chain = run(*in_ns("router", "nft", "list", "chain", "inet", "filter", "miniupnpd")).stdout
        # An opening matches the destination address by its bytes, an IPv4 forwarding by ip daddr.
        return [line.split("dport")[1].split()[0] for line in chain.splitlines()
                if "dport" in line and "@nh,192,128" in line]

    def upnp_listing(self):
        """What `upnpc -l` in the home lists: the mappings, one line each."""
        out = subprocess.run(in_ns("home", "upnpc", "-l"), capture_output=True, text=True, timeout=30).stdout
        return [line for line in out.splitlines() if "->" in line and "TCP" in line]


def remove_stale_namespaces():
    """Namespaces left by a run that was killed outright (a CTest timeout sends SIGKILL)."""
    listing = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        name = line.split()[0] if line.split() else ""
        if name[:3] in ("zrH", "zrR", "zrO") and name[3:].isdigit() and not os.path.exists(f"/proc/{name[3:]}"):
            remove_namespace(name)


def wait_until(what, condition, seconds):
    start = time.monotonic()
    while not condition():
        if time.monotonic() - start > seconds:
            raise Failure(f"no {what} within {seconds} s")
        time.sleep(0.2)
    return time.monotonic() - start


def listen(homes, driver, figures, label):
    """A new host copy listens; gives it once its line says something, within 5 s."""
    host = Copy(homes, "home", driver)
    check(host.last["ip"] == HOME_ADDRESS, f"{label}: IP Address shows {host.last['ip']}")
    start = time.monotonic()
    host.do("listen")
    host.wait("Listening", lambda s: s["state"] == "Listening", 1)
    check(host.last["port"] == PORT, f"{label}: listening on {host.last['port']}")
    figures[f"{label}: Listen"] = time.monotonic() - start
    host.wait("the line", lambda s: s["invite"] != "", 5)
    figures[f"{label}: Listen to the line"] = time.monotonic() - start
    return host


def connect_player(homes, driver, host, typed, player=None):
    if player is None:
        player = Copy(homes, "out", driver)
        player.do("player")
    else:
        player.do("close")
    player.do("typehost " + typed)
    player.do("connect")
    player.wait("Connected", lambda s: s["state"] == "Connected", 10)
    host.wait("Connected", lambda s: s["state"] == "Connected", 10)
    return player


def forwarded_session(homes, driver, figures, label, upnp):
    outside = f"{PUBLIC[0]}:{PORT}"
    link = "zorvane://" + outside
    host = listen(homes, driver, figures, label)
    check(host.last["invite"] == f"Your friend connects to {outside}\n{link}", f"{label}: line {host.last['invite']!r}")
    check(host.last["copyButton"], f"{label}: no Copy button")
    host.do("copy")
    check(host.last["clipboard"] == link, f"{label}: copied {host.last['clipboard']!r}")
    check(PORT in homes.forwarded(), f"{label}: the router forwards {homes.forwarded()}")
    if upnp:
        listing = homes.upnp_listing()
        check(any(f"{PORT}->{HOME_ADDRESS}:{PORT}" in line for line in listing), f"{label}: upnpc -l: {listing}")

    # By the address on the line.
    player = connect_player(homes, driver, host, outside)
    for host_move, player_move in ((1, 2), (2, 2), (3, 2)):
        play_round(host, player, host_move, player_move)
        check(tables_agree(host, player), f"{label}: tables disagree: {table(host)} {table(player)}")
    # The game outlives its lease: the forwarding is renewed under it.
    time.sleep(max(0, LEASE + 2 - figures[f"{label}: Listen to the line"]))
    check(PORT in homes.forwarded(), f"{label}: the forwarding lapsed during the game")
    player.do("say still here")
    host.wait("the chat through the renewed forwarding", lambda s: "still here" in s["incoming"], 5)

    # Close: nothing stays forwarded.
    player.do("close")
    host.do("close")
    wait_until("forwarding removed after Close", lambda: PORT not in homes.forwarded(), 5)
    if upnp:
        check(not homes.upnp_listing(), f"{label}: upnpc -l after Close: {homes.upnp_listing()}")
    return host, player, link


def main():
    if os.geteuid() != 0:
        print("SKIP: the home-router test needs root for network namespaces (CI runs it as root)")
        return SKIP
    for tool in ("miniupnpd", "upnpc", "nft"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed (scripts/deps.sh --tests)")
            return SKIP
    driver = sys.argv[1]
    remove_stale_namespaces()
    homes = Homes()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    figures = {}
    try:
        homes.setup()

        # A router that answers both: UPnP-IGD is asked first.
        homes.start_router(upnp=True, natpmp=True)
        host, player, link = forwarded_session(homes, driver, figures, "UPnP", upnp=True)
        # By the invitation link, pasted.
        host.do("listen")
        host.wait("the line", lambda s: s["invite"].endswith(link), 5)
        connect_player(homes, driver, host, link, player)
        play_round(host, player, 1, 3)
        check(tables_agree(host, player), "after the link: tables disagree")
        # One-player mode takes the forwarding back, however the game stands.
        host.do("oneplayer")
        wait_until("forwarding removed in one-player mode", lambda: PORT not in homes.forwarded(), 5)
        host.do("twoplayer")
        host.do("listen")
        host.wait("the line", lambda s: s["invite"].endswith(link), 5)
        # A host that dies cannot take it back: it stays until its lease runs out, no longer.
        host.process.kill()
        host.process.wait()
        killed = time.monotonic()
        check(PORT in homes.forwarded(), "the forwarding went with the killed host at once")
        figures["killed host: forwarding gone after"] = wait_until(
            "the forwarding's end with its lease", lambda: PORT not in homes.forwarded(), LEASE + 15)
        check(time.monotonic() - killed > LEASE / 2, "the forwarding went long before its lease")
        check(not homes.upnp_listing(), "upnpc -l after the lease")
        player.do("quit")

        # NAT-PMP only.
        homes.start_router(upnp=False, natpmp=True)
        host = listen(homes, driver, figures, "NAT-PMP")
        check(host.last["invite"] == f"Your friend connects to {PUBLIC[0]}:{PORT}\nzorvane://{PUBLIC[0]}:{PORT}",
              f"NAT-PMP: line {host.last['invite']!r}")
        player = connect_player(homes, driver, host, f"{PUBLIC[0]}:{PORT}")
        play_round(host, player, 2, 1)
        check(tables_agree(host, player), "NAT-PMP: tables disagree")
        # Quitting takes it back.
        host.do("exit")
        host.process.wait(10)
        wait_until("forwarding removed at exit", lambda: PORT not in homes.forwarded(), 5)
        player.do("quit")

        # A router that answers neither: the line says so, and Listen was no slower.
        homes.stop_router()
        host = listen(homes, driver, figures, "no router")
        check(host.last["invite"] == ENGLISH["silent"], f"no router: line {host.last['invite']!r}")
        check(not host.last["copyButton"], "no router: a Copy button with nothing to copy")
        check(figures["no router: Listen"] < 1, "no router: Listen waited")
        # The port the fallback chose, taken meanwhile: the untouched field falls back again.
        host.do("close")
        host.wait("Closed", lambda s: s["state"] == "Closed", 2)
        occupier = occupy(in_ns("home"), 11001, homes.processes)
        host.do("listen")
        host.wait("Listening again", lambda s: s["state"] in ("Listening", "Error"), 2)
        check(host.last["state"] == "Listening" and host.last["port"] == "11002",
              f"second Listen after a fallback: {host.last['state']} on {host.last['port']}")
        occupier.stdin.write("\n")
        occupier.stdin.flush()
        occupier.wait(5)
        host.do("exit")
        host.process.wait(10)

        # A router that will not forward the port. (Asked by NAT-PMP for a port it may not
        # forward, miniupnpd 2.3 looks for another one without end: UPnP only.)
        homes.start_router(upnp=True, natpmp=False, ports="2000-2001")
        host = listen(homes, driver, figures, "refusing router")
        check(host.last["invite"] == ENGLISH["refused"], f"refused: line {host.last['invite']!r}")
        host.do("exit")
        host.process.wait(10)

        # A home with a global IPv6 address and a router that does not route it (nor opens its
        # firewall for it): not offered to a friend, who could not reach it.
        run(*in_ns("home", "ip", "-6", "addr", "add", HOME_IPV6 + "/64", "dev", HOME_FACE, "nodad"))
        homes.start_router(upnp=True, natpmp=True)
        host = listen(homes, driver, figures, "IPv6 unopened")
        check(host.last["invite"] == f"Your friend connects to {PUBLIC[0]}:{PORT}\nzorvane://{PUBLIC[0]}:{PORT}",
              f"IPv6 unopened: line {host.last['invite']!r}")
        check(host.last["ip"] == HOME_ADDRESS, f"IPv6: IP Address shows {host.last['ip']}")
        host.do("exit")
        host.process.wait(10)

        # The router routes IPv6 and answers IGDv2 there: it opens its firewall for the port, the
        # line offers the address beside the forwarded one, and a friend connects through it.
        homes.route_ipv6()
        homes.start_router(upnp=True, natpmp=True)
        check(not homes.pinholes(), f"IPv6: openings before Listen: {homes.pinholes()}")
        host = listen(homes, driver, figures, "IPv6 opened")
        expected = (f"Your friend connects to {PUBLIC[0]}:{PORT} or [{HOME_IPV6}]:{PORT}\n"
                    f"zorvane://{PUBLIC[0]}:{PORT}")
        check(host.last["invite"] == expected, f"IPv6 opened: line {host.last['invite']!r}")
        check(homes.pinholes() == [PORT], f"IPv6: the router's openings: {homes.pinholes()}")
        player = connect_player(homes, driver, host, f"[{HOME_IPV6}]:{PORT}")
        play_round(host, player, 3, 1)
        check(tables_agree(host, player), "IPv6: tables disagree")
        # Its lease, renewed under the game like the forwarding's.
        time.sleep(max(0, LEASE + 2 - figures["IPv6 opened: Listen to the line"]))
        check(homes.pinholes() == [PORT], "IPv6: the opening lapsed during the game")
        player.do("close")
        host.do("close")
        figures["IPv6: opening closed after Close"] = wait_until(
            "the opening closed after Close", lambda: not homes.pinholes(), 5)
        # Listening again opens it again; quitting closes it.
        host.do("listen")
        host.wait("the line", lambda s: s["invite"] == expected, 5)
        check(homes.pinholes() == [PORT], f"IPv6 again: the router's openings: {homes.pinholes()}")
        host.do("exit")
        host.process.wait(10)
        wait_until("the opening closed at exit", lambda: not homes.pinholes(), 5)
        player.do("quit")
        run(*in_ns("home", "ip", "-6", "addr", "del", HOME_IPV6 + "/64", "dev", HOME_FACE))

        # A router whose own outside address the provider shares.
        homes.stop_router()
        homes.set_outside(SHARED)
        homes.start_router(upnp=True, natpmp=True)
        host = listen(homes, driver, figures, "shared address")
        check(host.last["invite"] == ENGLISH["shared"], f"shared: line {host.last['invite']!r}")
        host.do("exit")
        host.process.wait(10)

        # A machine with IPv6 only: IP Address shows its IPv6 address, not the loopback one.
        run(*in_ns("home", "ip", "addr", "del", HOME_ADDRESS + "/24", "dev", HOME_FACE))
        run(*in_ns("home", "ip", "-6", "addr", "add", HOME_IPV6 + "/64", "dev", HOME_FACE, "nodad"))
        host = Copy(homes, "home", driver)
        check(host.last["ip"] == HOME_IPV6, f"IPv6 only: IP Address shows {host.last['ip']}")
        host.do("exit")
        host.process.wait(10)

        for name, seconds in figures.items():
            print(f"FIGURE {name}: {seconds:.2f} s")
        print("PASS")
        return 0
    except Failure as failure:
        print("FAIL:", failure)
        print_logs(homes.root)
        return 1
    finally:
        homes.cleanup()


if __name__ == "__main__":
    sys.exit(main())
