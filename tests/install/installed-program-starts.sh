#!/usr/bin/env bash
# The installed program, started through its launcher, runs and takes its settings from
# pop3c.ini beside itself: its start-up check logs in to the server named there.
#   installed-program-starts.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "the install failed: $(cat "$work/install.log")"
start_pop3_server
write_settings "$prefix/lib/nuv/pop3c.ini" beside-the-program
mkdir "$work/home"

# No session bus: the sealing key would go to a key file in the temporary home.
HOME=$work/home QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$prefix/bin/nuv" >"$work/nuv.log" 2>&1 &
nuv_pid=$!
pids+=("$nuv_pid")
logged_in() { grep -qx "USER beside-the-program" "$server_log" 2>/dev/null; }
wait_until logged_in || fail "no start-up check with the settings beside the program; its log: $(cat "$work/nuv.log")"
[ "$(readlink "/proc/$nuv_pid/exe")" = "$prefix/lib/nuv/nuv" ] || fail "the launcher did not run the installed program"
sleep 1
kill -0 "$nuv_pid" 2>/dev/null || fail "the program ended after its check: $(cat "$work/nuv.log")"
echo "PASS: the installed program runs on the settings beside it"
