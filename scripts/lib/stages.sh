# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The stages of the test command: each runs with its output in a log of its own under
# $NUV_TEST_LOGS and prints one line, its name and time; a stage that fails prints the end
# of its log and ends the run.
#   . scripts/lib/stages.sh
#   stage NAME COMMAND...              runs COMMAND now
#   stage_background NAME COMMAND...   starts COMMAND (a function too), niced, in a process
#                                      group of its own
#   stage_wait NAME                    waits for it and reports it as a stage
#   stop_background                    ends every background stage still running
: "${NUV_TEST_LOGS:?set NUV_TEST_LOGS to the folder for the logs of the stages}"
mkdir -p "$NUV_TEST_LOGS"
declare -A nuv_stage_pid=()

# stage_report NAME STATUS SECONDS [NOTE]
stage_report() {
    local name=$1 status=$2 seconds=$3 note=${4:-}
    if [ "$status" -eq 0 ]; then
        printf '== %-10s passed in %4d s%s\n' "$name" "$seconds" "$note"
        return 0
    fi
    printf '== %-10s FAILED after %d s%s\n' "$name" "$seconds" "$note"
    tail -n 80 "$NUV_TEST_LOGS/$name.log"
    printf 'scripts/test: the %s stage failed (exit %d); its whole log: %s\n' \
        "$name" "$status" "$NUV_TEST_LOGS/$name.log"
    stop_background
    exit 1
}

stage() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" >"$NUV_TEST_LOGS/$name.log" 2>&1 </dev/null || status=$?
    stage_report "$name" "$status" $((SECONDS - start))
}

stage_background() {
    local name=$1
    shift
    rm -f "$NUV_TEST_LOGS/$name.status"
    # Job control gives the stage a process group of its own, which stop_background ends
    # whole: the build tools and test programs under it too.
    set -m
    (
        start=$SECONDS status=0
        # Behind the stages in the foreground, whose answers come first.
        renice -n 10 -p "$BASHPID" >/dev/null
        "$@" >"$NUV_TEST_LOGS/$name.log" 2>&1 </dev/null || status=$?
        echo "$status $((SECONDS - start))" >"$NUV_TEST_LOGS/$name.status"
    ) &
    nuv_stage_pid[$name]=$!
    set +m
}

stage_wait() {
    local name=$1 start=$SECONDS status seconds
    wait "${nuv_stage_pid[$name]}" || true
    unset "nuv_stage_pid[$name]"
    read -r status seconds <"$NUV_TEST_LOGS/$name.status" || { status=1 seconds=0; }
    stage_report "$name" "$status" "$seconds" \
        "$(printf ' (in the background; waited %d s for it)' $((SECONDS - start)))"
}

stop_background() {
    local name
    for name in "${!nuv_stage_pid[@]}"; do
        kill -TERM -- "-${nuv_stage_pid[$name]}" 2>/dev/null || true
    done
    nuv_stage_pid=()
}
