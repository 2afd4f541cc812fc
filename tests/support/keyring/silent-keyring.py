#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop keyring that never answers: owns org.freedesktop.secrets on the session bus
(DBUS_SESSION_BUS_ADDRESS) and swallows every method call sent to it without a reply, as a
keyring stuck on a prompt that nobody sees. Prints "ready" once it owns the name, then
"call INTERFACE.MEMBER" for each call it swallows, and runs until it is killed or the bus
goes away."""
import sys

import dbus
import dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def swallow(_bus, message):
    # A call left unhandled would get libdbus's own UnknownMethod error back.
    if isinstance(message, dbus.lowlevel.MethodCallMessage):
        print("call %s.%s" % (message.get_interface(), message.get_member()), flush=True)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


bus.add_message_filter(swallow)
if bus.request_name("org.freedesktop.secrets",
                    dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("silent-keyring.py: org.freedesktop.secrets is owned already")
loop = GLib.MainLoop()
bus.call_on_disconnection(lambda _connection: loop.quit())
print("ready", flush=True)
loop.run()
