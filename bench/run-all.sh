#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark in one go, one after another, each on its own private servers: the
# POP3 client against curl, poplib and the minimal reader; the main window shown and hidden
# against the client alone, and the idle window; the 65,535-message mailbox through the
# window; the keyring stall; the settings save; the header decoder. Stops at the first that
# fails, also when a byte check finds contenders that were sent different messages or bytes.
#
#   bench/run-all.sh [BUILD_DIR]   BUILD_DIR holds the benchmarks (default: build); build them
#                                  with scripts/build --tests or ninja -C BUILD_DIR
#   NUV_BENCH_RUNS=N               runs per case for every benchmark (each has its own default)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)

section() {
    printf '\n== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"
}

section "POP3 client: bench/pop3/run.sh"
"$here/pop3/run.sh" "$build"
section "main window: bench/window/run.sh"
"$here/window/run.sh" "$build"
section "65,535 messages through the window: bench/window/run-large.sh"
"$here/window/run-large.sh" "$build"
section "keyring stall: bench/keyring/run.sh"
"$here/keyring/run.sh" "$build"
section "settings save: nuv_bench_settings 50 ${NUV_BENCH_RUNS:-3}"
"$build/bench/settings/nuv_bench_settings" 50 "${NUV_BENCH_RUNS:-3}"
section "header decoder: nuv_bench_headers"
"$build/bench/headers/nuv_bench_headers"
section "done"
