#!/usr/bin/env bash
# Stops the private Dovecot that dovecot-up.sh started under DIR.
set -euo pipefail

dir=${1:?usage: dovecot-down.sh DIR}
pidfile="$dir/run/master.pid"
[ -s "$pidfile" ] || exit 0
pid=$(cat "$pidfile")
kill "$pid" 2>/dev/null || exit 0
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.1
done
kill -9 "$pid" 2>/dev/null || true
