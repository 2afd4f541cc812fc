#!/usr/bin/env bash
# Builds the POP3 response fuzzer with clang-14 (libFuzzer, ASan, UBSan) in its own build
# directory and runs it for SECONDS on a copy of the committed seed corpus. Exits non-zero
# when the fuzzer finds a crash; the crashing input is left in the build directory.
set -euo pipefail

seconds=${1:?usage: run-fuzz.sh SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${NUV_FUZZ_BUILD_DIR:-${TMPDIR:-/tmp}/nuv-fuzz-build}
mkdir -p "$build"

flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -DQT_NO_KEYWORDS -I"$root")
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"
clang++-14 "${flags[@]}" \
    "$here/pop3_response_fuzzer.cpp" \
    "$root/platform/pop3/ResponseReader.cpp" \
    "$root/platform/pop3/HeaderBlockParser.cpp" \
    "$root/platform/pop3/EncodedWords.cpp" \
    "${qt[@]}" -o "$build/pop3_response_fuzzer"

# New inputs go into a working copy; the committed corpus stays as it is.
work=$(mktemp -d "$build/corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/corpus/pop3_response/"* "$work/"
cd "$build"
./pop3_response_fuzzer -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -print_final_stats=1 "$work"
