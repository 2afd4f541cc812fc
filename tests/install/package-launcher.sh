#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's launcher, from a tree staged as cpack stages it, run as an ordinary user
# with a home whose path has blanks and shell characters: it runs a copy of the program
# kept in the user's data directory, made when missing, kept while the installed program
# is unchanged, made again (settings kept) when it changed, and writes nothing elsewhere.
#   package-launcher.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "staging failed: $(cat "$work/install.log")"
grep -qx 'Exec=/usr/bin/nuv' "$stage/usr/share/applications/nuv.desktop" ||
    fail "the staged desktop entry does not run /usr/bin/nuv"
installed=$stage/usr/lib/nuv/nuv
home="$work/home of \$USER 'x' \"y\""
mkdir -p "$home"
give_to_user "$home"
touch "$work/before-runs"

# Runs the launcher until the copy it names has started; prints nothing, sets copy.
start_copy() {
    copy=$1/nuv/program/nuv
    # The test script's own data and runtime directories are not this user's.
    "${as_user[@]}" env -u XDG_DATA_HOME -u XDG_RUNTIME_DIR "${@:2}" HOME="$home" QT_QPA_PLATFORM=offscreen \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$stage/usr/bin/nuv" >"$work/nuv.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    runs_copy() { [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$copy" ]; }
    poll 30 runs_copy || fail "the launcher did not start $copy: $(cat "$work/nuv.log")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
inode() { stat -c %i "$1"; }

start_copy "$home/.local/share"
cmp -s "$installed" "$copy" || fail "the copy differs from the installed program"
[ "$(stat -c %a "$(dirname "$copy")")" = 700 ] || fail "the copy's directory is open to others"
first=$(inode "$copy")

start_copy "$home/.local/share"
[ "$(inode "$copy")" = "$first" ] || fail "an unchanged program was copied again"

# The installed program changed (as after an upgrade); the user's settings stay.
printf '[POP3Client]\nUser=kept\n' >"$(dirname "$copy")/pop3c.ini"
give_to_user "$(dirname "$copy")/pop3c.ini"
cp -p "$(dirname "$copy")/pop3c.ini" "$work/settings"
touch -d '2001-01-01' "$installed"
start_copy "$home/.local/share"
[ "$(inode "$copy")" != "$first" ] || fail "a changed program was not copied again"
cmp -s "$installed" "$copy" || fail "the refreshed copy differs from the installed program"
cmp -s "$work/settings" "$(dirname "$copy")/pop3c.ini" || fail "the refresh changed the settings"

mkdir "$work/data"
give_to_user "$work/data"
start_copy "$work/data" XDG_DATA_HOME="$work/data"
[ -z "$(find "$stage" -newer "$work/before-runs")" ] || fail "the launcher wrote into the installed tree"
echo "PASS: per-user copy made, kept, refreshed with the settings kept, under XDG_DATA_HOME too"
