#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares a full check through TPOP (nuv_bench_pop3) with curl, Python's poplib and the
# minimal reader on the same private Dovecot mailboxes, in one run: 1,000 messages of 10 KB
# and one message of 50 MB (every 50th body line starting with a dot), plain text and TLS,
# each fetched whole (RETR) and as headers only (TOP n 0, which Nuv's client uses wherever the
# server offers it). Prints the median wall time of every contender over its whole process,
# and over the check (from before the connection to the answer to QUIT) for those that time
# it themselves (TPOP, its next check in the same process, poplib and the minimal reader), and
# the ratios on each span; the bytes read from the server for one check, counted by a relay;
# the check times through a relay held to 1 MB/s; and TPOP's peak memory for a 1 KB and a
# 50 MB message. Every run of every contender is held to the server's log of what it sent:
# a contender sent other messages or bytes than the others in the same case stops the run
# with an error.
#
# With --latency (alone) or --all (after the rest): the checks through a relay that delays the
# link by 10, 50 and 150 ms round trips (and straight to the server), for 1,000 and 10,000
# messages, every contender over its whole process, and Nuv and both minimal readers over the
# check too, with the pipelined minimal reader beside the serial one, and Nuv's repeat check
# (about 20 minutes: the serial contenders pay a round trip a message).
#
#   bench/pop3/run.sh [--latency|--all] [BUILD_DIR]   BUILD_DIR holds bench/pop3/nuv_bench_pop3
#                                     (default: build)
#   NUV_BENCH_LATENCY_RUNS=N          runs per contender and delay (default 3)
#   NUV_BENCH_LATENCY_COUNTS, NUV_BENCH_LATENCY_RTTS_MS   comma lists (1000,10000; 0,10,50,150)
#   NUV_BENCH_SERIAL_CAP_S=S          serial contenders skip a case estimated over S s (160)
#   NUV_BENCH_RUNS=N                  runs per client and case (default 7)
#   NUV_BENCH_SHORT=curl|poplib       that contender fetches one message fewer, which the
#                                     byte check must refuse
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sections=()
if [ "${1:-}" = "--latency" ] || [ "${1:-}" = "--all" ]; then
    sections=("$1")
    shift
fi
build=$(cd "${1:-$root/build}" && pwd)
bin="$build/bench/pop3"
for program in nuv_bench_pop3 nuv_bench_pop3_minimal; do
    [ -x "$bin/$program" ] || { echo "run.sh: build $program first ($bin)" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "run.sh: curl is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-bench-pop3.XXXXXX")
cleanup() {
    "$root/tests/support/dovecot/dovecot-down.sh" "$work/dovecot" || true
    rm -rf "$work"
}
trap cleanup EXIT
eval "$("$root/tests/support/dovecot/dovecot-up.sh" "$work/dovecot")"

NUV_BENCH_BIN="$bin" NUV_BENCH_RUNS="${NUV_BENCH_RUNS:-7}" python3 "$here/measure.py" "${sections[@]}"
