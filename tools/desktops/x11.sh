# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034,SC2154 # shares variables with session.sh and its caller
# X11 desktops on an Xvfb of their own for a session of session.sh: a window manager and a
# panel with its tray, run as the desktop's user.
#   xvfb_start                       sets DISPLAY, QT_QPA_PLATFORM=xcb
#   xfce_start                       xfconfd, xfwm4 (or openbox where it is not installed) and
#                                    xfce4-panel with its status tray; sets xfce_wm
#   openbox_start                    openbox alone; sets openbox_pid
#   lxqt_start                       openbox, lxqt-panel with its status notifier, and
#                                    lxqt-notificationd

xvfb_start() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$work/display" \
        </dev/null >"$work/xvfb.log" 2>&1 &
    session_pids+=($!)
    poll 30 test -s "$work/display" || return 1
    DISPLAY=:$(cat "$work/display")
    export DISPLAY QT_QPA_PLATFORM=xcb
}

window_manager_there() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

xfce_start() {
    local channels=$work/home/.config/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channels"
    # One panel along the top holding the status tray alone, so that the panel asks nothing
    # on its first start.
    cat >"$channels/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
    [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/home/.config"
    background xfconfd as_desktop env DISPLAY="$DISPLAY" \
        /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
    if command -v xfwm4 >/dev/null; then
        xfce_wm=xfwm4
        background xfwm4 as_desktop env DISPLAY="$DISPLAY" xfwm4 --compositor=off
        poll 30 window_manager_there || return 1
    else
        xfce_wm=openbox
        openbox_start || return 1
    fi
    background panel as_desktop env DISPLAY="$DISPLAY" xfce4-panel
    poll 30 tray_host_registered
}

# Openbox reads the events that come while it starts into a queue of its own and then waits
# for the display's next event before it looks there: a window mapped in that time (a panel
# started once the window manager's check is set) stays unmapped until something else happens
# on the display. Its startup command says when it has started.
openbox_start() {
    background openbox as_desktop env DISPLAY="$DISPLAY" openbox --sm-disable \
        --startup "touch '$desk_runtime/openbox-started'"
    openbox_pid=${session_pids[-1]}
    poll 30 test -e "$desk_runtime/openbox-started"
}

# lxqt_start: openbox, LXQt's own window manager, lxqt-panel holding its status notifier
# alone, and LXQt's notification service.
lxqt_start() {
    mkdir -p "$work/home/.config/lxqt"
    cat >"$work/home/.config/lxqt/panel.conf" <<'CONF'
[General]
panels=panel1
__userfile__=true

[panel1]
plugins=statusnotifier
position=Top
panelSize=32
iconSize=22

[statusnotifier]
type=statusnotifier
CONF
    [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/home/.config"
    openbox_start || return 1
    background panel as_desktop env DISPLAY="$DISPLAY" lxqt-panel
    # LXQt's notification service, whose popups are narrow.
    background notifications as_desktop env DISPLAY="$DISPLAY" lxqt-notificationd
    poll 30 tray_host_registered && poll 30 notification_service
}
