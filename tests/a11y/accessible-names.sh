#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program itself, shown on a display of its own, read through the AT-SPI tree as a
# screen reader reads it: every text field of the option pages is named by its caption, and
# the password field hands out neither its text nor a value that holds the password.
# A session bus and an accessibility bus of the test's own, so no desktop's is touched.
#   accessible-names.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$source/tests/install/common.sh"

launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-daemon dbus-send "$launcher"; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool"
        [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
    fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "missing python3-pyatspi"
    [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
fi

mkdir "$work/program" "$work/home" "$work/x"
mkdir -m 700 "$work/run"
cp "$build/nuv" "$work/program/nuv"
start_pop3_server
user=reader-$$
password=secret-$$
printf '[POP3Client]\nFrequency=60\nApplication=\nServer=127.0.0.1:%s\nUser=%s\nPassword=%s\nSound=None\nAnimation=False\n' \
    "$server_port" "$user" "$password" >"$work/program/pop3c.ini"

# The buses run in process groups of their own: the accessibility bus launcher starts a bus
# and a registry of its own, which go with it.
groups=()
stop_all() {
    local group
    for group in "${groups[@]}"; do kill -- "-$group" 2>/dev/null || true; done
    "$source/tests/support/tray/stop-tray.sh" "$work/x" >/dev/null 2>&1 || true
    cleanup
}
trap stop_all EXIT

unset DISPLAY
display=$("$source/tests/support/tray/start-xvfb.sh" "$work/x") || fail "Xvfb did not start"
export DISPLAY=$display

setsid dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
groups+=($!)
poll 30 test -s "$work/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
HOME=$work/home XDG_RUNTIME_DIR=$work/run setsid "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
groups+=($!)
a11y_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        2>/dev/null | grep -q 'string "unix:'
}
poll 30 a11y_bus || fail "the accessibility bus did not start: $(cat "$work/launcher.log")"

# No tray on this display: a second start shows the window, as a user without one does.
run_nuv() {
    XDG_RUNTIME_DIR=$work/run HOME=$work/home QT_QPA_PLATFORM=xcb \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$work/program/nuv"
}
run_nuv >"$work/nuv.log" 2>&1 &
pids+=($!)
checked() { grep -qx "USER $user" "$server_log" 2>/dev/null; }
poll 60 checked || fail "the start-up check did not reach the server: $(cat "$work/nuv.log")"
timeout 60 bash -c "$(declare -f run_nuv); work='$work'; run_nuv" >"$work/second.log" 2>&1 ||
    fail "the second start failed: $(cat "$work/second.log")"

/usr/bin/python3 "$(dirname "$0")/accessible-names.py" "$user" "$password" ||
    fail "the AT-SPI tree (program log: $(cat "$work/nuv.log"))"
echo "PASS: every field has its name, the password stays hidden"
