#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the real program, installed into a directory of its own and run against the
# demo mailbox of a first run from the build tree (six sample messages), on a private Xvfb with an XEmbed tray (trayer) and a
# window manager (openbox). Saves into OUTPUT_DIR:
#   tray.png            the tray with the icon, after the start-up check found the mail
#   tray-menu.png       the tray with its menu open
#   page-0-headers.png  the window on each page, the Headers page with the lines of the check
#   page-1-notify.png  page-2-applications.png  page-3-serverinfo.png  page-4-about.png
# Usage: tools/screenshots.sh OUTPUT_DIR [BUILD_DIR [SUFFIX]]
# BUILD_DIR (default: build) is a configured build tree; nuv and nuv_show_layout are built in it.
# SUFFIX goes before ".png" in every name. The program runs at a whole QT_SCALE_FACTOR and in
# QT_STYLE_OVERRIDE's style where these are set, for instance:
#   QT_SCALE_FACTOR=2 tools/screenshots.sh docs/screenshots build -2x
#   QT_STYLE_OVERRIDE=Adwaita-Dark tools/screenshots.sh docs/screenshots build -dark
set -euo pipefail

out=${1:?usage: $0 OUTPUT_DIR [BUILD_DIR [SUFFIX]]}
build=${2:-build}
suffix=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
support="$root/tests/support"
# shellcheck source-path=SCRIPTDIR source=../tests/support/tray/desktop.sh
. "$support/tray/desktop.sh"
pages=(headers notify applications serverinfo about)

for tool in Xvfb trayer openbox xdotool xwininfo xprop import convert compare cmake; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
cmake --build "$build" --target nuv nuv_show_layout nuv-demo-mailbox >/dev/null
show_layout=$(find "$build" -type f -name nuv_show_layout -perm -u+x | head -n 1)
[ -n "$show_layout" ] || { echo "nuv_show_layout not found in $build" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/nuv-screenshots.XXXXXX")
nuv_pid=
demo_pid=
wm_pid=
tray_dir=
cleanup() {
    if [ -n "$nuv_pid" ]; then kill "$nuv_pid" 2>/dev/null || true; fi
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$tray_dir" ]; then "$support/tray/stop-tray.sh" "$tray_dir" >/dev/null 2>&1 || true; fi
    if [ -d "$work/x" ]; then "$support/tray/stop-tray.sh" "$work/x" >/dev/null 2>&1 || true; fi
    if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "screenshots: $*" >&2
    exit 1
}
# save GEOMETRY NAME: that part of the screen as OUTPUT_DIR/NAME, as small as it goes without
# losing a pixel.
save() {
    # Once two looks agree: a window manager or the program may still be painting.
    screen_part() { import -window root -crop "$1" +repage "$work/shot.png" && md5sum <"$work/shot.png"; }
    poll 10 settled screen_part "$1" || fail "the screen did not come to rest for $2"
    # A palette where it loses nothing, else full colour.
    convert "$work/shot.png" -strip -define png:compression-level=9 "PNG8:$out/$2"
    compare -metric AE "$work/shot.png" "$out/$2" null: >/dev/null 2>&1 ||
        convert "$work/shot.png" -strip -define png:compression-level=9 "$out/$2"
    echo "$out/$2"
}

# The demo mailbox that a first run from the build tree shows.
demo="$build/demo/nuv-demo-mailbox"
[ -x "$demo" ] || fail "$demo not found: configure $build with its tests"
sessions() { grep -c 'session [0-9]*: QUIT' "$work/demo.log" 2>/dev/null || true; }
checked() { [ "$(sessions)" -ge 1 ]; }

mkdir "$work/x" "$work/home"
display=$("$support/tray/start-xvfb.sh" "$work/x") || fail "Xvfb did not start"
export DISPLAY=$display
draw_tab_strips "$show_layout" "$work"
tray_env=$("$support/tray/start-xembed-tray.sh" "$display") || fail "trayer did not start"
eval "$tray_env"
tray_dir=$NUV_TRAY_DIR
poll 10 tray_geometry panel || fail "no tray window"
start_window_manager "$work" NLC || fail "openbox did not start"
poll 10 settled tray_geometry_line panel || fail "the tray did not come to rest"
tray_shot panel "$work/tray-empty.png"

HOME="$work/home" cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
# The demo writes the installed program's settings in the private home's config folder, its
# password sealed with a key file in that home, and ends with this script.
user_env=(HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
    XDG_CONFIG_HOME="$work/home/.config" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
mkdir -p "$work/home/.config"
mkdir -m 700 "$work/home/.config/nuv"
env "${user_env[@]}" "$demo" --settings "$work/home/.config/nuv/pop3c.ini" \
    --state "$work/demo.state" --watch $$ >"$work/demo.address" 2>"$work/demo.log" &
demo_pid=$!
demo_ready() { [ -s "$work/demo.address" ]; }
poll 20 demo_ready || fail "the demo mailbox did not start: $(cat "$work/demo.log")"
# No session bus, so that Qt takes the XEmbed tray; the password is sealed with a key file.
env "${user_env[@]}" QT_QPA_PLATFORM=xcb "$work/prefix/bin/nuv" >"$work/nuv.log" 2>&1 &
nuv_pid=$!
poll 20 icon_box "$work/tray-empty.png" panel || fail "no icon in the tray"
poll 20 checked || fail "the start-up check did not reach the server"
# The pointer out of the way of tool tips and hover marks.
xdotool mousemove 0 "$(($(xwininfo -root | awk '/Height:/ {print $2}') - 1))"
poll 10 settled tray_geometry_line panel || fail "the tray did not come to rest"
save "${tray_w}x${tray_h}+$tray_x+$tray_y" "tray$suffix.png"

xdotool mousemove "$icon_x" "$icon_y" click 3
poll 10 settled menu_window nuv || fail "a right press opened no menu"
read -r _ menu_w menu_h menu_x menu_y <<<"$settled_output"
left=$((menu_x < tray_x ? menu_x : tray_x))
right=$((menu_x + menu_w > tray_x + tray_w ? menu_x + menu_w : tray_x + tray_w))
save "$((right - left))x$((menu_y + menu_h - tray_y))+$left+$tray_y" "tray-menu$suffix.png"

# "Options...": the window on the Headers page.
xdotool key --delay 100 Down Down Down Return
xdotool mousemove 0 "$(($(xwininfo -root | awk '/Height:/ {print $2}') - 1))"
poll 10 settled main_window || fail "Options... did not show the window"
read -r window x y <<<"$settled_output"
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' |
    awk '{print $3, $4, $5, $6}')
frame="$((420 * window_scale + left + right))x$((295 * window_scale + top + bottom))+$((x - left))+$((y - top))"
# A click on the status bar, which does nothing else, makes the window the active one.
xdotool mousemove $((x + 40 * window_scale)) $((y + 288 * window_scale)) click 1
active() { [ "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')" = "$(printf '0x%x' "$window")" ]; }
poll 10 active || fail "the window did not become the active one"
xdotool mousemove 0 "$(($(xwininfo -root | awk '/Height:/ {print $2}') - 1))"
# The reference tab strips are drawn in the default style; in another, the next page is told
# by the window no longer looking as it did on the page before.
left_page() {
    import -window root -crop "$frame" +repage "$work/now.png" &&
        [ "$(compare -metric AE "$work/page-before.png" "$work/now.png" null: 2>&1)" != 0 ]
}
for index in "${!pages[@]}"; do
    [ "$index" -eq 0 ] || xdotool key ctrl+Tab
    on_page() { [ "$(shown_page "$work")" = "$index" ]; }
    if [ -n "${QT_STYLE_OVERRIDE:-}" ]; then
        [ "$index" -eq 0 ] || poll 10 left_page || fail "the window did not leave page $((index - 1))"
    else
        poll 10 on_page || fail "the window did not show page $index"
    fi
    save "$frame" "page-$index-${pages[$index]}$suffix.png"
    cp "$work/shot.png" "$work/page-before.png"
done

# "Close", from the tray menu.
xdotool mousemove "$icon_x" "$icon_y" click 3
poll 10 menu_window nuv >/dev/null || fail "the tray menu did not open again"
xdotool key --delay 100 Down Down Down Down Down Return
ended() { ! kill -0 "$nuv_pid" 2>/dev/null; }
poll 10 ended || fail "Close did not end the program"
nuv_pid=
