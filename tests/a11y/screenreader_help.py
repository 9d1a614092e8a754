#!/usr/bin/python3
"""Walks the help window by keyboard alone, with Orca listening.

Under the same private X server, session bus, accessibility bus and Orca as
screenreader_round.py, starts the game in a language, opens its help with F1 and, with real
key presses, goes over to the Index tab, into its field and down its list, back to the tab
row, into the Contents tree and down it (a branch opened on the way), and on to the page. Each item reached by an arrow must be
spoken as it is reached, each pane entered by Tab named, and at the end one object alone of
the window may claim the focus.

Usage: screenreader_help.py GAME LANGUAGE   (LANGUAGE: ENG, ESP, FRA or DEU)
Exit 77 (skipped) when a tool is missing.
"""

import os
import sys

import screenreader_round as sr

# The help file comes in English only, and its window's own words are English in every
# language. Its Contents begin with these topics, and its Index with these keywords.
CONTENTS = ["Welcome to Zorvane", "Playing against the computer", "Playing against a friend"]
INDEX = ["1 player", "2 players", "Advanced"]
# The first topic in the branch of the last of CONTENTS, and the Index tab's prompt.
BRANCH_FIRST = "The connection panel and ports"
KEYWORD = "Type in the keyword to find:"
PAGE = "Welcome to Zorvane"
# What the bridge makes of a tree's item (Orca says "tree item").
TREE_ITEM = "table cell"


def key(name):
    """One press and release of a key, as the keyboard sends it to the focused window."""
    import pyatspi
    from gi.repository import Gdk
    pyatspi.Registry.generateKeyboardEvent(Gdk.keyval_from_name(name), None, pyatspi.KEY_SYM)


def key_with(modifiers, name):
    """A key with modifiers held (a mask: 1 Shift, 4 Control)."""
    from gi.repository import Atspi
    Atspi.generate_keyboard_event(modifiers, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        key(name)
    finally:
        Atspi.generate_keyboard_event(modifiers, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


SHIFT = 1


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    game, language = os.path.abspath(sys.argv[1]), sys.argv[2]
    sr.require_orca()
    try:
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk  # noqa: F401
    except (ImportError, ValueError):
        sr.skip("GDK's introspection data for python3-pyatspi is not installed for " + sys.executable)

    return sr.with_orca("zorvane-orca-help-",
                        lambda session, orca, orca_log: walk_help(session, orca, orca_log, game, language))


def walk_help(session, orca, orca_log, game, language):
    import pyatspi
    process = sr.start_game(session, game, language, session.env["XDG_CONFIG_HOME"])
    app = sr.application(process)
    rock = sr.wait_for("the Rock button", lambda: sr.find(app, sr.by_name("radio button", sr.ROCK_NAMES[language])))
    rock.queryComponent().grabFocus()
    sr.wait_for("the focus on the game", lambda: rock.getState().contains(pyatspi.STATE_FOCUSED))
    sr.settle()

    window = []

    def focused():
        root = window[0] if window else app
        node = sr.find(root, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)
                       and n.getRoleName() not in ("frame", "filler", "panel"))
        return (node.getRoleName(), node.name) if node is not None else None

    def press(name, role, item, *said, modifiers=0):
        """A key; then the focus on the item wanted, and each of the words Orca must say."""
        start = len(sr.speech(orca_log))
        if modifiers:
            key_with(modifiers, name)
        else:
            key(name)
        sr.wait_for("the focus on %s %r after %s; it is on %s" % (role, item, name, focused()),
                    lambda: focused() == (role, item), timeout=20)
        for words in said:
            sr.wait_for("Orca to say %r after %s; it said %s" % (words, name, sr.speech(orca_log)[start:]),
                        lambda: words in " ".join(sr.speech(orca_log)[start:]), timeout=30)
        sr.settle()

    key("F1")
    window.append(sr.wait_for("the help window", lambda: sr.find(
        app, lambda n: n.getRoleName() == "frame" and (n.name or "").startswith("Zorvane Help"))))
    sr.wait_for("the focus in the help window on its first tab; it is on %s" % (focused(),),
                lambda: focused() == ("page tab", "Contents"), timeout=30)
    sr.wait_for("Orca to say the first tab", lambda: "Contents page tab" in " ".join(sr.speech(orca_log)))
    sr.settle()
    # Over to the Index tab, into its field, into its list and down it item by item.
    press("Right", "page tab", "Index", "Index page tab")
    press("Tab", "text", KEYWORD, KEYWORD)
    press("Tab", "list item", INDEX[0], "Index", INDEX[0])
    for item in INDEX[1:]:
        press("Down", "list item", item, item)
    # Back to the tab row, over to Contents, into the tree and down it, a branch opened.
    press("Tab", "text", KEYWORD, KEYWORD, modifiers=SHIFT)
    press("Tab", "page tab", "Index", "Index page tab", modifiers=SHIFT)
    press("Left", "page tab", "Contents", "Contents page tab")
    press("Tab", TREE_ITEM, CONTENTS[0], "Contents tree", CONTENTS[0])
    for item in CONTENTS[1:]:
        press("Down", TREE_ITEM, item, item)
    # Qt 6.4's bridge passes on no expanded-state change, so Orca says nothing as the branch
    # opens; its first topic comes next all the same.
    press("Right", TREE_ITEM, CONTENTS[-1])
    press("Down", TREE_ITEM, BRANCH_FIRST, BRANCH_FIRST)
    # And on to the page.
    press("Tab", "document frame", PAGE, PAGE + " read only document frame")

    # Every object the window holds that claims the focus: the one the keyboard is on.
    claims = []

    def gather(node, depth=0):
        if depth > 30 or node is None:
            return
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            claims.append((node.getRoleName(), node.name))
        for i in range(node.childCount):
            gather(node.getChildAtIndex(i), depth + 1)

    gather(window[0])
    said = sr.said_after_stop(orca, orca_log, lambda: key("Shift_L"))
    first = next((i for i, line in enumerate(said) if "Zorvane Help" in line), 0)
    print("Orca said, from the help window on:")
    for line in said[first:]:
        print("    " + line)
    if claims != [("document frame", PAGE)]:
        raise AssertionError("objects claiming the focus in the help window: %s" % claims)
    return 0


if __name__ == "__main__":
    sys.exit(main())
