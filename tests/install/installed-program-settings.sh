#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program, started on a display with a tray, keeps its settings in
# $XDG_CONFIG_HOME/nuv/pop3c.ini: its start-up check logs in as that file says, Update
# writes the file there again (the password sealed, every key present), and nothing is
# written into the install.
#   installed-program-settings.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$(dirname "$0")/common.sh"

for tool in Xvfb trayer xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool"
        [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
    fi
done

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "the install failed: $(cat "$work/install.log")"
config=$work/config
settings=$config/nuv/pop3c.ini
mkdir "$config"
mkdir -m 700 "$config/nuv"
start_pop3_server
write_settings "$settings" in-the-config-folder
mkdir "$work/home"
touch "$work/before-run"

# A display and tray of this test's own.
unset DISPLAY
tray_settings=$("$source/tests/support/tray/start-xembed-tray.sh") || fail "Xvfb and trayer did not start"
eval "$tray_settings"
stop_tray() { "$source/tests/support/tray/stop-tray.sh" "$NUV_TRAY_DIR" >/dev/null 2>&1 || true; }
trap 'stop_tray; cleanup' EXIT

# No session bus: the sealing key goes to a key file in the temporary home.
HOME=$work/home XDG_CONFIG_HOME=$config DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$prefix/bin/nuv" >"$work/nuv.log" 2>&1 &
nuv_pid=$!
pids+=("$nuv_pid")
logged_in() { grep -qx "USER in-the-config-folder" "$server_log" 2>/dev/null; }
poll 30 logged_in || fail "no start-up check with the settings in the config folder; its log: $(cat "$work/nuv.log")"

"$(dirname "$0")/save-settings.sh" || fail "could not reach Update through the tray"
saved() { grep -q '^Password=nuv-sealed:' "$settings" && grep -qx 'Priority=False' "$settings"; }
poll 30 saved || fail "Update did not save the settings in the config folder: $(cat "$settings")"
grep -qx 'User=in-the-config-folder' "$settings" || fail "the saved settings lost the user: $(cat "$settings")"
[ "$(stat -c %a "$settings")" = 600 ] || fail "the saved settings are open to others"
kill -0 "$nuv_pid" 2>/dev/null || fail "the program ended: $(cat "$work/nuv.log")"
written=$(find "$prefix" -newer "$work/before-run")
[ -z "$written" ] || fail "the program wrote into its install: $written"
echo "PASS: the installed program reads and writes its settings in the config folder"
