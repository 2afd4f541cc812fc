#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A second start while the running program still waits for a keyring that never answers
# (asked first for the key of the sealed password): the running one hears the request from
# the moment its socket listens, so the second start ends with 0 at once, and the window
# comes up as soon as the wait is over.
#   second-start-keyring.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$(dirname "$0")/common.sh"

for tool in Xvfb openbox xdotool xwininfo xprop dbus-daemon; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool"
        [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
    fi
done
if ! /usr/bin/python3 -c "import dbus, gi" 2>/dev/null; then
    echo "missing Python's D-Bus bindings (python3-dbus, python3-gi)"
    [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
fi

mkdir "$work/program" "$work/home" "$work/x"
mkdir -m 700 "$work/run"
cp "$build/nuv" "$work/program/nuv"
start_pop3_server
checks() {
    local count
    count=$(grep -cx "USER keyring-wait" "$server_log" 2>/dev/null) || true
    echo "${count:-0}"
}

# Sealed over the key file alone; at start-up the keyring is asked first.
key_dir=$work/home/.local/share/nuv
sealed=$(HOME=$work/home DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$build/tests/platform/protect/nuv_seal_tool" seal nuv "$key_dir" pw) ||
    fail "the password could not be sealed"
printf '[POP3Client]\nFrequency=60\nApplication=\nServer=127.0.0.1:%s\nUser=keyring-wait\nPassword=%s\nSound=None\nAnimation=False\n' \
    "$server_port" "$sealed" >"$work/program/pop3c.ini"
chmod 600 "$work/program/pop3c.ini"

bus=unix:path=$work/bus
dbus-daemon --session --address="$bus" --nofork --nopidfile --nosyslog \
    </dev/null >"$work/bus.log" 2>&1 &
pids+=($!)
poll 10 test -S "$work/bus" || fail "the session bus did not start: $(cat "$work/bus.log")"
DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$source/tests/support/keyring/silent-keyring.py" \
    >"$work/keyring.log" 2>&1 &
pids+=($!)
poll 10 grep -qx ready "$work/keyring.log" || fail "the silent keyring did not start"

unset DISPLAY
display=$("$source/tests/support/tray/start-xvfb.sh" "$work/x") || fail "Xvfb did not start"
export DISPLAY=$display
trap '"$source/tests/support/tray/stop-tray.sh" "$work/x" >/dev/null 2>&1 || true; cleanup' EXIT
start_window_manager "$work" || fail "openbox did not start"
pids+=("$wm_pid")

run_nuv() {
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME XDG_RUNTIME_DIR="$work/run" HOME="$work/home" \
        DBUS_SESSION_BUS_ADDRESS="$bus" QT_QPA_PLATFORM=xcb "$work/program/nuv"
}

run_nuv >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
asked_keyring() { grep -q '^call ' "$work/keyring.log"; }
poll 30 asked_keyring || fail "the first start did not ask the keyring: $(cat "$work/first.log")"
[ "$(checks)" -eq 0 ] || fail "the first start checked before its keyring wait"

status=0
timeout 30 bash -c "$(declare -f run_nuv); work='$work'; bus='$bus'; run_nuv" \
    >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$work/second.log")"
[ "$(checks)" -eq 0 ] || fail "the second start ended only after the keyring wait"

poll 20 main_window >/dev/null || fail "the running program never showed its window: $(cat "$work/first.log")"
kill -0 "$first" 2>/dev/null || fail "the first ended: $(cat "$work/first.log")"
echo "PASS: a second start during the keyring wait shows the running window once the wait ends"
