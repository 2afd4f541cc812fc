#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the POP3 fuzzers with the fuzz preset (clang-14, libFuzzer, ASan, UBSan) in
# build-fuzz/ (fuzz/CMakeLists.txt) and runs them for SECONDS in all, on copies of the
# committed seed corpora: half the time the response fuzzer and a quarter each
#   - the response fuzzer with the client's own bounds (256 KB header block), with inputs up
#     to that size and seeds of hostile long header values, so that the decoders meet the
#     longest values a server can send; one input taking 2 s there counts as a fault (a linear
#     decoder takes milliseconds for the largest block, the quadratic one it replaced took
#     seconds); the first half runs it with small bounds (4 KB header block), so that short
#     inputs reach every limit;
#   - the session fuzzer: whole sessions through TPOP from server bytes, greeting to QUIT,
#     with and without PIPELINING, checking the events the window relies on.
# Exits 0 when nothing was found, 1 when the fuzzer found a fault (the input is left in
# build-fuzz/fuzz), 2 when the fuzzer could not be built.
#   fuzz/run-fuzz.sh SECONDS
set -euo pipefail

seconds=${1:?usage: run-fuzz.sh SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$root/build-fuzz/fuzz

mkdir -p "$root/build-fuzz"
log=$root/build-fuzz/build.log
if ! (cd "$root" && cmake --preset fuzz && cmake --build --preset fuzz) >"$log" 2>&1; then
    cat "$log" >&2
    echo "run-fuzz.sh: the fuzzer could not be built (log: $log)" >&2
    exit 2
fi
work=$(mktemp -d "$build/corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Seeds of the shapes that once took quadratic time to decode, each a status line and a
# header block near the client's bound. The first byte is the fuzzer's piece size.
long_seeds() {
    local dir=$1
    mkdir -p "$dir"
    python3 - "$dir" <<'PY'
import sys
shapes = {
    "open_words": b"=?" * 130000,
    "unclosed_words": b"=?utf-8?q?a" * 23000,
    "unclosed_base64": b"=?utf-8?b?QUJD" * 18000,
    "folded_words": b"=?utf-8?q?a?= \r\n " * 14000,
}
for name, value in shapes.items():
    with open(f"{sys.argv[1]}/{name}", "wb") as out:
        out.write(b"\x3f+OK\r\nSubject: " + value + b"\r\n\r\nbody\r\n.\r\n")
PY
}

run() {
    local fuzzer=$1 corpus=$2 time=$3 max_len=$4 timeout=$5
    (cd "$build" && "./$fuzzer" -max_total_time="$time" -max_len="$max_len" -timeout="$timeout" \
        -print_final_stats=1 "$corpus")
}

small=$((seconds / 2))
long=$((seconds / 4))
mkdir "$work/small" && cp "$here/corpus/pop3_response/"* "$work/small/"
status=0
run pop3_response_fuzzer "$work/small" "$small" 8192 10 || status=1
if [ "$status" -eq 0 ]; then
    long_seeds "$work/long"
    cp "$here/corpus/pop3_response/"* "$work/long/"
    run pop3_response_fuzzer_client_bounds "$work/long" "$long" 300000 2 || status=1
fi
if [ "$status" -eq 0 ]; then
    mkdir "$work/session" && cp "$here/corpus/pop3_session/"* "$work/session/"
    run pop3_session_fuzzer "$work/session" "$((seconds - small - long))" 16384 10 || status=1
fi
exit "$status"
