#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the event loop's longest stall during a first save whose keyring never answers:
# a private D-Bus session bus on which tests/support/keyring/silent-keyring.py owns the
# Secret Service, the save sealing a password in a process of its own each run. With a
# baseline program, both are run in turns and set side by side.
#
#   bench/keyring/run.sh [BUILD_DIR]   BUILD_DIR holds bench/keyring/ (default: build)
#   NUV_BENCH_RUNS=N                   runs per program (default 5)
#   NUV_BENCH_BASELINE=PATH            another nuv_bench_keyring to compare with
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bench/keyring/nuv_bench_keyring
for binary in "$program" ${NUV_BENCH_BASELINE:+"$NUV_BENCH_BASELINE"}; do
    [ -x "$binary" ] || { echo "run.sh: build nuv_bench_keyring first ($binary)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-bench-keyring.XXXXXX")
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$work/bus" 4>"$work/bus.pid" </dev/null >/dev/null 2>&1
pids+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
# It takes the name before anything asks for it, which the bus would otherwise answer by
# starting the real keyring.
mkfifo "$work/keyring.out"
"$root/tests/support/keyring/silent-keyring.py" >"$work/keyring.out" &
pids+=("$!")
exec 5<"$work/keyring.out"
{ read -r -t 30 ready <&5 && [ "$ready" = ready ]; } || { echo "run.sh: the silent keyring did not start" >&2; exit 1; }
cat <&5 >/dev/null &
pids+=("$!")

export QT_QPA_PLATFORM=offscreen
NUV_BENCH_PROGRAM="$program" NUV_BENCH_BASELINE="${NUV_BENCH_BASELINE:-}" \
    NUV_BENCH_RUNS="${NUV_BENCH_RUNS:-5}" python3 "$here/measure.py"
