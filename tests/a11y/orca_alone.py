#!/usr/bin/python3
"""Starts Orca as /usr/bin/orca does, but without touching any other Orca of the user.

/usr/bin/orca refuses to start while any other process named orca of the same user runs, and
its --replace (and --setup) first SIGKILL every one of them: on a desktop that is the user's own
screen reader, on a shared machine other people's. This loads /usr/bin/orca as a module and
calls its main() with that check and that clean-up taken out; everything else, its process
name included, is Orca's own. Its debug file is written line by line, so that what it said can
be read while it runs.

Usage: orca_alone.py [orca's own options]   (never --replace: it is refused)
"""

import builtins
import faulthandler
import importlib.machinery
import importlib.util
import signal
import sys

ORCA = "/usr/bin/orca"


def load_orca():
    loader = importlib.machinery.SourceFileLoader("orca_command", ORCA)
    spec = importlib.util.spec_from_loader("orca_command", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def main():
    args = sys.argv[1:]
    if any(arg in ("-r", "--replace") for arg in args):
        print("orca_alone.py: --replace would kill every other Orca of this user", file=sys.stderr)
        return 2
    # Where it stands, on its standard error, when a test asks with SIGUSR1.
    faulthandler.register(signal.SIGUSR1, all_threads=True)
    orca = load_orca()
    orca.otherOrcas = lambda: []
    orca.cleanup = lambda sigval: None

    def line_buffered_open(file, mode="r", *rest, **options):
        if "w" in mode and not rest and "buffering" not in options:
            options["buffering"] = 1
        return builtins.open(file, mode, *rest, **options)

    # Only its debug file is opened for writing by the start-up code.
    orca.open = line_buffered_open
    sys.argv = [ORCA] + args
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
