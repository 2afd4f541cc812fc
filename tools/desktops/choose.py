#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Chooses an entry of Nuv's open tray menu through the AT-SPI tree, as a screen reader's
user does: for a display server that takes no synthetic clicks, such as a headless
Wayland compositor without a pointer.
  choose.py ENTRY     for example "Options..."; exits 1 when no open menu holds it"""
import sys
import time

import pyatspi


def open_menu_entry(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "nuv":
            continue
        for window in app:
            if window is None or window.getRole() not in (pyatspi.ROLE_POPUP_MENU,
                                                          pyatspi.ROLE_MENU,
                                                          pyatspi.ROLE_WINDOW):
                continue
            found = pyatspi.findDescendant(
                window, lambda o: o.getRole() == pyatspi.ROLE_MENU_ITEM and o.name == name)
            if found is not None and found.getState().contains(pyatspi.STATE_SHOWING):
                return found
    return None


def main():
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            entry = open_menu_entry(sys.argv[1])
        except Exception:  # a tree still being built hands out vanished objects
            entry = None
        if entry is not None:
            entry.queryAction().doAction(0)
            return 0
        time.sleep(0.3)
    print(f"no open menu holds {sys.argv[1]!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
