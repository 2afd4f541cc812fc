#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test suite of a NUV_SANITIZE build so that any sanitizer report fails it.
# An undefined-behaviour report aborts its process (the build's -fno-sanitize-recover) and
# fails the test through its exit status. Address and leak reports go to files instead of
# stderr, shown after the run, and any file is a failure: that catches one from a process
# whose exit status no test looks at (a program a test script started and stopped). The
# undefined-behaviour reports of a build with both sanitizers stay on stderr whatever
# log_path says.
#   tests/sanitizers/ctest.sh BUILD_DIR     (inside scripts/with-test-services)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
reports=$(mktemp -d "${TMPDIR:-/tmp}/nuv-sanitizer-reports.XXXXXX")
trap 'rm -rf "$reports"' EXIT
# The install tests run the program as an ordinary user, which must be able to report too.
chmod 1777 "$reports"

# fast_unwind_on_malloc=0: Qt's libraries have no frame pointers, and the suppressions name
# functions inside them that only the slow unwinder finds.
common="log_path=$reports/report:log_exe_name=1:print_suppressions=0"
export ASAN_OPTIONS="$common:detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="$common:halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp"

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 || status=$?
shopt -s nullglob
found=("$reports"/report.*)
for report in "${found[@]}"; do
    echo "=== sanitizer report $(basename "$report")"
    cat "$report"
done
if [ "${#found[@]}" -gt 0 ]; then
    echo "the sanitizers reported ${#found[@]} time(s); see above" >&2
    exit 1
fi
exit "$status"
