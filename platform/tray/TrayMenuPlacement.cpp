// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/TrayMenuPlacement.h"

#include "platform/tray/SwayIpc.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <algorithm>

namespace nuv {

namespace {

// The menu's top left corner for a menu of that size opening at the position: below and to
// the right of it where it fits, else above or to the left, as a bar at the screen's bottom
// or right edge needs.
QPoint keptOnScreen(QPoint position, QSize size)
{
    const QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return position;
    const QRect area = screen->availableGeometry();
    QPoint corner = position;
    if (corner.x() + size.width() > area.right() + 1)
        corner.setX(std::max(area.left(), position.x() - size.width()));
    if (corner.y() + size.height() > area.bottom() + 1)
        corner.setY(std::max(area.top(), position.y() - size.height()));
    return corner;
}

} // namespace

TrayMenuPlacement::TrayMenuPlacement(QObject* parent)
    : QObject(parent),
      m_wayland(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{}

void TrayMenuPlacement::setMenu(QMenu* menu)
{
    if (m_menu == menu)
        return;
    if (m_menu)
        m_menu->removeEventFilter(this);
    m_menu = menu;
    if (!m_menu)
        return;
    m_menu->installEventFilter(this);
    if (m_wayland && SwayIpc::isAvailable())
        floatOnSway();
}

bool TrayMenuPlacement::canOpen() const
{
    return !m_wayland || m_swayRuleAdded;
}

void TrayMenuPlacement::floatOnSway()
{
    // A window of its own, found by sway through this process and its title.
    m_menu->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_menu->setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" tray menu"));
    // The rule's commands quoted as one, or sway runs all but the first at once.
    const QByteArray rule = QStringLiteral("for_window [pid=%1 title=\"^%2$\"] "
                                           "\"floating enable, border none, move position cursor\"")
                                .arg(QCoreApplication::applicationPid())
                                .arg(m_menu->windowTitle())
                                .toUtf8();
    m_swayRuleAdded = SwayIpc::runCommand(rule);
}

bool TrayMenuPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_menu)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Before the window maps, so that it appears where it belongs.
        if (m_position && !m_wayland)
            m_menu->move(keptOnScreen(*m_position, m_menu->sizeHint()));
        break;
    case QEvent::WindowDeactivate:
        // As a popup closes on a click elsewhere; a window of its own is only deactivated.
        if (m_wayland && m_menu->isWindow() && m_menu->windowType() != Qt::Popup)
            m_menu->hide();
        break;
    default:
        break;
    }
    return false;
}

} // namespace nuv
