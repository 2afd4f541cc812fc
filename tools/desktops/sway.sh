# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034,SC2154 # shares variables with session.sh and its caller
# sway on a headless output of its own, with its bar (swaybar) or waybar as the tray, for a
# session of session.sh. Nuv then runs as a Wayland client (QT_QPA_PLATFORM=wayland).
#   sway_start swaybar|waybar   sets SWAYSOCK, WAYLAND_DISPLAY, QT_QPA_PLATFORM
#   sway_tree                   its windows, one a line: "floating|tiled X Y WIDTH HEIGHT APP TITLE"
#                               (the place of the frame, the size of what the program draws)

sway_start() {
    local bar=$1
    case $bar in
    swaybar) printf 'bar {\n    position top\n    tray_output *\n}\n' >"$work/sway-bar" ;;
    waybar)
        mkdir -p "$work/waybar"
        printf '{"layer": "top", "position": "top", "height": 28, "modules-right": ["tray"],
 "tray": {"icon-size": 22, "spacing": 4}}\n' >"$work/waybar/config"
        printf 'window#waybar { background: #202020; }\n' >"$work/waybar/style.css"
        printf 'exec waybar -c %s -s %s\n' "$work/waybar/config" "$work/waybar/style.css" \
            >"$work/sway-bar"
        ;;
    *) return 2 ;;
    esac
    cat >"$work/sway.config" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0
default_border normal
include $work/sway-bar
CONFIG
    chmod 644 "$work/sway.config" "$work/sway-bar"
    background sway as_desktop env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
        sway -c "$work/sway.config"
    poll 30 sway_socket_there || return 1
    SWAYSOCK=$(ls "$desk_runtime"/sway-ipc.*.sock)
    WAYLAND_DISPLAY=$(find "$desk_runtime" -maxdepth 1 -name 'wayland-[0-9]' | head -n1)
    export SWAYSOCK WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland
    poll 30 tray_host_registered
}

sway_socket_there() {
    compgen -G "$desk_runtime/sway-ipc.*.sock" >/dev/null &&
        compgen -G "$desk_runtime/wayland-[0-9]" >/dev/null
}

sway_tree() {
    swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node, floating):
    if node.get("pid"):
        r = node["rect"]
        w = node.get("window_rect") or r
        print("floating" if floating else "tiled", r["x"], r["y"], w["width"], w["height"],
              node.get("app_id") or "-", node.get("name") or "")
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)'
}
