#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Xvfb on a free display for start-xembed-tray.sh and start-sni-tray.sh, records
# its process in <dir>/pids and prints the display name.
set -euo pipefail

dir=$1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
    </dev/null >"$dir/xvfb.log" 2>&1 &
echo $! >>"$dir/pids"
for _ in $(seq 300); do
    if [ -s "$dir/display" ]; then
        echo ":$(cat "$dir/display")"
        exit 0
    fi
    sleep 0.1
done
echo "Xvfb did not start; its log: $dir/xvfb.log" >&2
exit 1
