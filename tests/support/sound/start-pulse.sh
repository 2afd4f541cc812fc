#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a private PulseAudio daemon for the current user (root too) whose default sink is
# a null sink; its monitor source records whatever is played. Prints the export lines for
# the clients; stop it with: stop-pulse.sh "$NUV_PULSE_DIR".
#   eval "$(tests/support/sound/start-pulse.sh)"
set -euo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/nuv-pulse.XXXXXX")
socket="$dir/native"
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"

# -n: no default configuration script; only the modules below, nothing from the host.
HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=no --disallow-exit \
    --use-pid-file=no --log-target=file:"$dir/pulse.log" \
    -L "module-null-sink sink_name=nuv_null rate=44100 channels=2" \
    -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    </dev/null >/dev/null 2>&1 &
echo $! >"$dir/pid"

export PULSE_SERVER="unix:$socket"
for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then
        pactl set-default-sink nuv_null
        echo "export PULSE_SERVER='$PULSE_SERVER'"
        echo "export NUV_PULSE_DIR='$dir'"
        echo "export NUV_PULSE_MONITOR='nuv_null.monitor'"
        exit 0
    fi
    if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
echo "PulseAudio did not start; its log: $dir/pulse.log" >&2
cat "$dir/pulse.log" >&2 || true
kill "$(cat "$dir/pid")" 2>/dev/null || true
exit 1
