#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program itself signs in by browser, as a person would: a copy of it in a folder of
# its own, on a display of its own, against a mailbox of its own on the test Dovecot whose
# user has no password, with SignIn=Browser and the four OAuth keys naming the tests'
# authorization server. The desktop's URL handler (xdg-open, first on the PATH) is the tests'
# browser, which follows the redirect. Update on Server Info opens it once, and the check
# after it logs in by OAUTHBEARER and lists the message; a restart checks without the browser.
#   browser-sign-in.sh BUILD_DIR SUPPORT_DIR
set -euo pipefail
build=$1
support=$2

skip_or_fail() {
    echo "$*"
    [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
}
for tool in Xvfb xdotool python3 curl; do
    command -v "$tool" >/dev/null || skip_or_fail "missing $tool"
done
{ [ -n "${NUV_TEST_OAUTH_URL:-}" ] && [ -n "${NUV_TEST_DOVECOT_DIR:-}" ]; } ||
    skip_or_fail "no test Dovecot and authorization server (NUV_TEST_OAUTH_URL is not set)"

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-sign-in.XXXXXX")
nuv_pid=""
cleanup() {
    # The program ends before its display: one that loses its display mid-way exits at once,
    # with nothing freed, which the sanitizers report as leaks.
    if [ -n "$nuv_pid" ]; then
        kill "$nuv_pid" 2>/dev/null
        wait "$nuv_pid" 2>/dev/null
    fi
    "$support/tray/stop-tray.sh" "$work/x" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- nuv's output:"; cat "$work/nuv.err" 2>/dev/null || true
    echo "--- the browser's:"; cat "$work/browser.log" 2>/dev/null || true
    exit 1
}
wait_for() { # seconds, then a command that must come true
    local bound=$1
    shift
    for _ in $(seq $((bound * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

user="browser-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
maildir=$("$support/dovecot/dovecot-add-user.sh" "$NUV_TEST_DOVECOT_DIR" "$user" unused)
rm -f "$NUV_TEST_DOVECOT_DIR/users/$user" # no password: this user logs in by token alone
printf 'From: Ann <ann@test>\r\nSubject: signed in\r\n\r\nbody\r\n' >"$maildir/new/1.msg"
chmod 0644 "$maildir/new/1.msg"

mkdir -p "$work/program" "$work/bin" "$work/x" "$work/home"
mkdir -m 0700 "$work/run" "$work/data" "$work/config"
cp "$build/nuv" "$work/program/nuv"
cat >"$work/program/pop3c.ini" <<INI
[POP3Client]
Frequency=60
Server=$NUV_TEST_DOVECOT_PLAIN_HOST:$NUV_TEST_DOVECOT_PORT
User=$user
Password=.not_saved
Sound=None
SignIn=Browser
OAuthClient=nuv-test-program
OAuthAuthorize=$NUV_TEST_OAUTH_URL/authorize
OAuthTokenUrl=$NUV_TEST_OAUTH_URL/token
OAuthScope=mail
INI
cat >"$work/bin/xdg-open" <<OPEN
#!/bin/sh
echo "\$1" >>"$work/opened"
exec python3 "$support/oauth/browser.py" "\$1" >>"$work/browser.log" 2>&1
OPEN
chmod +x "$work/bin/xdg-open"

display=$("$support/tray/start-xvfb.sh" "$work/x") || fail "Xvfb did not start"
export DISPLAY=$display PATH="$work/bin:$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

start_nuv() {
    "$work/program/nuv" >>"$work/nuv.out" 2>>"$work/nuv.err" &
    nuv_pid=$!
}
logins() { grep -c "Login: user=<$user>, method=OAUTHBEARER" "$NUV_TEST_DOVECOT_DIR/dovecot.log" || true; }
logins_are() { [ "$(logins)" = "$1" ]; }
server_log() { curl -s "$NUV_TEST_OAUTH_URL/test/log?user=$user"; }

# No token yet: the start-up check opens no browser; its box says how to sign in.
start_nuv
wait_for 20 xdotool search --onlyvisible --name '^Error$' >/dev/null || fail "no box at start-up"
[ ! -s "$work/opened" ] || fail "start-up opened the browser"
sleep 0.5
xdotool key Return # the box has the focus
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Error\$' >/dev/null" ||
    fail "the box did not close"
# A second start opens the running one's window.
"$work/program/nuv" >>"$work/nuv.out" 2>&1 || true
wait_for 20 xdotool search --onlyvisible --name '^Nuv Disabled$' >/dev/null || fail "no window"
window=$(xdotool search --onlyvisible --name '^Nuv Disabled$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# The Server Info tab, then Update, where the layout places them.
xdotool mousemove $((X + 252)) $((Y + 28)) click 1
sleep 0.5
xdotool mousemove $((X + 325)) $((Y + 209)) click 1

wait_for 30 logins_are 1 || fail "no log-in by OAUTHBEARER after Update: $(server_log)"
wait_for 20 xdotool search --onlyvisible --name '^You have 1 message\(s\) waiting$' >/dev/null ||
    fail "the message is not listed"
[ "$(wc -l <"$work/opened")" = 1 ] || fail "the browser opened $(wc -l <"$work/opened") times"
grep -q '^OAuthRefresh=nuv-sealed:1:' "$work/program/pop3c.ini" || fail "no sealed refresh token"

kill "$nuv_pid"
wait "$nuv_pid" 2>/dev/null || true
nuv_pid=""
# The restart checks with the kept token, without the browser.
start_nuv
wait_for 30 logins_are 2 || fail "no log-in after the restart: $(server_log)"
[ "$(wc -l <"$work/opened")" = 1 ] || fail "the restart opened the browser"

# No token of the server's in the settings or in anything the program wrote.
for token in $(curl -s "$NUV_TEST_OAUTH_URL/test/tokens?user=$user" | tr -d '[]",'); do
    ! grep -qF "$token" "$work/program/pop3c.ini" "$work/nuv.out" "$work/nuv.err" ||
        fail "a token in the clear"
done
echo "signed in by browser; checked by OAUTHBEARER; restart checked with the kept token: $(server_log)"
