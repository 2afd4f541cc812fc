#!/usr/bin/env bash
# Runs the built nuv on a display of its own with an XEmbed tray (trayer) and uses it as a
# person would: the icon appears, a right press opens the tray menu, a double click starts
# a check, and the menu's "Close" ends the program and takes the icon away.
#   tray-end-to-end.sh NUV_BINARY TRAY_SUPPORT_DIR
set -euo pipefail
nuv=$1
support=$2

for tool in Xvfb trayer xdotool xwininfo python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool"
        [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-e2e.XXXXXX")
listener_pid=
nuv_pid=
tray_dir=
cleanup() {
    [ -n "$nuv_pid" ] && kill "$nuv_pid" 2>/dev/null || true
    [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null || true
    [ -n "$tray_dir" ] && "$support/stop-tray.sh" "$tray_dir" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# A server that notes every connection and closes it at once: each check that starts shows
# up as one line, and ends quickly with an error.
python3 - "$work/connections" "$work/port" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
open(sys.argv[2], "w").write(str(server.getsockname()[1]))
while True:
    connection, _ = server.accept()
    with open(sys.argv[1], "a") as log:
        log.write("connect\n")
    connection.close()
PY
listener_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the listener did not start"
connections() { [ -f "$work/connections" ] && wc -l <"$work/connections" || echo 0; }

unset DISPLAY
eval "$("$support/start-xembed-tray.sh")"
tray_dir=$NUV_TRAY_DIR

mkdir "$work/app" "$work/home"
cp "$nuv" "$work/app/nuv"
printf '[POP3Client]\nFrequency=60\nApplication=\nServer=127.0.0.1:%s\nUser=ann\nPassword=pw\nSound=None\nAnimation=False\n' \
    "$(cat "$work/port")" >"$work/app/pop3c.ini"
# No session bus: Qt takes the XEmbed tray.
HOME="$work/home" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$work/app/nuv" \
    >"$work/nuv.log" 2>&1 &
nuv_pid=$!

# The icon: the window named nuv that trayer has docked in its panel.
icon_centre() {
    local panel
    panel=$(xdotool search --classname '^panel$' | head -n1)
    xwininfo -tree -id "$panel" | awk '/"nuv": \("nuv" "nuv"\)/ {
        split($(NF-1), size, "x"); sub(/^\+/, "", $NF); split($NF, at, "+");
        print at[1] + int(size[1] / 2), at[2] + int(size[2] / 2); exit }'
}
centre=
for _ in $(seq 100); do
    centre=$(icon_centre || true)
    [ -n "$centre" ] && break
    sleep 0.1
done
[ -n "$centre" ] || fail "no icon in the tray"
read -r x y <<<"$centre"

# The check at start-up.
for _ in $(seq 50); do [ "$(connections)" -ge 1 ] && break; sleep 0.1; done
[ "$(connections)" -eq 1 ] || fail "start-up did not check once (saw $(connections))"

menu_shown() {
    for window in $(xdotool search --onlyvisible --class '^nuv$'); do
        local name
        name=$(xwininfo -id "$window" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
        local height
        height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
        # The tray menu: six items and two separators, unlike the icon and the error box.
        [ "$name" = nuv ] && [ "$height" -gt 100 ] && return 0
    done
    return 1
}

xdotool mousemove "$x" "$y" click 3
for _ in $(seq 30); do menu_shown && break; sleep 0.1; done
menu_shown || fail "a right press did not open the tray menu"
xdotool key Escape
sleep 0.5

# The failed first check left an error box open; a double click still starts a check.
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
for _ in $(seq 50); do [ "$(connections)" -ge 2 ] && break; sleep 0.1; done
[ "$(connections)" -eq 2 ] || fail "a double click did not start a check (saw $(connections))"

# Close from the tray menu: the fifth item.
xdotool mousemove "$x" "$y" click 3
for _ in $(seq 30); do menu_shown && break; sleep 0.1; done
menu_shown || fail "the tray menu did not open again"
xdotool key Down Down Down Down Down Return
for _ in $(seq 50); do kill -0 "$nuv_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$nuv_pid" 2>/dev/null; then fail "Close did not end the program"; fi
wait "$nuv_pid" || fail "nuv exited with an error: $(cat "$work/nuv.log")"
nuv_pid=
[ -z "$(icon_centre || true)" ] || fail "the icon stayed in the tray"
echo "PASS: icon, tray menu, double-click check, Close"
