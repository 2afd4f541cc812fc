#!/usr/bin/env bash
# With Nuv's icon in the XEmbed tray (trayer) on DISPLAY, saves its settings as a person
# would: the tray menu's "Options...", then Update on the Server Info page.
#   save-settings.sh
set -euo pipefail

# The icon: the window named nuv that trayer has docked in its panel.
icon_centre() {
    local panel
    panel=$(xdotool search --classname '^panel$' | head -n1)
    xwininfo -tree -id "$panel" | awk '/"nuv": \("nuv" "nuv"\)/ {
        split($(NF-1), size, "x"); sub(/^\+/, "", $NF); split($NF, at, "+");
        print at[1] + int(size[1] / 2), at[2] + int(size[2] / 2); exit }'
}
# The main window: the program's one window of its fixed width.
window_shown() {
    local window
    for window in $(xdotool search --onlyvisible --class '^nuv$'); do
        xwininfo -id "$window" | grep -q 'Width: 420' && return 0
    done
    return 1
}

centre=
for _ in $(seq 100); do
    centre=$(icon_centre || true)
    [ -n "$centre" ] && break
    sleep 0.1
done
[ -n "$centre" ] || { echo "no Nuv icon in the tray" >&2; exit 1; }
read -r x y <<<"$centre"

# "Options..." is the third item of the tray menu; it shows the window and activates it.
xdotool mousemove "$x" "$y" click 3
sleep 0.5
xdotool key Down Down Down Return
for _ in $(seq 50); do window_shown && break; sleep 0.1; done
window_shown || { echo "Options did not show the window" >&2; exit 1; }
sleep 0.5
xdotool key alt+s
sleep 0.3
xdotool key alt+u
