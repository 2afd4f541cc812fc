# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2154 # dir and tray_pid are the sourcing script's
# Sourced by start-xembed-tray.sh and start-sni-tray.sh, which set dir (the tray's directory,
# with its pids file and logs) and define start_tray (starts the tray in the background,
# sets tray_pid and adds it to $dir/pids) and tray_ready.
#   keep_tray_started NAME LOG
# Starts the tray and waits until tray_ready; a tray that ended before it was ready is
# started again, a few times at most. Returns 1, showing LOG and the X server's log, when it
# never became ready: the directory goes with the tray.
keep_tray_started() {
    local name=$1 log=$2 starts=1
    start_tray
    # A loaded machine may take a while; the loop ends as soon as the tray is ready.
    for _ in $(seq 300); do
        tray_ready && return 0
        if [ "$starts" -lt 5 ] && ! kill -0 "$tray_pid" 2>/dev/null; then
            sed -i "/^$tray_pid\$/d" "$dir/pids"
            start_tray
            starts=$((starts + 1))
        fi
        sleep 0.1
    done
    echo "$name was not ready on $DISPLAY after $starts start(s); its log:" >&2
    cat "$log" "$dir/xvfb.log" >&2 2>/dev/null || true
    return 1
}
