#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Stops what start-xembed-tray.sh or start-sni-tray.sh started, newest first, and removes
# its directory:  tests/support/tray/stop-tray.sh "$NUV_TRAY_DIR"
set -euo pipefail

dir=${1:-${NUV_TRAY_DIR:-}}
{ [ -n "$dir" ] && [ -d "$dir" ]; } || { echo "usage: stop-tray.sh <dir from start-*-tray.sh>" >&2; exit 2; }
if [ -f "$dir/pids" ]; then
    for pid in $(tac "$dir/pids"); do
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
fi
rm -rf "$dir"
