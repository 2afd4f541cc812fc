# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034 # sets variables for the script that sources it
# A desktop session of its own for tools/desktop-matrix.sh and the tests of its light rows:
# a work directory, a session bus, the desktop's own runtime directory, and Nuv from a build
# tree checking the demo mailbox. Compositors refuse to run as root (sway will not start
# with root it could get back), so under root the desktop runs as the user nobody while
# Nuv, the bus and the checks stay with the caller; without root everything is the caller's.
#   session_start BUILD_DIR     sets work, desk_runtime, DBUS_SESSION_BUS_ADDRESS
#   as_desktop COMMAND...       runs COMMAND as the desktop's user
#   nuv_start                   Nuv and its demo mailbox, with the environment set for it
#   session_stop                ends everything started, newest first

session_pids=()
session_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
session_repo=$(cd "$session_here/../.." && pwd)

# poll, the bounded wait, is the desktop helpers' own (which the matrix sources after this
# file, so theirs was the one that ran).
# shellcheck source-path=SCRIPTDIR source=../../tests/support/tray/desktop.sh
. "$session_repo/tests/support/tray/desktop.sh"

# as_desktop COMMAND...: becomes COMMAND run as the desktop's user; for background, which
# runs it in a process of its own, so that the process it records is COMMAND itself.
as_desktop() {
    if [ "$(id -u)" -eq 0 ]; then
        # The system's own search path: root's may hold folders that nobody cannot enter.
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env HOME="$work/home" XDG_RUNTIME_DIR="$desk_runtime" NO_AT_BRIDGE=1 \
            PATH=/usr/local/bin:/usr/bin:/bin "$@"
    fi
    exec env HOME="$work/home" XDG_RUNTIME_DIR="$desk_runtime" NO_AT_BRIDGE=1 "$@"
}

# background NAME COMMAND...: starts COMMAND with its output in $work/NAME.log.
background() {
    local name=$1
    shift
    "$@" </dev/null >"$work/$name.log" 2>&1 &
    session_pids+=($!)
}

session_start() {
    build=$(cd "$1" && pwd)
    work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-desktop.XXXXXX")
    # The desktop's user reaches its own directories below this one.
    chmod 755 "$work"
    mkdir -m 700 "$work/run" "$work/desk-run"
    mkdir -m 755 "$work/home"
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody:nogroup "$work/desk-run" "$work/home"
    fi
    desk_runtime=$work/desk-run
    # Nuv's own runtime directory, whoever runs this.
    export XDG_RUNTIME_DIR=$work/run
    # A session bus that both users may use and that starts no service by itself: each
    # desktop starts what it needs, and nothing of the machine's comes in uninvited.
    cat >"$work/bus.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
    dbus-daemon --config-file="$work/bus.conf" --fork --nopidfile --print-address=3 \
        --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" </dev/null >/dev/null 2>&1
    session_pids+=("$(cat "$work/bus.pid")")
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

# An accessibility bus on the session's bus, for choose.py; Nuv started after it is on it.
a11y_start() {
    background a11y setsid /usr/libexec/at-spi-bus-launcher --launch-immediately
    poll 30 a11y_bus_there && export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
a11y_bus_there() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        2>/dev/null | grep -q 'string "unix:'
}

# Nuv as its user runs it from a build tree, in a copy of its own with the demo mailbox
# beside it (scripts/demo-mailbox writes the copy's pop3c.ini).
nuv_start() {
    mkdir -p "$work/app/demo" "$work/data" "$work/config"
    cp "$build/nuv" "$work/app/nuv"
    # The demo keeps its state and log beside its program: here, not in the build tree.
    ln -sf "$build/demo/nuv-demo-mailbox" "$work/app/demo/nuv-demo-mailbox"
    XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
        background nuv "$session_repo/scripts/demo-mailbox" run "$work/app" "$work/app/nuv"
    nuv_pid=${session_pids[-1]}
}

# Whether a tray host has told the watcher that it is there.
tray_host_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
        /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered \
        2>/dev/null | grep -q 'boolean true'
}

# sni COMMAND...: tools/desktops/sni.py on the session's bus.
sni() { "$session_here/sni.py" "$@"; }

# The item once a host has it and the start-up check has found the demo's mail.
nuv_mail_waiting() {
    local props
    props=$(sni props 2>/dev/null) &&
        [[ $props == *'"Status": "NeedsAttention"'* && $props == *'"You have '* ]]
}

session_stop() {
    local i pid child
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[i]}
        # Its children first (sway's bar, a panel's plugins), which may outlive it.
        for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do kill "$child" 2>/dev/null; done
        # A process group of its own goes whole (the accessibility bus has children).
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    done
    session_pids=()
    [ -n "${work:-}" ] && rm -rf "$work"
    # What this session told its programs goes with it, or the next session's would follow.
    unset SWAYSOCK WAYLAND_DISPLAY DISPLAY QT_QPA_PLATFORM DBUS_SYSTEM_BUS_ADDRESS \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON
}
