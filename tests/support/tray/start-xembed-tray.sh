#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# trayer owns the tray selection before it maps its panel window.
tray_ready() { xdotool search --classname '^panel$' >/dev/null 2>&1; }

# shellcheck source=keep-tray-started.sh
. "$here/keep-tray-started.sh"
if keep_tray_started trayer "$dir/trayer.log"; then
    echo "export DISPLAY='$display'"
    echo "export NUV_TRAY_DIR='$dir'"
    exit 0
fi
"$here/stop-tray.sh" "$dir"
exit 1
