#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Nuv on the desktops people run, each started headless in a session of its own (its own
# session bus and runtime directories, also under root), against the demo mailbox of a
# build tree: the icon, the menu where the tray draws it and where the host asks for it, the
# window's frame, a notification, the attention state, the quiet blink, and errors in the
# desktop's log. Prints one table row per desktop, as the README carries it.
#   tools/desktop-matrix.sh [--install] [--check] BUILD_DIR [ROW...]
# Rows: sway-swaybar sway-waybar xfce openbox gnome lxqt plasma (default: all). A row whose
# desktop is not installed says so; --install installs it first (GNOME, LXQt and Plasma are
# large). --check: exit 1 unless every row asked for works (the light rows' tests use it).
# Checks run through poll, which shellcheck cannot follow:
# shellcheck disable=SC2317
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=desktops/session.sh
. "$here/desktops/session.sh"
# shellcheck source-path=SCRIPTDIR source=desktops/sway.sh
. "$here/desktops/sway.sh"
# shellcheck source-path=SCRIPTDIR source=desktops/x11.sh
. "$here/desktops/x11.sh"
# shellcheck source-path=SCRIPTDIR source=desktops/gnome.sh
. "$here/desktops/gnome.sh"
# shellcheck source-path=SCRIPTDIR source=desktops/plasma.sh
. "$here/desktops/plasma.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/support/tray/desktop.sh
. "$root/tests/support/tray/desktop.sh"

install=0
check=0
while [ $# -gt 0 ]; do
    case $1 in
    --install) install=1 ;;
    --check) check=1 ;;
    -*) echo "usage: $0 [--install] [--check] BUILD_DIR [ROW...]" >&2; exit 2 ;;
    *) break ;;
    esac
    shift
done
[ $# -ge 1 ] || { echo "usage: $0 [--install] [--check] BUILD_DIR [ROW...]" >&2; exit 2; }
build_dir=$1
shift
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(sway-swaybar sway-waybar xfce openbox gnome lxqt plasma)

# The Debian packages of each row, installed with --install.
declare -A packages=(
    [sway-swaybar]="sway qt6-wayland at-spi2-core python3-pyatspi"
    [sway-waybar]="sway waybar qt6-wayland at-spi2-core python3-pyatspi"
    [xfce]="xvfb xfce4-panel xfwm4 xdotool x11-utils imagemagick"
    [openbox]="xvfb openbox trayer xdotool x11-utils imagemagick"
    [gnome]="xvfb gnome-shell gnome-shell-extension-appindicator gjs python3-dbusmock xdotool x11-utils imagemagick"
    [lxqt]="xvfb openbox lxqt-panel lxqt-notificationd xdotool x11-utils imagemagick"
    [plasma]="xvfb plasma-desktop kwin-x11 xdotool x11-utils imagemagick"
)
# A program each row cannot do without, to tell whether its desktop is there.
declare -A needs=(
    [sway-swaybar]=swaybar [sway-waybar]=waybar [xfce]=xfce4-panel [openbox]=trayer
    [gnome]=gnome-shell [lxqt]=lxqt-panel [plasma]=plasmashell
)

# The row's cells, filled by its checks.
declare -A cell
columns=(icon menu-at-tray menu-on-request frame notification attention quiet-blink log)
failed=0
# yes CELL TEXT / no CELL TEXT: the cell's outcome; a "no" fails the row.
yes() { cell[$1]=$2; }
no() {
    cell[$1]="**no**: $2"
    failed=1
}

# The item's properties as a host reads them: the descriptions say what the tip says, and
# the attention picture and category are there.
check_properties() {
    local props wrong
    props=$(sni props) || { no attention "no item on the bus"; return; }
    wrong=$(/usr/bin/python3 - "$props" <<'PY'
import json, sys
p = json.loads(sys.argv[1])
tip = p["ToolTip"][2]
problems = [name for name, ok in [
    ("Status", p["Status"] == "NeedsAttention"),
    ("ToolTip", tip.startswith("You have 6 message")),
    ("IconAccessibleDesc", p.get("IconAccessibleDesc") == tip),
    ("AttentionAccessibleDesc", p.get("AttentionAccessibleDesc") == tip),
    ("AttentionIconPixmap", bool(p.get("AttentionIconPixmap"))),
    ("Category", p["Category"] == "Communications"),
] if not ok]
print(", ".join(problems))
PY
    )
    if [ -z "$wrong" ]; then
        yes attention "NeedsAttention; descriptions and attention picture read"
    else
        no attention "wrong: $wrong"
    fi
}

# Over five seconds of blinking: one NewIcon a second and no other signal.
check_quiet_blink() {
    local counts
    counts=$(sni signals 5) || { no quiet-blink "no item"; return; }
    if /usr/bin/python3 -c '
import json, sys
c = json.loads(sys.argv[1])
sys.exit(not (3 <= c.get("NewIcon", 0) <= 7 and set(c) <= {"NewIcon"}))' "$counts"; then
        yes quiet-blink "NewIcon only: $counts"
    else
        no quiet-blink "$counts"
    fi
}

notification_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q 'boolean true'
}
# Nuv's notifications as the bus carried them, from before Nuv starts.
watch_notifications() {
    background notify-monitor dbus-monitor \
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"
}
check_notification() {
    if ! notification_service; then
        yes notification "n/a (this desktop runs no notification service)"
    elif poll 20 grep -q 'string "Launch Mail"' "$work/notify-monitor.log"; then
        yes notification "shown, with its actions"
    else
        no notification "the service is there, but no notification with actions went to it"
    fi
}

# log_errors NAME LOG...: the cell with the count of error lines the desktop logged. A
# headless session has no session manager, which some desktops mention.
log_errors() {
    local name=$1 lines count
    shift
    lines=$(cat "$@" 2>/dev/null | grep -iE 'error|critical|warning' | grep -v 'session manager')
    count=$(grep -c . <<<"$lines" || true)
    if [ "$count" -eq 0 ]; then
        yes log "0 in $name's log"
    else
        cell[log]="$count in $name's log: $(head -n 2 <<<"$lines" | tr '\n' ' ' | cut -c1-160)"
    fi
}

# --- sway ----------------------------------------------------------------------------------

sway_window() { sway_tree | grep -m1 " $1\$"; }
sway_no_tiled_window() { ! sway_tree | grep -q '^tiled '; }
sway_menu_window() { sway_window 'nuv nuv tray menu' >/dev/null; }
sway_without_nuv() { ! sway_tree | grep -q ' nuv '; }
sway_main_window() { sway_tree | grep -q '^floating .* 420 295 nuv You have'; }

row_sway() {
    local bar=$1 menu
    sway_start "$bar" || { no icon "sway or $bar did not start: $(tail -n 3 "$work/sway.log")"; return; }
    a11y_start || { no menu-on-request "no accessibility bus"; return; }
    watch_notifications
    nuv_start
    if poll 60 nuv_mail_waiting; then
        yes icon "item registered with $bar's watcher"
    else
        no icon "no item with mail waiting"
        return
    fi
    check_properties
    check_quiet_blink
    # Neither bar can be clicked without a pointer, which a headless sway has not.
    cell[menu-at-tray]="not tried (no pointer)"
    sni call ContextMenu 1000 12
    if poll 10 sway_menu_window; then
        read -r _ _ _ w h _ < <(sway_window 'nuv nuv tray menu')
        if [ "$w" -le 400 ] && [ "$h" -le 400 ] && sway_no_tiled_window; then
            menu="floating frameless ${w}x${h} at the pointer"
        else
            no menu-on-request "the menu is ${w}x${h} or tiled: $(sway_tree | tr '\n' ';')"
            return
        fi
    else
        no menu-on-request "no menu window: $(sway_tree | tr '\n' ';')"
        return
    fi
    if "$here/desktops/choose.py" "Options..." && poll 10 sway_main_window &&
        ! sway_menu_window && sway_no_tiled_window; then
        menu+="; Options... opens the window"
        yes frame "floating 420x295, never tiled; minimise/maximise: sway has neither"
        check_notification
    else
        no menu-on-request "$menu, but Options... did not open the window: $(sway_tree | tr '\n' ';')"
        return
    fi
    # A Nuv that cannot reach sway's socket opens the window for the menu, never a tiled menu.
    kill "$nuv_pid"
    poll 20 sway_without_nuv
    SWAYSOCK='' nuv_start
    poll 60 nuv_mail_waiting
    sni call ContextMenu 1000 12
    if poll 10 sway_main_window && ! sway_menu_window && sway_no_tiled_window; then
        yes menu-on-request "$menu; without sway's socket, the window (as Options...) instead"
    else
        no menu-on-request "$menu; without sway's socket: $(sway_tree | tr '\n' ';')"
    fi
    log_errors "$bar" <(grep -iE 'tray|sni|item|dbus|menu' "$work/sway.log")
}

# --- X11 -----------------------------------------------------------------------------------

# frame_of WINDOW: the window manager's allowed actions and the size hints, checked: close,
# no maximise or resize, equal minimum and maximum sizes. Minimise is reported as found.
check_frame() {
    local window=$1 wm=$2 actions hints
    actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
    hints=$(xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null)
    if [[ $actions != *_NET_WM_ACTION_CLOSE* || $actions == *MAXIMIZE* ||
        $actions == *_NET_WM_ACTION_RESIZE* ]] ||
        ! grep -q 'minimum size: 420 by 295' <<<"$hints" ||
        ! grep -q 'maximum size: 420 by 295' <<<"$hints"; then
        no frame "$wm: $actions"
    elif [[ $actions == *MINIMIZE* ]]; then
        yes frame "close, no maximise; $wm still offers minimise, whatever the Motif hints say"
    else
        yes frame "close box only"
    fi
}

# x11_menu_and_window TRAY_CLASS MENU_CLASS WM: a right press on the icon in the tray (a
# window of TRAY_CLASS) opens the menu there (drawn by MENU_CLASS, the tray's own, or by Nuv);
# a ContextMenu call pops Nuv's menu up where it asks; Options... from it shows the window,
# whose frame WM gave is then checked.
x11_menu_and_window() {
    local tray_class=$1 menu_class=$2 wm=$3 empty=$work/empty-tray.png
    tray_shot "$tray_class" "$empty" 2>/dev/null
    nuv_start
    # On a StatusNotifierItem tray, once the start-up check has found the demo's mail.
    [ "$tray_class" = panel ] || poll 60 nuv_mail_waiting
    if poll 60 icon_box "$empty" "$tray_class"; then
        yes icon "drawn at $icon_x,$icon_y"
    else
        no icon "not on the screen"
        return
    fi
    x11_menus_and_frame "$tray_class" "$menu_class" "$wm"
}

# x11_menus_and_frame TRAY_CLASS MENU_CLASS WM: the menus and the window's frame, as for
# x11_menu_and_window, with the icon found at icon_x,icon_y.
x11_menus_and_frame() {
    local tray_class=$1 menu_class=$2 wm=$3 id w h x y
    xdotool mousemove "$icon_x" "$icon_y" click 3
    if poll 10 menu_window "$menu_class" >/dev/null; then
        yes menu-at-tray "opens at the icon"
    else
        no menu-at-tray "a right press opened no menu"
    fi
    xdotool key Escape
    sleep 1
    if [ "$tray_class" = panel ]; then
        cell[menu-on-request]="n/a (an XEmbed tray calls no ContextMenu)"
        xdotool mousemove "$icon_x" "$icon_y" click 3
    else
        sni call ContextMenu 700 40
    fi
    if ! poll 10 menu_window nuv >/dev/null; then
        no menu-on-request "no popup"
        return
    fi
    read -r id w h x y < <(menu_window nuv)
    if [ "$tray_class" != panel ]; then
        if [ "$x" -eq 700 ] && [ "$y" -eq 40 ]; then
            yes menu-on-request "popup ${w}x${h} at the asked position"
        else
            no menu-on-request "popup at $x,$y, not at 700,40"
        fi
    fi
    # Options... is the third entry.
    xdotool key Down Down Down Return
    if poll 10 main_window >/dev/null; then
        read -r id _ _ < <(main_window)
        check_frame "$id" "$wm"
    else
        no frame "Options... showed no window"
    fi
    [ -n "${cell[attention]:-}" ] || check_properties
    [ -n "${cell[quiet-blink]:-}" ] || check_quiet_blink
    check_notification
}

row_xfce() {
    xvfb_start || { no icon "Xvfb did not start"; return; }
    xfce_start || { no icon "the panel's tray did not start: $(tail -n 3 "$work/panel.log")"; return; }
    # The panel's tray runs in a plugin process of its own, which draws the menu.
    watch_notifications
    x11_menu_and_window xfce4-panel wrapper-2.0 "$xfce_wm"
    log_errors xfce4-panel "$work/panel.log" "$work/$xfce_wm.log"
}

# trayer_state PID: what a trayer that has not mapped its panel is doing, for the row's cell.
trayer_state() {
    local pid=$1 window
    if kill -0 "$pid" 2>/dev/null; then
        echo -n "running ($(ps -o stat=,wchan= -p "$pid" | tr -s ' ')); "
    else
        echo -n "ended; "
    fi
    for window in $(xdotool search --classname '^panel$' 2>/dev/null); do
        echo -n "window $window $(xwininfo -id "$window" 2>/dev/null | grep -E 'Map State' | tr -s ' ') "
        echo -n "$(xprop -id "$window" WM_STATE _NET_WM_DESKTOP _NET_WM_STATE _NET_WM_WINDOW_TYPE \
            WM_HINTS 2>&1 | tr -s ' \t\n' ' '); "
    done
    echo -n "tray selection owner $(x_selection_owner _NET_SYSTEM_TRAY_S0); "
    echo -n "window manager $(xprop -root _NET_SUPPORTING_WM_CHECK _NET_CURRENT_DESKTOP \
        _NET_NUMBER_OF_DESKTOPS _NET_CLIENT_LIST 2>&1 | tr -s ' \n' ' '), "
    if kill -0 "$openbox_pid" 2>/dev/null; then
        echo -n "openbox running ($(ps -o stat=,wchan= -p "$openbox_pid" | tr -s ' ')); "
    else
        echo -n "openbox ended; "
    fi
    echo -n "openbox log: $(tail -n 5 "$work/openbox.log" | tr '\n' ' '); "
    echo -n "trayer log: $(tail -n 3 "$work/trayer.log" | tr '\n' ' ')"
}

# x_selection_owner NAME: the window that owns the X selection NAME on DISPLAY, or 0x0.
x_selection_owner() {
    /usr/bin/python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
print(hex(x.XGetSelectionOwner(display, x.XInternAtom(display, sys.argv[1].encode(), 0))))
PY
}

row_openbox() {
    xvfb_start || { no icon "Xvfb did not start"; return; }
    openbox_start || { no icon "openbox did not start"; return; }
    # Now and then trayer ends at once, before it maps its panel: it is started again.
    local starts
    for starts in 1 2 3; do
        background trayer as_desktop env DISPLAY="$DISPLAY" trayer --edge top --align right \
            --widthtype pixel --width 160 --height 32 --SetDockType true --transparent false \
            --tint 0xffffff
        poll 20 tray_geometry panel && break
        if [ "$starts" -eq 3 ] || kill -0 "${session_pids[-1]}" 2>/dev/null; then
            no icon "trayer did not start: $(trayer_state "${session_pids[-1]}")"
            return
        fi
    done
    cell[attention]="n/a (XEmbed has no attention state)"
    cell[quiet-blink]="n/a (XEmbed)"
    watch_notifications
    x11_menu_and_window panel nuv openbox
    log_errors openbox "$work/openbox.log"
}

# icon_in REGION EMPTY_PNG: the icon, as what changed in REGION (WxH+X+Y) of the screen
# since EMPTY_PNG was taken there; sets icon_x icon_y, its centre.
icon_in() {
    local box
    import -window root -crop "$1" +repage "$work/now.png" 2>/dev/null || return 1
    box=$(convert "$2" "$work/now.png" -compose difference -composite -colorspace gray \
        -threshold 0 -format '%@' info: 2>/dev/null)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    [ "${BASH_REMATCH[1]}" -ge 8 ] && [ "${BASH_REMATCH[1]}" -le 64 ] || return 1
    read -r icon_x icon_y < <(awk -v b="$box" -v r="$1" 'BEGIN {
        split(b, bb, /[x+]/); split(r, rr, /[x+]/)
        print rr[3] + bb[3] + int(bb[1] / 2), rr[4] + bb[4] + int(bb[2] / 2) }')
}

# icon_left_in REGION EMPTY_PNG: as icon_in, for a tray that grows to the left as the icon
# comes and moves its other items a little: the icon is the square at the left end of what
# changed.
icon_left_in() {
    local box
    import -window root -crop "$1" +repage "$work/now.png" 2>/dev/null || return 1
    box=$(convert "$2" "$work/now.png" -compose difference -composite -colorspace gray \
        -threshold 0 -format '%@' info: 2>/dev/null)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    [ "${BASH_REMATCH[2]}" -ge 8 ] && [ "${BASH_REMATCH[2]}" -le 64 ] || return 1
    read -r icon_x icon_y < <(awk -v b="$box" -v r="$1" 'BEGIN {
        split(b, bb, /[x+]/); split(r, rr, /[x+]/)
        print rr[3] + bb[3] + int(bb[2] / 2), rr[4] + bb[4] + int(bb[2] / 2) }')
}

# region_still REGION PNG: succeeds once REGION of the screen has not changed over a second,
# and leaves it in PNG.
region_still() {
    import -window root -crop "$1" +repage "$2" 2>/dev/null || return 1
    sleep 1
    [ "$(changed_pixels "$1" "$2")" = 0 ]
}

# changed_pixels REGION BEFORE_PNG: how many pixels of REGION differ from BEFORE_PNG now.
changed_pixels() {
    import -window root -crop "$1" +repage "$work/now.png" 2>/dev/null &&
        compare -metric AE "$2" "$work/now.png" null: 2>&1 | cut -d' ' -f1
}
menu_drawn_below() { [ "$(changed_pixels "$1" "$2")" -gt 3000 ]; }

# GNOME Shell draws its panel and the menus of its items itself, inside the compositor: what
# shows is told by the screen, the panel's right half (the clock in the middle changes).
row_gnome() {
    local panel=300x32+690+0 below menu_area=$work/below.png log_start
    xvfb_start || { no icon "Xvfb did not start"; return; }
    gnome_start || { no icon "GNOME Shell's extension did not start: $(tail -n 3 "$work/gnome.log")"; return; }
    sleep 1
    import -window root -crop "$panel" +repage "$work/empty-panel.png"
    watch_notifications
    log_start=$(wc -l <"$work/gnome.log")
    nuv_start
    poll 60 nuv_mail_waiting || { no icon "no item with mail waiting"; return; }
    if poll 30 icon_in "$panel" "$work/empty-panel.png"; then
        yes icon "drawn at $icon_x,$icon_y"
    else
        no icon "not on the screen"
        return
    fi
    below=400x300+$((icon_x - 350))+32
    import -window root -crop "$below" +repage "$menu_area"
    xdotool mousemove "$icon_x" "$icon_y" click 1
    if poll 10 menu_drawn_below "$below" "$menu_area"; then
        yes menu-at-tray "the shell draws it below the icon"
    else
        no menu-at-tray "a click opened no menu"
    fi
    xdotool key Escape
    sleep 1
    sni call ContextMenu 700 40
    if poll 10 menu_window nuv >/dev/null; then
        read -r _ w h x y < <(menu_window nuv)
        if [ "$x" -eq 700 ] && [ "$y" -eq 40 ]; then
            yes menu-on-request "popup ${w}x${h} at the asked position"
        else
            no menu-on-request "popup at $x,$y, not at 700,40"
        fi
        xdotool key Down Down Down Return
        if poll 10 main_window >/dev/null; then
            read -r id _ _ < <(main_window)
            check_frame "$id" mutter
        else
            no frame "Options... showed no window"
        fi
    else
        no menu-on-request "no popup"
    fi
    check_properties
    check_quiet_blink
    check_notification
    # The mail waits while the icon blinks: what the shell logs meanwhile about items.
    sleep "${NUV_MATRIX_GNOME_WAIT:-300}"
    tail -n +"$((log_start + 1))" "$work/gnome.log" >"$work/gnome-since-nuv.log"
    log_errors "GNOME Shell (${NUV_MATRIX_GNOME_WAIT:-300} s of waiting mail)" \
        <(grep -iE 'AppIndicator|JS ERROR|StatusNotifier' "$work/gnome-since-nuv.log")
}

row_lxqt() {
    xvfb_start || { no icon "Xvfb did not start"; return; }
    lxqt_start || { no icon "lxqt-panel did not start: $(tail -n 3 "$work/panel.log")"; return; }
    watch_notifications
    x11_menu_and_window lxqt-panel lxqt-panel openbox
    log_errors lxqt-panel "$work/panel.log" "$work/notifications.log"
}

# Plasma's tray draws in the panel's own window, as the shell does in GNOME: the icon is what
# changed in the panel along the top.
row_plasma() {
    local panel=1024x32+0+0 plasma_log_start kded_log_start
    xvfb_start || { no icon "Xvfb did not start"; return; }
    plasma_start || { no icon "plasmashell's tray did not start: $(tail -n 3 "$work/plasma.log")"; return; }
    # The tray adds its own items for a while after it has started.
    poll 30 region_still "$panel" "$work/empty-panel.png"
    watch_notifications
    plasma_log_start=$(wc -l <"$work/plasma.log")
    kded_log_start=$(wc -l <"$work/kded.log")
    nuv_start
    poll 60 nuv_mail_waiting || { no icon "no item with mail waiting"; return; }
    if poll 30 icon_left_in "$panel" "$work/empty-panel.png"; then
        yes icon "drawn at $icon_x,$icon_y"
    else
        no icon "not on the screen"
        return
    fi
    x11_menus_and_frame plasmashell plasmashell kwin
    # What plasmashell and kded said once Nuv was there.
    log_errors plasmashell <(tail -n +"$((plasma_log_start + 1))" "$work/plasma.log") \
        <(tail -n +"$((kded_log_start + 1))" "$work/kded.log")
}

row_unavailable() {
    local name=$1
    for column in "${columns[@]}"; do cell[$column]="not run"; done
    cell[icon]="not run: $name is not installed here (--install installs it)"
}

# Plasma's package would have every session bus on the machine start a waiter for
# plasmashell whenever anything asks for a notification service (org.freedesktop.Notifications),
# where the session's own service is another or none: the tests of other programs here would
# then wait for a plasmashell that never comes. Its file goes aside before it is installed;
# the matrix's own sessions start no service on demand, and its Plasma row starts plasmashell.
divert_plasma_notifications() {
    local file=/usr/share/dbus-1/services/org.kde.plasma.Notifications.service
    ${SUDO:-} dpkg-divert --local --rename --divert "$file.nuv-matrix" --add "$file" >/dev/null
}

run_row() {
    local row=$1
    cell=()
    failed=0
    if ! command -v "${needs[$row]}" >/dev/null; then
        if [ "$install" = 1 ]; then
            [ "$row" = plasma ] && divert_plasma_notifications
            # shellcheck disable=SC2086 # a list of package names
            DEBIAN_FRONTEND=noninteractive ${SUDO:-} apt-get install -y -qq \
                --no-install-recommends ${packages[$row]} >/dev/null
        fi
        if ! command -v "${needs[$row]}" >/dev/null; then
            row_unavailable "$row"
            failed=1
            missing=1
            return
        fi
    fi
    session_start "$build_dir"
    case $row in
    sway-swaybar) row_sway swaybar ;;
    sway-waybar) row_sway waybar ;;
    xfce) row_xfce ;;
    openbox) row_openbox ;;
    gnome) row_gnome ;;
    lxqt) row_lxqt ;;
    plasma) row_plasma ;;
    *) row_unavailable "$row"; cell[icon]="not run: no session for $row in this script yet" ;;
    esac
    [ -n "${NUV_DESKTOP_KEEP:-}" ] && cp -r "$work" "$NUV_DESKTOP_KEEP/$row"
    session_stop
}

[ "$(id -u)" -eq 0 ] || SUDO=sudo
header="| desktop |"
for column in "${columns[@]}"; do header+=" $column |"; done
echo "$header"
printf '|%s\n' "$(printf -- '---|%.0s' $(seq 0 ${#columns[@]}))"
status=0
missing=0
for row in "${rows[@]}"; do
    [ -n "${needs[$row]:-}" ] || { echo "unknown row $row" >&2; exit 2; }
    run_row "$row"
    line="| $row |"
    for column in "${columns[@]}"; do line+=" ${cell[$column]:--} |"; done
    echo "$line"
    [ "$failed" = 0 ] || status=1
done
# A test run where not every service must be there skips a row whose desktop is missing.
if [ "$check" = 1 ] && [ "$missing" = 1 ] && [ "${NUV_TEST_SERVICES:-}" != 1 ]; then
    exit 77
fi
[ "$check" = 1 ] && exit "$status"
exit 0
