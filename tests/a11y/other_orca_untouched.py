#!/usr/bin/python3
"""A screen reader that runs before a screen-reader test is alive and untouched after it.

Starts a stand-in for the user's own Orca (a process of the same user named orca, which
records every signal it gets), runs a one-player round of screenreader_round.py, and checks
that the stand-in still runs, got no signal, and is still one of the processes named orca.

Usage: other_orca_untouched.py GAME
Exit 77 (skipped) when the round test skips.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77

# Named orca as Orca names itself (the command line stays python's), and every signal that can
# be caught written down before it is otherwise ignored.
STAND_IN = r"""
import ctypes, os, signal, sys, time
ctypes.CDLL("libc.so.6").prctl(15, b"orca", 0, 0, 0)
log = sys.argv[1]
def record(signum, frame):
    with open(log, "a") as f:
        f.write("%d\n" % signum)
for signum in range(1, signal.NSIG):
    if signum in (signal.SIGKILL, signal.SIGSTOP):
        continue
    try:
        signal.signal(signum, record)
    except (OSError, ValueError):
        pass
with open(log + ".ready", "w"):
    pass
while True:
    time.sleep(1)
"""


def orcas():
    """The processes of this user named orca, as Orca's own start-up looks for them."""
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/status" % entry) as f:
                fields = dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
        except OSError:
            continue
        if fields.get("Name") == "orca" and int(fields.get("Uid", "-1").split()[0]) == os.getuid():
            found.add(int(entry))
    return found


def state_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    game = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="zorvane-other-orca-")
    signals = os.path.join(work, "signals")
    stand_in = subprocess.Popen([sys.executable, "-c", STAND_IN, signals], start_new_session=True)
    try:
        end = time.monotonic() + 20
        while not os.path.exists(signals + ".ready"):
            if time.monotonic() > end or stand_in.poll() is not None:
                raise AssertionError("the stand-in Orca did not start")
            time.sleep(0.05)
        before = orcas()
        if stand_in.pid not in before:
            raise AssertionError("the stand-in is not found as a process named orca: %s" % sorted(before))

        test = subprocess.run([sys.executable, os.path.join(HERE, "screenreader_round.py"), game, "ENG", "one"])
        if test.returncode == SKIP:
            return SKIP

        after = orcas()
        got = open(signals).read().split() if os.path.exists(signals) else []
        faults = []
        if stand_in.poll() is not None:
            faults.append("the stand-in Orca was ended (%s)" % stand_in.returncode)
        elif state_of(stand_in.pid) == "T":
            faults.append("the stand-in Orca was stopped")
        if got:
            faults.append("the stand-in Orca got signals %s" % ", ".join(signal.Signals(int(s)).name for s in got))
        if stand_in.pid not in after:
            faults.append("the stand-in is no longer a process named orca")
        # Other people's screen readers may come and go meanwhile; they are only reported.
        gone = sorted(before - after - {stand_in.pid})
        print("processes named orca before: %d, after: %d%s" %
              (len(before), len(after), "; ended meanwhile: %s" % gone if gone else ""))
        if faults:
            raise AssertionError("; ".join(faults))
        if test.returncode != 0:
            return test.returncode
        print("the Orca that ran before the test still runs, untouched")
        return 0
    finally:
        if stand_in.poll() is None:
            stand_in.kill()
        stand_in.wait()
        for name in (signals, signals + ".ready"):
            if os.path.exists(name):
                os.remove(name)
        os.rmdir(work)


if __name__ == "__main__":
    sys.exit(main())
