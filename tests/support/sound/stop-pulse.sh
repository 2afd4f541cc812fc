#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Stops the daemon that start-pulse.sh started and removes its directory.
#   tests/support/sound/stop-pulse.sh "$NUV_PULSE_DIR"
set -euo pipefail

dir=${1:-${NUV_PULSE_DIR:-}}
{ [ -n "$dir" ] && [ -f "$dir/pid" ]; } || { echo "usage: stop-pulse.sh <dir from start-pulse.sh>" >&2; exit 2; }
pid=$(cat "$dir/pid")
kill "$pid" 2>/dev/null || true
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
rm -rf "$dir"
