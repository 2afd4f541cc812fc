// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/TrayIconHost.h"

#include "platform/tray/TrayAvailability.h"

#include <QApplication>

namespace nuv {

namespace {

// A panel that starts after the program is looked for this often until it is there.
constexpr int trayPollIntervalMs = 3000;

} // namespace

TrayIconHost::TrayIconHost(QObject* parent)
    : QObject(parent), m_clicks(QApplication::doubleClickInterval())
{
    m_clock.start();
    m_trayPoll.setInterval(trayPollIntervalMs);
    connect(&m_trayPoll, &QTimer::timeout, this, &TrayIconHost::showInTrayWhenAvailable);
}

TrayIconHost::~TrayIconHost() = default;

bool TrayIconHost::notify(NotifyIconMessage message, const NotifyIconData& data)
{
    switch (message) {
    case NIM_ADD:
        if (m_icon || data.cbSize != NOTIFYICONDATA_V1_SIZE || !data.hWnd)
            return false;
        m_icon = ShownIcon{data.hWnd, data.uID, 0, {}, {}};
        take(data);
        showInTrayWhenAvailable();
        return true;
    case NIM_MODIFY:
        if (!names(data))
            return false;
        take(data);
        updateTrayIcon();
        return true;
    case NIM_DELETE:
        if (!names(data))
            return false;
        m_trayPoll.stop();
        m_statusNotifier.reset();
        m_xembedIcon.reset();
        m_icon.reset();
        return true;
    }
    return false;
}

QIcon TrayIconHost::icon() const
{
    return m_icon ? m_icon->icon : QIcon();
}

void TrayIconHost::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
    m_menuPlacement.setMenu(menu);
    if (m_statusNotifier)
        m_statusNotifier->setContextMenu(menu);
}

QString TrayIconHost::toolTip() const
{
    return m_icon ? m_icon->toolTip : QString();
}

bool TrayIconHost::names(const NotifyIconData& data) const
{
    return m_icon && data.cbSize == NOTIFYICONDATA_V1_SIZE && data.hWnd == m_icon->hWnd &&
           data.uID == m_icon->uID;
}

void TrayIconHost::take(const NotifyIconData& data)
{
    if (data.uFlags & NIF_MESSAGE)
        m_icon->callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        m_icon->icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        m_icon->toolTip = tipText(data);
}

void TrayIconHost::showInTrayWhenAvailable()
{
    if (isInTray())
        return;
    const TrayKind tray = availableTray();
    if (tray == TrayKind::StatusNotifier && showAsStatusNotifier()) {
        m_trayPoll.stop();
        return;
    }
    if (tray == TrayKind::XEmbed) {
        m_trayPoll.stop();
        showInXEmbedTray();
        return;
    }
    if (!m_trayPoll.isActive())
        m_trayPoll.start();
}

bool TrayIconHost::showAsStatusNotifier()
{
    m_statusNotifier = std::make_unique<StatusNotifierItem>();
    // Queued: the callback's handler may open menus and modal boxes, which must not run
    // inside the tray's own D-Bus handling.
    connect(m_statusNotifier.get(), &StatusNotifierItem::activated, this,
            &TrayIconHost::handleActivation, Qt::QueuedConnection);
    connect(m_statusNotifier.get(), &StatusNotifierItem::menuRequested, this,
            &TrayIconHost::openMenuAt, Qt::QueuedConnection);
    m_statusNotifier->setContextMenu(m_contextMenu);
    m_statusNotifier->setNeedsAttention(m_needsAttention);
    updateTrayIcon();
    if (!m_statusNotifier->show())
        m_statusNotifier.reset();
    return m_statusNotifier != nullptr;
}

// Qt's own icon, which picks its kind of tray when it is made: only made where no
// StatusNotifierItem host runs, it takes the XEmbed tray. It is given no menu, which Qt
// would pop up itself on every right press, beside the owner's own.
void TrayIconHost::showInXEmbedTray()
{
    m_xembedIcon = std::make_unique<QSystemTrayIcon>();
    // Queued, as for the StatusNotifierItem: not inside the tray's mouse handling.
    connect(m_xembedIcon.get(), &QSystemTrayIcon::activated, this, &TrayIconHost::handleActivation,
            Qt::QueuedConnection);
    updateTrayIcon();
    m_xembedIcon->show();
}

void TrayIconHost::setNeedsAttention(bool needsAttention)
{
    m_needsAttention = needsAttention;
    if (m_statusNotifier)
        m_statusNotifier->setNeedsAttention(needsAttention);
}

void TrayIconHost::updateTrayIcon()
{
    if (m_statusNotifier) {
        m_statusNotifier->setIcon(m_icon->icon);
        m_statusNotifier->setToolTip(m_icon->toolTip);
    }
    if (m_xembedIcon) {
        m_xembedIcon->setIcon(m_icon->icon);
        m_xembedIcon->setToolTip(m_icon->toolTip);
    }
}

void TrayIconHost::openMenuAt(QPoint position)
{
    if (!m_menuPlacement.canOpen()) {
        Q_EMIT menuUnavailable();
        return;
    }
    // The owner opens the menu inside the callback.
    m_menuPlacement.openNextAt(position);
    handleActivation(QSystemTrayIcon::Context);
    m_menuPlacement.forgetPosition();
}

void TrayIconHost::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    const quint32 mouseMessage = m_clicks.mouseMessage(reason, m_clock.elapsed());
    if (m_icon && m_icon->callbackMessage != 0)
        Q_EMIT trayIconMessage(m_icon->uID, mouseMessage);
}

} // namespace nuv
