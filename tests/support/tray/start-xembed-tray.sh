#!/usr/bin/env bash
# Starts an XEmbed system tray (trayer) on DISPLAY, or on a new Xvfb when no display is
# set or given, waits until it owns the tray, and prints the export lines for clients:
#   eval "$(tests/support/tray/start-xembed-tray.sh [display])"
#   export NUV_TEST_XEMBED_DISPLAY=$DISPLAY
#   ...
#   tests/support/tray/stop-tray.sh "$NUV_TRAY_DIR"
set -euo pipefail

here=$(dirname "$0")
dir=$(mktemp -d "${TMPDIR:-/tmp}/nuv-xembed-tray.XXXXXX")
display=${1:-${DISPLAY:-}}
if [ -z "$display" ]; then
    display=$("$here/start-xvfb.sh" "$dir")
fi
export DISPLAY=$display

start_tray() {
    trayer --edge top --align right --widthtype pixel --width 160 --height 32 \
        --heighttype pixel --SetDockType true --SetPartialStrut true --transparent false \
        </dev/null >>"$dir/trayer.log" 2>&1 &
    tray_pid=$!
    echo "$tray_pid" >>"$dir/pids"
}
# A trayer that ended before its panel appeared is started again, a few times at most.
start_tray
starts=1

# trayer owns the tray selection before it maps its panel window.
for _ in $(seq 300); do
    if xdotool search --classname '^panel$' >/dev/null 2>&1; then
        echo "export DISPLAY='$display'"
        echo "export NUV_TRAY_DIR='$dir'"
        exit 0
    fi
    if [ "$starts" -lt 5 ] && ! kill -0 "$tray_pid" 2>/dev/null; then
        sed -i "/^$tray_pid\$/d" "$dir/pids"
        start_tray
        starts=$((starts + 1))
    fi
    sleep 0.1
done
# The directory goes with the tray: its logs are shown here.
echo "trayer did not start on $display ($starts start(s)); its log:" >&2
cat "$dir/trayer.log" "$dir/xvfb.log" >&2 2>/dev/null || true
"$here/stop-tray.sh" "$dir"
exit 1
