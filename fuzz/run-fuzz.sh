#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the POP3 fuzzers with clang-14 (libFuzzer, ASan, UBSan) in BUILD_DIR and runs them
# for SECONDS in all, on copies of the committed seed corpora: half the time the response
# fuzzer and a quarter each
#   - the response fuzzer with the client's own bounds (256 KB header block), with inputs up
#     to that size and seeds of hostile long header values, so that the decoders meet the
#     longest values a server can send; one input taking 2 s there counts as a fault (a linear
#     decoder takes milliseconds for the largest block, the quadratic one it replaced took
#     seconds); the first half runs it with small bounds (4 KB header block), so that short
#     inputs reach every limit;
#   - the session fuzzer: whole sessions through TPOP from server bytes, greeting to QUIT,
#     with and without PIPELINING, checking the events the window relies on.
# Exits 0 when nothing was found, 1 when the fuzzer found a fault (the input is left in
# BUILD_DIR), 2 when the fuzzer could not be built.
#   fuzz/run-fuzz.sh SECONDS [BUILD_DIR]    (default BUILD_DIR: build/fuzz)
set -euo pipefail

seconds=${1:?usage: run-fuzz.sh SECONDS [BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${2:-$root/build/fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)

work=$(mktemp -d "$build/corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2054 # the commas are clang's
flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -DQT_NO_KEYWORDS -I"$root")
sources=("$here/pop3_response_fuzzer.cpp" "$root/platform/pop3/ResponseReader.cpp"
         "$root/platform/pop3/HeaderBlockParser.cpp" "$root/platform/pop3/EncodedWords.cpp"
         "$root/platform/pop3/UniqueIdList.cpp")
build_fuzzer() {
    local out=$1 qt
    shift
    qt=$(pkg-config --cflags --libs Qt6Core) || return 1
    # shellcheck disable=SC2086 # pkg-config's words are separate arguments
    clang++-14 "${flags[@]}" "$@" "${sources[@]}" $qt -o "$build/$out"
}
# The session fuzzer builds the whole client, its Qt classes through moc, a file per
# compiler, four at a time (six with the two builds above running beside it).
build_session_fuzzer() {
    local cflags libs header source object moc=/usr/lib/qt6/libexec/moc running=0
    local session_sources=() objects=()
    cflags=$(pkg-config --cflags Qt6Core Qt6Network) || return 1
    libs=$(pkg-config --libs Qt6Core Qt6Network) || return 1
    mkdir -p "$build/moc" "$build/objects"
    for header in "$root"/platform/pop3/*.h; do
        grep -q Q_OBJECT "$header" || continue
        "$moc" -I"$root" "$header" -o "$build/moc/moc_$(basename "$header" .h).cpp" || return 1
        session_sources+=("$build/moc/moc_$(basename "$header" .h).cpp")
    done
    session_sources+=("$here/pop3_session_fuzzer.cpp" "$root"/platform/pop3/*.cpp
                      "$root/platform/ini/AtomicReplace.cpp" "$root/platform/ini/FileTrust.cpp")
    for source in "${session_sources[@]}"; do
        object="$build/objects/$(basename "$source" .cpp).o"
        objects+=("$object")
        # shellcheck disable=SC2086 # pkg-config's words are separate arguments
        clang++-14 "${flags[@]}" $cflags -c "$source" -o "$object" &
        if ((++running >= 4)); then
            wait -n || return 1
            ((running--))
        fi
    done
    while ((running > 0)); do
        wait -n || return 1
        ((running--))
    done
    # shellcheck disable=SC2086 # pkg-config's words are separate arguments
    clang++-14 "${flags[@]}" "${objects[@]}" $libs -o "$build/pop3_session_fuzzer"
}
build_fuzzer pop3_response_fuzzer >"$build/build-response.log" 2>&1 &
small_build=$!
build_fuzzer pop3_response_fuzzer_client_bounds -DNUV_FUZZ_CLIENT_BOUNDS \
    >"$build/build-client-bounds.log" 2>&1 &
long_build=$!
# In a shell of its own, so that its waits see its own compilers only.
(build_session_fuzzer) >"$build/build-session.log" 2>&1 &
session_build=$!
built=1
for job in "$small_build" "$long_build" "$session_build"; do
    wait "$job" || built=0
done
cat "$build/build-response.log" "$build/build-client-bounds.log" "$build/build-session.log" \
    >"$build/build.log"
if [ "$built" -eq 0 ]; then
    cat "$build/build.log" >&2
    echo "run-fuzz.sh: the fuzzer could not be built (log: $build/build.log)" >&2
    exit 2
fi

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
