#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The check of a mailbox of 65,535 tiny messages through the real main window and the real
# client, on a private Dovecot and a real X server (Xvfb): the window shown at its Headers
# page against the window hidden, alternating in one run, with the time each 5,000 header
# lines took. Given a second build, the same check through that build's window runs beside,
# so that two versions of the window compare on the same mailbox and machine.
#
#   bench/window/run-large.sh [BUILD_DIR [OTHER_BUILD_DIR]]   (default: build)
#   NUV_BENCH_RUNS=N        runs per build and case (default 3)
#   NUV_BENCH_MESSAGES=N    messages in the mailbox (default 65535)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
builds=()
for dir in "${1:-$root/build}" ${2:+"$2"}; do
    dir=$(cd "$dir" && pwd)
    [ -x "$dir/bench/window/nuv_bench_window" ] ||
        { echo "run-large.sh: build nuv_bench_window first in $dir" >&2; exit 1; }
    builds+=("$dir/bench/window/nuv_bench_window")
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-bench-large.XXXXXX")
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

NUV_BENCH_RUNS="${NUV_BENCH_RUNS:-3}" NUV_BENCH_MESSAGES="${NUV_BENCH_MESSAGES:-65535}" \
    NUV_DOVECOT_SUPPORT="$root/tests/support/dovecot" python3 "$here/large_mailbox.py" "${builds[@]}"
