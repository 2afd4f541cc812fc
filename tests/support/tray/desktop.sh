# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034 # sets variables for the script that sources it
# Helpers for scripts that use the real program on a display of their own, as a person
# would: sourced by tests/e2e/tray-end-to-end.sh, tools/screenshots.sh, the install tests
# and scripts/test-package. DISPLAY names the display; every helper polls with a bound, so
# a loaded machine is waited for, never raced.

# poll SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# start_window_manager DIR [TITLE_LAYOUT]: openbox with its configuration in DIR, title bars
# laid out as TITLE_LAYOUT (openbox's letters; the default puts the close box at the right
# end). Sets wm_pid.
start_window_manager() {
    cat >"$1/openbox.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name><titleLayout>${2:-LC}</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
</openbox_config>
XML
    # Openbox says when it has started: a window mapped while it starts is not managed until
    # the display's next event (it reads the events of its start into a queue of its own).
    rm -f "$1/openbox-started"
    openbox --sm-disable --config-file "$1/openbox.xml" --startup "touch '$1/openbox-started'" \
        </dev/null >"$1/openbox.log" 2>&1 &
    wm_pid=$!
    poll 30 test -e "$1/openbox-started"
}

# tray_geometry CLASS: the tray's window once mapped, the widest of its class (a toolkit may
# map tiny helper windows too). Sets tray_w tray_h tray_x tray_y.
tray_geometry() {
    local window
    read -r tray_w tray_h tray_x tray_y < <(
        for window in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
            xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF}
                /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
                END {print w, h, x, y}'
        done | sort -n -r | head -n1)
}

# settled COMMAND...: succeeds once COMMAND prints the same twice, 0.3 s apart, and leaves
# that output in settled_output; for windows that a window manager may still be placing.
settled_output=
settled() {
    local now
    now=$("$@") || return 1
    [ "$now" = "$settled_output" ] && return 0
    settled_output=$now
    sleep 0.3
    return 1
}
tray_geometry_line() { tray_geometry "$1" && echo "$tray_w $tray_h $tray_x $tray_y"; }

# tray_shot CLASS FILE: the tray's window as it shows now.
tray_shot() {
    tray_geometry "$1" && import -window root -crop "${tray_w}x${tray_h}+$tray_x+$tray_y" +repage "$2"
}

# icon_box EMPTY_TRAY_PNG CLASS: the icon, as what has changed in the tray since EMPTY_TRAY_PNG
# was taken. Sets icon_x icon_y, its centre.
icon_box() {
    local now box
    now=$(mktemp --suffix=.png)
    tray_shot "$2" "$now" || { rm -f "$now"; return 1; }
    box=$(convert "$1" "$now" -compose difference -composite -colorspace gray -threshold 0 \
        -format '%@' info: 2>/dev/null)
    rm -f "$now"
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    [ "${BASH_REMATCH[1]}" -ge 8 ] && [ "${BASH_REMATCH[2]}" -ge 8 ] || return 1
    icon_x=$((tray_x + BASH_REMATCH[3] + BASH_REMATCH[1] / 2))
    icon_y=$((tray_y + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
}

# menu_window CLASS: a visible window of CLASS that the window manager does not frame and
# that is tall enough for a menu of six items and two separators (unlike an icon or a tool
# tip), as "id width height x y".
menu_window() {
    local window
    for window in $(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null); do
        xwininfo -all -id "$window" 2>/dev/null | awk -v id="$window" '
            /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
            /Width:/ {w=$NF} /Height:/ {h=$NF} /Override Redirect State: yes/ {popup=1}
            END {if (popup && h > 100) {print id, w, h, x, y; found=1} exit !found}' && return 0
    done
    return 1
}

# empty_menu_window CLASS: a popup menu of CLASS too short to be the tray menu, as its id: what
# a tray host shows when it pops up a menu whose items it has not read yet.
empty_menu_window() {
    local window type
    for window in $(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null); do
        type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null) || continue
        [[ $type == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]] || continue
        xwininfo -id "$window" 2>/dev/null | awk '/Height:/ {h=$NF} END {exit !(h && h <= 100)}' &&
            echo "$window" && return 0
    done
    return 1
}

# The scale the program draws at: a whole QT_SCALE_FACTOR, or 1. The sizes below are the
# screen's pixels at that scale.
window_scale=${QT_SCALE_FACTOR:-1}
[[ $window_scale =~ ^[1-9]$ ]] || window_scale=1

# The program's main window, once shown (its client area is 420 x 295 at scale 1): "id x y".
main_window() {
    local window
    for window in $(xdotool search --onlyvisible --class '^nuv$' 2>/dev/null); do
        xwininfo -id "$window" | awk -v id="$window" -v s="$window_scale" '
            /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
            /Width:/ {w=$NF} /Height:/ {h=$NF}
            END {if (w == 420 * s && h == 295 * s) {print id, x, y; found=1} exit !found}' &&
            return 0
    done
    return 1
}
main_window_hidden() { ! main_window >/dev/null; }

# The tab strip of the window's page control, in the window's client area.
tab_strip_size=$((389 * window_scale))x$((20 * window_scale))
tab_strip_x=$((17 * window_scale))
tab_strip_y=$((15 * window_scale))

# draw_tab_strips SHOW_LAYOUT DIR: the tab strip of each page (DIR/page-0.png for Headers to
# DIR/page-4.png for About), drawn by the bare layout alone, in the program's own face. Run it
# while nothing else is on the display.
draw_tab_strips() {
    local page x y
    for page in 0 1 2 3 4; do
        coproc SHOW { exec "$1" "$page" 2>/dev/null; }
        read -r x y _ _ <&"${SHOW[0]}"
        import -window root -crop "$tab_strip_size+$((x + tab_strip_x))+$((y + tab_strip_y))" \
            +repage "$2/page-$page.png"
        kill "$SHOW_PID"
        wait "$SHOW_PID" 2>/dev/null || true
    done
}

# shown_page DIR: the page that the main window shows, told by the tab strip of DIR that it
# differs least from; nearly all of the strip's pixels must agree.
shown_page() {
    local window x y now page best=none best_diff=999999 diff
    read -r window x y < <(main_window) || return 1
    now=$(mktemp --suffix=.png)
    import -window root -crop "$tab_strip_size+$((x + tab_strip_x))+$((y + tab_strip_y))" \
        +repage "$now"
    for page in 0 1 2 3 4; do
        diff=$(compare -metric AE "$1/page-$page.png" "$now" null: 2>&1 || true)
        [[ $diff =~ ^[0-9]+$ ]] || continue
        if [ "$diff" -lt "$best_diff" ]; then best=$page best_diff=$diff; fi
    done
    rm -f "$now"
    [ "$best_diff" -le $((200 * window_scale * window_scale)) ] && echo "$best"
}
