#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program itself, started again on the same settings file on a display of its own: the
# second start has the running one show its window on the Headers page and ends with 0,
# without a check of its own; a socket left by a killed one does not keep the next start
# from running. Without a tray the program says so once on stderr 10 s after start; with
# one it says nothing.
#   second-start.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$(dirname "$0")/common.sh"

for tool in Xvfb openbox trayer xdotool xwininfo xprop import compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool"
        [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
    fi
done

# The settings live beside the program, so a copy of it has a settings file of its own.
mkdir "$work/program" "$work/home" "$work/x"
cp "$build/nuv" "$work/program/nuv"
start_pop3_server
write_settings "$work/program/pop3c.ini" second-start
mkdir -m 700 "$work/run"
checks() {
    local count
    count=$(grep -cx "USER second-start" "$server_log" 2>/dev/null) || true
    echo "${count:-0}"
}
at_least_checks() { [ "$(checks)" -ge "$1" ]; }
no_tray_line="nuv: no system tray found; start nuv again to open its window."
no_tray_lines() {
    local count
    count=$(grep -cxF "$no_tray_line" "$1") || true
    echo "${count:-0}"
}

unset DISPLAY
display=$("$source/tests/support/tray/start-xvfb.sh" "$work/x") || fail "Xvfb did not start"
export DISPLAY=$display
tray_dir=
stop_display() {
    [ -n "$tray_dir" ] && "$source/tests/support/tray/stop-tray.sh" "$tray_dir" >/dev/null 2>&1
    "$source/tests/support/tray/stop-tray.sh" "$work/x" >/dev/null 2>&1 || true
}
trap 'stop_display; cleanup' EXIT
draw_tab_strips "$build/tests/layout/nuv_show_layout" "$work"
start_window_manager "$work" || fail "openbox did not start"
pids+=("$wm_pid")

# No session bus: no keyring, no tray watcher and no notification service. In place of the
# shell, so that a background start's $! is the program itself.
run_nuv() {
    XDG_RUNTIME_DIR=$work/run HOME=$work/home DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
        QT_QPA_PLATFORM=xcb exec "$work/program/nuv"
}
# second_start LOG: a start against the running one, which must end at once with 0.
second_start() {
    local status=0
    timeout 30 bash -c "$(declare -f run_nuv); work='$work'; run_nuv" >"$1" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$1")"
    [ ! -s "$1" ] || fail "the second start said: $(cat "$1")"
}
on_page() { [ "$(shown_page "$work")" = "$1" ]; }

run_nuv >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
started=$SECONDS
poll 30 at_least_checks 1 || fail "the first start did not check: $(cat "$work/first.log")"
main_window_hidden || fail "the first start shows its window"

second_start "$work/second.log"
poll 10 main_window >/dev/null || fail "the second start did not show the running one's window"
poll 10 on_page 0 || fail "the window shows page $(shown_page "$work" || echo '?'), not Headers"
kill -0 "$first" 2>/dev/null || fail "the first ended: $(cat "$work/first.log")"

# From another page, the next start brings the window back to Headers.
xdotool key --delay 100 ctrl+shift+Tab
poll 10 on_page 4 || fail "Ctrl+Shift+Tab did not open the About page: $(shown_page "$work" || echo '?')"
second_start "$work/third.log"
poll 10 on_page 0 || fail "the third start left page $(shown_page "$work" || echo '?')"
[ "$(checks)" -eq 1 ] || fail "the later starts checked too: $(checks) checks"

# No tray on this display: one line, 10 s after start.
told_of_no_tray() { [ "$(no_tray_lines "$work/first.log")" -ge 1 ]; }
poll 30 told_of_no_tray || fail "no word of the missing tray: $(cat "$work/first.log")"
[ $((SECONDS - started)) -ge 9 ] || fail "the missing tray was told before 10 s"
sleep 1
[ "$(no_tray_lines "$work/first.log")" -eq 1 ] || fail "the missing tray was told more than once"

# Killed, the first leaves its socket behind; with a tray, the next start runs and is quiet.
kill -9 "$first"
wait "$first" 2>/dev/null || true
[ -n "$(find "$work/run" -type s)" ] || fail "the killed program left no socket to test with"
tray_env=$("$source/tests/support/tray/start-xembed-tray.sh" "$display") || fail "trayer did not start"
eval "$tray_env"
tray_dir=$NUV_TRAY_DIR
run_nuv >"$work/next.log" 2>&1 &
next=$!
pids+=("$next")
started=$SECONDS
poll 30 at_least_checks 2 || fail "the start after the kill did not check: $(cat "$work/next.log")"
second_start "$work/after-next.log"
poll 10 main_window >/dev/null || fail "the start after the kill did not show its window"
while [ $((SECONDS - started)) -lt 12 ]; do sleep 0.5; done
kill -0 "$next" 2>/dev/null || fail "the start after the kill ended: $(cat "$work/next.log")"
[ "$(no_tray_lines "$work/next.log")" -eq 0 ] || fail "the missing tray was told with a tray there"
echo "PASS: second start shows the running window on Headers, stale socket, no-tray notice"
