#include "platform/tray/TrayIconHost.h"

#include "platform/tray/TrayAvailability.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <algorithm>

namespace nuv {

namespace {

// A panel that starts after the program is looked for this often until it is there.
constexpr int trayPollIntervalMs = 3000;

// Qt shows an icon in an XEmbed tray through a top-level widget of its own, docked into the
// tray; a StatusNotifierItem is drawn by its host and has no widget here.
bool hasXEmbedIconWidget()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
        return widget->inherits("QSystemTrayIconSys");
    });
}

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
        m_trayIcon.reset();
        m_menuDrawnByTray = false;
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
    exportContextMenu();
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

// QSystemTrayIcon picks its kind of tray (StatusNotifierItem or XEmbed) when it is
// constructed, so it is made only once a tray is there.
void TrayIconHost::showInTrayWhenAvailable()
{
    if (m_trayIcon)
        return;
    if (!isTrayAvailable()) {
        if (!m_trayPoll.isActive())
            m_trayPoll.start();
        return;
    }
    m_trayPoll.stop();
    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    // Queued: the callback's handler may open menus and modal boxes, which must not run
    // inside the tray's own mouse or D-Bus handling.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, &TrayIconHost::handleActivation,
            Qt::QueuedConnection);
    updateTrayIcon();
    // Qt picks the kind of tray when the icon is constructed but shows which one only once
    // it is shown. A menu set before then is part of the item a StatusNotifierItem host
    // first reads; on an XEmbed tray Qt would pop it up itself on every right press, beside
    // the owner's own, so there it is taken away again before any click can come.
    m_menuDrawnByTray = true;
    exportContextMenu();
    m_trayIcon->show();
    m_menuDrawnByTray = !hasXEmbedIconWidget();
    exportContextMenu();
}

void TrayIconHost::exportContextMenu()
{
    if (m_trayIcon)
        m_trayIcon->setContextMenu(m_menuDrawnByTray ? m_contextMenu.data() : nullptr);
}

void TrayIconHost::updateTrayIcon()
{
    if (!m_trayIcon)
        return;
    m_trayIcon->setIcon(m_icon->icon);
    m_trayIcon->setToolTip(m_icon->toolTip);
}

void TrayIconHost::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    const quint32 mouseMessage = m_clicks.mouseMessage(reason, m_clock.elapsed());
    if (m_icon && m_icon->callbackMessage != 0)
        Q_EMIT trayIconMessage(m_icon->uID, mouseMessage);
}

} // namespace nuv
