#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Stops the private Dovecot that dovecot-up.sh started under DIR.
set -euo pipefail

dir=${1:?usage: dovecot-down.sh DIR}
pidfile="$dir/run/master.pid"
if [ -s "$pidfile" ]; then
    pid=$(cat "$pidfile")
    if kill "$pid" 2>/dev/null; then
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
fi
if [ -s "$dir/oauth.pid" ]; then
    kill "$(cat "$dir/oauth.pid")" 2>/dev/null || true
    rm -f "$dir/oauth.pid"
fi
# As root the mailboxes and sockets live under /tmp, linked from DIR.
if [ -L "$dir/mail" ]; then
    shared=$(dirname "$(readlink "$dir/mail")")
    rm -f "$dir/mail" "$dir/users" "$dir/run"
    case $shared in /tmp/nuv-dovecot.*) rm -rf "$shared" ;; esac
fi
