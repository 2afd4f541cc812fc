# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034,SC2154 # shares variables with session.sh and its caller
# KDE Plasma on the session's Xvfb: KWin as the window manager and plasmashell with one panel
# along the top that holds the system tray alone. The session's bus starts no service by
# itself, so what a Plasma login's bus would start on demand is started here first: the
# activity manager (plasmashell loads no panel without it) and kded5 (whose module is the
# StatusNotifierWatcher). The tray's notifications applet is plasmashell's notification
# service.
#   plasma_start

# The panel that a new Plasma user gets, as a layout of the session's own: the tray alone at
# the right end of a panel along the top, so that nothing beside it (a clock, a task bar)
# changes on the screen, and the tray grows to the left as the icon comes.
plasma_layout() {
    local template=$work/home/.local/share/plasma/layout-templates/org.kde.plasma.desktop.defaultPanel
    mkdir -p "$template/contents"
    cp /usr/share/plasma/layout-templates/org.kde.plasma.desktop.defaultPanel/metadata.json \
        "$template/"
    cat >"$template/contents/layout.js" <<'JS'
var panel = new Panel
panel.location = "top"
panel.height = 32
panel.addWidget("org.kde.plasma.panelspacer")
panel.addWidget("org.kde.plasma.systemtray")
JS
    [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/home/.local"
}

plasma_start() {
    local env=(env DISPLAY="$DISPLAY" XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true
        KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11)
    plasma_layout
    background kwin as_desktop "${env[@]}" kwin_x11
    poll 60 window_manager_there || return 1
    background activities as_desktop "${env[@]}" \
        /usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd
    background kded as_desktop "${env[@]}" kded5
    background plasma as_desktop "${env[@]}" plasmashell --no-respawn
    poll 90 tray_host_registered && poll 30 notification_service
}
