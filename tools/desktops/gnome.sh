# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034,SC2154 # shares variables with session.sh and its caller
# GNOME Shell with its AppIndicator extension, as an X11 window manager and compositor on
# the session's Xvfb. The shell needs a system bus with logind on it: a bus of the session's
# own, with python3-dbusmock's logind standing in.
#   gnome_start                 sets DBUS_SYSTEM_BUS_ADDRESS

gnome_start() {
    mkdir -m 755 "$work/system-bus"
    sed "s|<listen>unix:dir=$work</listen>|<listen>unix:dir=$work/system-bus</listen>|" \
        "$work/bus.conf" >"$work/system-bus.conf"
    dbus-daemon --config-file="$work/system-bus.conf" --fork --nopidfile --print-address=3 \
        --print-pid=4 3>"$work/system-bus.address" 4>"$work/system-bus.pid" </dev/null >/dev/null 2>&1
    session_pids+=("$(cat "$work/system-bus.pid")")
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/system-bus.address")
    export DBUS_SYSTEM_BUS_ADDRESS
    background logind /usr/bin/python3 -m dbusmock --system --template logind
    poll 20 logind_there || return 1
    # GSettings from a key file of the session's own: the extension enabled, nothing asked.
    mkdir -p "$work/home/.config/glib-2.0/settings"
    cat >"$work/home/.config/glib-2.0/settings/keyfile" <<'KEYFILE'
[org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com']
disable-user-extensions=false
welcome-dialog-last-shown-version='999'
KEYFILE
    [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/home/.config"
    background gnome as_desktop env DISPLAY="$DISPLAY" GSETTINGS_BACKEND=keyfile \
        XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 \
        gnome-shell --x11 --replace --sm-disable
    poll 60 tray_host_registered || return 1
    # The shell starts in its overview, as at a login: leave it for the desktop.
    sleep 3
    DISPLAY=$DISPLAY xdotool key Escape
    # The shell's notifications come from a service of its own that a desktop session's bus
    # would start on demand.
    background notifications as_desktop env DISPLAY="$DISPLAY" GSETTINGS_BACKEND=keyfile \
        gjs /usr/share/gnome-shell/org.gnome.Shell.Notifications
}

logind_there() {
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 2>/dev/null |
        grep -q 'boolean true'
}
