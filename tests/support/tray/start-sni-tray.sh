#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a StatusNotifierItem tray: a private D-Bus session bus (or the one that
# NUV_TRAY_SESSION_BUS gives), and on DISPLAY (or a new Xvfb when no display is set or
# given) gtk-sni-tray-standalone with its own watcher.
# Waits until the tray host has registered, and prints the export lines for clients:
#   eval "$(tests/support/tray/start-sni-tray.sh [display])"
#   export NUV_TEST_SNI=1 NUV_TEST_SNI_DISPLAY=$DISPLAY
#   ...
#   tests/support/tray/stop-tray.sh "$NUV_TRAY_DIR"
set -euo pipefail

here=$(dirname "$0")
dir=$(mktemp -d "${TMPDIR:-/tmp}/nuv-sni-tray.XXXXXX")
display=${1:-${DISPLAY:-}}
if [ -z "$display" ]; then
    display=$("$here/start-xvfb.sh" "$dir")
fi
export DISPLAY=$display

if [ -n "${NUV_TRAY_SESSION_BUS:-}" ]; then
    export DBUS_SESSION_BUS_ADDRESS=$NUV_TRAY_SESSION_BUS
else
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3>"$dir/bus" 4>>"$dir/pids" </dev/null >/dev/null 2>&1
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus")
    export DBUS_SESSION_BUS_ADDRESS
fi

start_tray() {
    gtk-sni-tray-standalone --watcher --top --end --size 32 </dev/null >>"$dir/tray.log" 2>&1 &
    tray_pid=$!
    echo "$tray_pid" >>"$dir/pids"
}
# Now and then the tray ends at once, its host having called its own watcher before the
# watcher was there (UnknownObject, then "Pattern match failure" in its log): then it is
# started again.
tray_ready() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
        /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered \
        2>/dev/null | grep -q 'boolean true'
}

# shellcheck source=keep-tray-started.sh
. "$here/keep-tray-started.sh"
if keep_tray_started gtk-sni-tray-standalone "$dir/tray.log"; then
    echo "export DISPLAY='$display'"
    echo "export DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'"
    echo "export NUV_TRAY_DIR='$dir'"
    exit 0
fi
"$here/stop-tray.sh" "$dir"
exit 1
