// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class QMenu;

namespace nuv {

// Where the tray's menu opens when a StatusNotifierItem host asks for it at a position
// instead of drawing it. On X11 it pops up there, kept on the screen. A Wayland popup needs
// a parent surface with the focus, which a call over D-Bus does not give, and without one
// the menu becomes a window of its own that a tiling compositor spreads over the screen:
// there the menu is a small frameless window, which sway is told to float at the pointer.
// Where no compositor can be told that, the menu cannot open at all.
class TrayMenuPlacement : public QObject
{
    Q_OBJECT

public:
    explicit TrayMenuPlacement(QObject* parent = nullptr);

    void setMenu(QMenu* menu);
    // Whether the menu can open for a host that asks for it.
    bool canOpen() const;
    // The menu's next opening is at that position; for the duration of the call that opens it.
    void openNextAt(QPoint position) { m_position = position; }
    void forgetPosition() { m_position.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void floatOnSway();

    QPointer<QMenu> m_menu;
    std::optional<QPoint> m_position;
    bool m_wayland = false;
    bool m_swayRuleAdded = false;
};

} // namespace nuv
