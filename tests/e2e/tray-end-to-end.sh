#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs nuv into a directory of its own and uses the installed program as a person would,
# on a display of its own with a real tray and a window manager that draws close boxes,
# against a mailbox of its own on the test Dovecot:
#   the icon appears and the start-up check runs; a right press on the icon opens the tray
#   menu; "Options..." shows the window on the Headers page; the window's close box hides
#   it and writes its pop3c.ini in the config folder; a double click on the icon checks again;
#   "Close" ends the program and takes the icon away.
#   tray-end-to-end.sh xembed|sni BUILD_DIR SHOW_LAYOUT SUPPORT_DIR
# xembed: trayer. sni: gtk-sni-tray-standalone with its own watcher on a session bus of its
# own, with a keyring on it. SHOW_LAYOUT is nuv_show_layout, which draws the references for
# telling the pages apart. Needs the test Dovecot (NUV_TEST_DOVECOT_DIR and the other
# NUV_TEST_DOVECOT_* variables, from scripts/with-test-services).
set -euo pipefail
kind=$1
build=$2
show_layout=$3
support=$4
# shellcheck source-path=SCRIPTDIR source=../support/tray/desktop.sh
. "$support/tray/desktop.sh"

skip_or_fail() {
    echo "$*"
    [ "${NUV_TEST_SERVICES:-}" = 1 ] && exit 1 || exit 77
}
case $kind in
xembed) tray_tools=trayer tray_class=panel menu_class=nuv ;;
sni)
    tray_tools="gtk-sni-tray-standalone gnome-keyring-daemon"
    tray_class=gtk-sni-tray-standalone menu_class=gtk-sni-tray-standalone
    ;;
*) echo "usage: $0 xembed|sni BUILD_DIR SHOW_LAYOUT SUPPORT_DIR" >&2; exit 2 ;;
esac
for tool in Xvfb openbox $tray_tools xdotool xwininfo xprop import convert compare cmake \
    dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || skip_or_fail "missing $tool"
done
{ [ -n "${NUV_TEST_DOVECOT_DIR:-}" ] && [ -n "${NUV_TEST_DOVECOT_PLAIN_HOST:-}" ]; } ||
    skip_or_fail "no test Dovecot (NUV_TEST_DOVECOT_DIR, NUV_TEST_DOVECOT_PLAIN_HOST are not set)"

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-e2e-$kind.XXXXXX")
nuv_pid=
wm_pid=
keyring_pid=
tray_dir=
cleanup() {
    if [ -n "$nuv_pid" ]; then kill "$nuv_pid" 2>/dev/null || true; fi
    if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$tray_dir" ]; then "$support/tray/stop-tray.sh" "$tray_dir" >/dev/null 2>&1 || true; fi
    if [ -d "$work/x" ]; then "$support/tray/stop-tray.sh" "$work/x" >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($kind): $*"
    [ -f "$work/nuv.log" ] && sed 's/^/nuv: /' "$work/nuv.log"
    import -window root "${TMPDIR:-/tmp}/nuv-e2e-$kind-failed.png" 2>/dev/null &&
        echo "the screen: ${TMPDIR:-/tmp}/nuv-e2e-$kind-failed.png"
    exit 1
}

# The program as a user installs it: <prefix>/bin/nuv, with pop3c.ini in the config folder.
install_nuv() {
    HOME="$work/home" cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/install.log")"
}

# A mailbox of three messages.
user=e2e-$kind-$$
password=pw-$$
maildir=$("$support/dovecot/dovecot-add-user.sh" "$NUV_TEST_DOVECOT_DIR" "$user" "$password")
for n in 1 2 3; do
    printf 'From: Sender %s <sender%s@example.org>\r\nSubject: Message %s\r\nDate: Tue, 22 Dec 2026 10:0%s:00 +0000\r\n\r\nBody %s\r\n' \
        "$n" "$n" "$n" "$n" "$n" >"$maildir/tmp/$n.eml"
    chmod 0644 "$maildir/tmp/$n.eml"
    mv "$maildir/tmp/$n.eml" "$maildir/new/$n.eml"
done
# The sessions that the server ended for this user, one line each with its command counts.
sessions() { grep -a "($user)<" "$NUV_TEST_DOVECOT_DIR/dovecot.log" | grep 'Logged out' || true; }
session_count() { sessions | wc -l; }
at_least_sessions() { [ "$(session_count)" -ge "$1" ]; }

mkdir "$work/x" "$work/home"
display=$("$support/tray/start-xvfb.sh" "$work/x") || fail "Xvfb did not start"
export DISPLAY=$display
# Before anything else is on the display.
draw_tab_strips "$show_layout" "$work"

case $kind in
xembed)
    tray_env=$("$support/tray/start-xembed-tray.sh" "$display") || fail "trayer did not start"
    eval "$tray_env"
    # No session bus: Qt takes the XEmbed tray.
    nuv_bus=unix:path=/nonexistent
    ;;
sni)
    tray_env=$(env -u NUV_TRAY_SESSION_BUS "$support/tray/start-sni-tray.sh" "$display") ||
        fail "gtk-sni-tray-standalone did not start"
    eval "$tray_env"
    nuv_bus=$DBUS_SESSION_BUS_ADDRESS
    # The desktop's keyring on the same bus, unlocked, as a desktop session has it.
    mkdir -m 700 "$work/run"
    printf 'nuv-test' | XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/home/.local/share" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
    keyring_pid=$!
    keyring_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q 'boolean true'
    }
    poll 10 keyring_up || fail "gnome-keyring-daemon did not start: $(cat "$work/keyring.log")"
    ;;
esac
tray_dir=$NUV_TRAY_DIR
# The tray comes up before the window manager, which then takes it over and may move it.
poll 10 tray_geometry "$tray_class" || fail "no tray window"
start_window_manager "$work" || fail "openbox did not start"
poll 10 settled tray_geometry_line "$tray_class" ||
    fail "the tray did not come to rest under the window manager"
tray_shot "$tray_class" "$work/tray-empty.png"

prefix="$work/prefix"
install_nuv "$prefix"
program="$prefix/bin/nuv"
[ -x "$program" ] || fail "the install made no $program"
mkdir -p "$work/home/.config"
mkdir -m 700 "$work/home/.config/nuv"
ini="$work/home/.config/nuv/pop3c.ini"
# The plain address, where the server offers no STLS: the TLS paths have tests of their own.
printf '[POP3Client]\nFrequency=60\nApplication=\nServer=%s:%s\nUser=%s\nPassword=%s\nSound=None\nAnimation=False\nDeletion=False\nFrom=True\nDate=True\nPriority=False\n' \
    "$NUV_TEST_DOVECOT_PLAIN_HOST" "$NUV_TEST_DOVECOT_PORT" "$user" "$password" >"$ini"
cp "$ini" "$work/ini-before"

HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
    DBUS_SESSION_BUS_ADDRESS=$nuv_bus QT_QPA_PLATFORM=xcb "$program" >"$work/nuv.log" 2>&1 &
nuv_pid=$!

poll 20 icon_box "$work/tray-empty.png" "$tray_class" || fail "no icon in the tray"
poll 20 at_least_sessions 1 || fail "the start-up check did not reach the server"

# A StatusNotifierItem host reads the item's menu by itself after drawing the icon, and a press
# that reaches it before the items opens an empty menu that stays empty: as a person would, the
# test closes that one and presses again, for a while, so that a menu that never fills fails.
some_menu() { menu_window "$menu_class" >/dev/null || empty_menu_window "$menu_class" >/dev/null; }
no_empty_menu() { ! empty_menu_window "$menu_class" >/dev/null; }
open_tray_menu() {
    local deadline=$((SECONDS + 20))
    xdotool mousemove "$icon_x" "$icon_y" click 3
    while poll 10 some_menu && ! menu_window "$menu_class" >/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "every right press on the icon opened an empty tray menu"
        echo "the host opened an empty tray menu: closing it and pressing the icon again"
        xdotool key Escape
        poll 10 no_empty_menu || fail "Escape did not close the empty tray menu"
        xdotool mousemove "$icon_x" "$icon_y" click 3
    done
    menu_window "$menu_class" >/dev/null || fail "a right press on the icon opened no tray menu"
    # One menu only: the host's own on a StatusNotifierItem tray, none of the program's.
    if [ "$kind" = sni ] && menu_window nuv >/dev/null; then
        fail "the program opened a menu beside the host's"
    fi
}
shows_headers_page() { [ "$(shown_page "$work")" = 0 ]; }

# Right press, then "Options...", the third item: the window on the Headers page.
open_tray_menu
xdotool key --delay 100 Down Down Down Return
poll 10 main_window >/dev/null || fail "Options... did not show the window"
poll 10 shows_headers_page || fail "the window shows page $(shown_page "$work" || echo '?'), not Headers"

# The close box, at the right end of the title bar, once the window manager has placed the
# window: the window hides and writes its settings.
poll 10 settled main_window || fail "the window did not come to rest"
read -r window x y <<<"$settled_output"
read -r _ right top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' | awk '{print $3, $4, $5, $6}')
{ [ -n "$top" ] && [ "$top" -gt 4 ]; } || fail "the window manager drew no title bar"
xdotool mousemove $((x + 420 + right - top / 2)) $((y - top / 2)) click 1
poll 10 main_window_hidden || fail "the close box did not hide the window"
ini_written() { ! cmp -s "$ini" "$work/ini-before"; }
poll 10 ini_written || fail "closing the window did not write $ini"
keys=$(sed -n 's/=.*//p' "$ini" | tr '\n' ' ')
[ "$keys" = "Frequency Application Server User Password Sound Animation Deletion From Date Priority " ] ||
    fail "pop3c.ini holds the keys: $keys"
grep -qx "Password=$password" "$ini" && fail "the password was written in plain text"

# The start-up check fetched the headers of every message (TOP, no RETR) and deleted none.
sessions | head -n1 | grep -q 'top=3/.*retr=0/.*del=0/' ||
    fail "the check did not fetch the headers of the three messages alone: $(sessions | head -n1)"
# A double click on the icon: a whole check, which finds the same three messages and, having
# their headers from the first check of this run, fetches nothing and deletes nothing.
xdotool mousemove "$icon_x" "$icon_y" click --repeat 2 --delay 80 1
poll 20 at_least_sessions 2 || fail "a double click did not start a check"
[ "$(session_count)" -eq 2 ] || fail "expected two sessions, the server saw $(session_count)"
sessions | tail -n1 | grep -q 'top=0/.*retr=0/.*del=0/' ||
    fail "the repeat check fetched or deleted messages: $(sessions | tail -n1)"

# "Close", the fifth item: the program ends and its icon goes.
open_tray_menu
xdotool key --delay 100 Down Down Down Down Down Return
ended() { ! kill -0 "$nuv_pid" 2>/dev/null; }
poll 10 ended || fail "Close did not end the program"
wait "$nuv_pid" || fail "nuv exited with an error"
nuv_pid=
icon_gone() {
    tray_shot "$tray_class" "$work/tray-now.png" &&
        compare -metric AE "$work/tray-empty.png" "$work/tray-now.png" null: >/dev/null 2>&1
}
poll 10 icon_gone || fail "the icon stayed in the tray"
echo "PASS ($kind): installed program, icon, tray menu, Options... on Headers, close box writes settings, double-click check, Close"
