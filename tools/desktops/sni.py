#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a tray host sees of the one StatusNotifierItem that the watcher on the session bus
lists, as a host reads it:
  sni.py props            every property of the item, as JSON
  sni.py signals SECONDS  how many of each of the item's signals came in that time, as JSON
  sni.py call METHOD X Y  calls ContextMenu, SecondaryActivate or Activate at (X, Y)
Exits 1 when no item is registered."""
import json
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

ITEM = "org.kde.StatusNotifierItem"
WATCHER = "org.kde.StatusNotifierWatcher"


def plain(value):
    """A D-Bus value as JSON can hold it: pictures as their sizes, not their pixels."""
    if isinstance(value, dbus.Array) and value.signature == "(iiay)":
        return [[int(w), int(h)] for w, h, _ in value]
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.Byte)):
        return int(value)
    return value


def registered_item(bus):
    """The item's bus name and object path, or None. A watcher lists an item as its bus name,
    as bus name and path, or (GNOME's) as bus name "@" path or the path alone: then the item
    is the one that owns a StatusNotifierItem name."""
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                        dbus_interface="org.freedesktop.DBus.Properties")
    for entry in items:
        name, _, path = str(entry).replace("@/", "/").partition("/")
        if not name:
            owners = [n for n in bus.list_names() if n.startswith(ITEM + "-")]
            if not owners:
                continue
            name = owners[0]
        return name, "/" + path if path else "/StatusNotifierItem"
    return None


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    found = registered_item(bus)
    if not found:
        print("no StatusNotifierItem is registered", file=sys.stderr)
        return 1
    name, path = found
    item = bus.get_object(name, path)
    command = sys.argv[1] if len(sys.argv) > 1 else "props"
    if command == "props":
        values = item.GetAll(ITEM, dbus_interface="org.freedesktop.DBus.Properties")
        print(json.dumps({str(k): plain(v) for k, v in values.items()}, sort_keys=True))
    elif command == "signals":
        counts = {}

        def count(*_args, member=None):
            counts[member] = counts.get(member, 0) + 1

        bus.add_signal_receiver(count, dbus_interface=ITEM, path=path,
                                member_keyword="member")
        loop = GLib.MainLoop()
        GLib.timeout_add(int(float(sys.argv[2]) * 1000), loop.quit)
        loop.run()
        print(json.dumps(counts, sort_keys=True))
    elif command == "call":
        getattr(item, sys.argv[2])(dbus.Int32(int(sys.argv[3])), dbus.Int32(int(sys.argv[4])),
                                   dbus_interface=ITEM)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
