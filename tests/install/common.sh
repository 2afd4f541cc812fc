# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the install tests: a work directory and the processes a test started, both
# removed at exit; failure reports; a POP3 server and settings that send a check to it.
#   . common.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-install.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# poll SECONDS COMMAND...: the desktop tests' bounded wait (tests may share the machine).
# shellcheck source-path=SCRIPTDIR source=../support/tray/desktop.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/tray/desktop.sh"
# Starts the POP3 server on a free port; sets server_port and server_log.
start_pop3_server() {
    server_log=$work/pop3-commands
    python3 "$(dirname "${BASH_SOURCE[0]}")/pop3-server.py" "$work/pop3-port" "$server_log" &
    pids+=($!)
    poll 30 test -s "$work/pop3-port" || fail "the POP3 server did not start"
    server_port=$(cat "$work/pop3-port")
}
# Settings that send the start-up check to that server.
write_settings() {
    printf '[POP3Client]\nFrequency=60\nApplication=\nServer=127.0.0.1:%s\nUser=%s\nPassword=pw\nSound=None\nAnimation=False\n' \
        "$server_port" "$2" >"$1"
}
