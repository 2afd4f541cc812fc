#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With Nuv's icon in the XEmbed tray (trayer) on DISPLAY, saves its settings as a person
# would: the tray menu's "Options...", then Update on the Server Info page.
#   save-settings.sh
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/tray/desktop.sh
. "$(dirname "$0")/../support/tray/desktop.sh"

# The icon: the window named nuv that trayer has docked in its panel.
icon_centre() {
    local panel
    panel=$(xdotool search --classname '^panel$' | head -n1)
    xwininfo -tree -id "$panel" | awk '/"nuv": \("nuv" "nuv"\)/ {
        split($(NF-1), size, "x"); sub(/^\+/, "", $NF); split($NF, at, "+");
        print at[1] + int(size[1] / 2), at[2] + int(size[2] / 2); exit }'
}
main_focused() {
    local main
    read -r main _ < <(main_window) || return 1
    [ "$(xdotool getwindowfocus)" = "$main" ]
}

centre=
find_icon() { centre=$(icon_centre || true); [ -n "$centre" ]; }
poll 30 find_icon || { echo "no Nuv icon in the tray" >&2; exit 1; }
read -r x y <<<"$centre"

xdotool mousemove "$x" "$y" click 3
poll 10 menu_window nuv >/dev/null || { echo "a right press did not open the tray menu" >&2; exit 1; }
# "Options..." is the menu's third item; it shows the window and gives it the focus.
xdotool key Down Down Down Return
poll 10 main_focused || { echo "Options did not show and focus the window" >&2; exit 1; }
xdotool key alt+s alt+u
