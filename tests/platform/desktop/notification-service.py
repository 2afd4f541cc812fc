#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop notification service for tests: owns org.freedesktop.Notifications on the bus
that DBUS_STARTER_ADDRESS (when the bus started it) or DBUS_SESSION_BUS_ADDRESS names, and
records every call it gets as one JSON line, with the D-Bus signature of a Notify call and
of each of its hints.

  notification-service.py [--capabilities a,b,...] [--name NAME] [--hold] [--record FILE]

Records go to FILE, or to standard output, which also gets {"event": "ready"} once the name
is owned and {"event": "done"} after each command. Commands on standard input, one a line:
  invoke ID KEY   emits ActionInvoked(ID, KEY)
  dismiss ID      emits NotificationClosed(ID, 2), as when the user closes it
  release         answers the held Notify calls, and every later one at once
With --hold, Notify calls are answered only after "release". Runs until killed, until its
input ends, or until the bus goes away."""
import argparse
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

SIMPLE_SIGNATURES = [
    (dbus.Boolean, "b"), (dbus.Byte, "y"), (dbus.Int16, "n"), (dbus.UInt16, "q"),
    (dbus.Int32, "i"), (dbus.UInt32, "u"), (dbus.Int64, "x"), (dbus.UInt64, "t"),
    (dbus.Double, "d"), (dbus.ObjectPath, "o"), (dbus.Signature, "g"), (dbus.String, "s"),
    (dbus.ByteArray, "ay"),
]


def signature_of(value):
    for kind, signature in SIMPLE_SIGNATURES:
        if isinstance(value, kind):
            return signature
    if isinstance(value, dbus.Struct):
        return "(" + "".join(signature_of(member) for member in value) + ")"
    if isinstance(value, dbus.Array):
        return "a" + value.signature
    if isinstance(value, dbus.Dictionary):
        return "a{" + value.signature + "}"
    return "?"


def plain(value):
    if isinstance(value, dbus.ByteArray):
        return bytes(value).hex()
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Struct, dbus.Array)):
        return [plain(member) for member in value]
    if isinstance(value, dbus.Dictionary):
        return {str(key): plain(member) for key, member in value.items()}
    if isinstance(value, int):
        return int(value)
    return str(value)


class Service(dbus.service.Object):
    def __init__(self, bus, capabilities, name, hold, out):
        super().__init__(bus, PATH)
        self.capabilities = capabilities
        self.name = name
        self.holding = hold
        self.held = []
        self.out = out
        self.next_id = 1
        self.shown = set()

    def record(self, entry):
        self.out.write(json.dumps(entry) + "\n")
        self.out.flush()

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        self.record({"call": "GetCapabilities"})
        return self.capabilities

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return (self.name, "nuv tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         byte_arrays=True, async_callbacks=("answer", "fail"),
                         message_keyword="message")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout, answer, fail, message):
        if replaces_id in self.shown:
            notification = int(replaces_id)
        else:
            notification = self.next_id
            self.next_id += 1
        self.shown.add(notification)
        self.record({
            "call": "Notify", "signature": message.get_signature(), "app_name": str(app_name), "replaces_id": int(replaces_id),
            "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
            "actions": [str(action) for action in actions],
            "hints": {str(key): {"signature": signature_of(value), "value": plain(value)}
                      for key, value in hints.items()},
            "expire_timeout": int(expire_timeout), "id": notification,
        })
        if self.holding:
            self.held.append(lambda: answer(dbus.UInt32(notification)))
        else:
            answer(dbus.UInt32(notification))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification):
        self.record({"call": "CloseNotification", "id": int(notification)})
        if notification in self.shown:
            self.shown.discard(notification)
            self.NotificationClosed(notification, 3)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification, key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification, reason):
        pass

    def command(self, words):
        if words[0] == "invoke":
            self.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
        elif words[0] == "dismiss":
            self.shown.discard(int(words[1]))
            self.NotificationClosed(dbus.UInt32(int(words[1])), dbus.UInt32(2))
        elif words[0] == "release":
            self.holding = False
            for answer in self.held:
                answer()
            self.held = []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--capabilities", default="actions,body,body-markup")
    parser.add_argument("--name", default="notification-service.py")
    parser.add_argument("--hold", action="store_true")
    parser.add_argument("--record")
    options = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    address = os.environ.get("DBUS_STARTER_ADDRESS") or os.environ["DBUS_SESSION_BUS_ADDRESS"]
    bus = dbus.bus.BusConnection(address)
    out = open(options.record, "a") if options.record else sys.stdout
    service = Service(bus, [c for c in options.capabilities.split(",") if c], options.name,
                      options.hold, out)
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != \
            dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit("notification-service.py: %s is owned already" % NAME)

    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _connection: loop.quit())

    def on_input(_source, _condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        if line.split():
            service.command(line.split())
            print(json.dumps({"event": "done", "command": line.strip()}), flush=True)
        return True

    if not options.record:
        GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
        print(json.dumps({"event": "ready"}), flush=True)
    loop.run()


main()
