#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets a whole check through the main window (nuv_bench_window), shown at its Headers page and
# hidden, beside the client benchmark (bench/pop3's nuv_bench_pop3) on the same private Dovecot
# mailboxes of 1,000 messages of 10 KB and 10,000 of 2 KB, in turns in one run on a real X
# server (Xvfb), each run held to the server's log of what it sent; measures the window's
# longest event-loop gap while it fetches one 50 MB message whole, hidden and shown; and counts
# the idle window's wake-ups and CPU time (offscreen).
#
#   bench/window/run.sh [BUILD_DIR]   BUILD_DIR holds bench/window/ and bench/pop3/ (default: build)
#   NUV_BENCH_RUNS=N                  runs per program and case (default 7)
#   NUV_BENCH_IDLE_SECONDS=S          length of the idle period (default 60)
#   NUV_BENCH_CLIENT=PATH             the client benchmark, if not in BUILD_DIR/bench/pop3
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
client=${NUV_BENCH_CLIENT:-$build/bench/pop3/nuv_bench_pop3}
for program in "$build/bench/window/nuv_bench_window" "$build/bench/window/nuv_bench_idle" \
    "$client"; do
    [ -x "$program" ] || { echo "run.sh: build $(basename "$program") first ($program)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-bench-window.XXXXXX")
mkdir "$work/x"
cleanup() {
    "$root/tests/support/dovecot/dovecot-down.sh" "$work/dovecot" || true
    "$root/tests/support/tray/stop-tray.sh" "$work/x" || true
    rm -rf "$work"
}
trap cleanup EXIT
eval "$("$root/tests/support/dovecot/dovecot-up.sh" "$work/dovecot")"
DISPLAY=$("$root/tests/support/tray/start-xvfb.sh" "$work/x")
export DISPLAY QT_QPA_PLATFORM=xcb
NUV_BENCH_WINDOW_BIN="$build/bench/window" NUV_BENCH_CLIENT="$client" \
    NUV_BENCH_RUNS="${NUV_BENCH_RUNS:-7}" NUV_BENCH_IDLE_SECONDS="${NUV_BENCH_IDLE_SECONDS:-60}" \
    NUV_DOVECOT_SUPPORT="$root/tests/support/dovecot" python3 "$here/measure.py"
