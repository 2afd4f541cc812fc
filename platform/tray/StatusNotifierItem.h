// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tray/DBusTrayTypes.h"
#include "platform/tray/ProgramThemeIcon.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

class QMenu;

namespace nuv {

class DBusMenuExporter;

// The program's item for a StatusNotifierItem tray (org.kde.StatusNotifierItem), with its
// menu as com.canonical.dbusmenu, on a session bus connection of its own: the watcher
// (org.kde.StatusNotifierWatcher) is told of it, again whenever a watcher starts, and drops
// it when the item goes and its connection with it. Unlike Qt's own item, it says whether
// it needs attention and gives the program's title and theme icon name.
class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierItem(QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus; false when the bus is not there or refuses it.
    bool show();

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& toolTip);
    void setNeedsAttention(bool needsAttention);
    // The menu that the host draws; none, and the host calls for a context menu instead.
    void setContextMenu(QMenu* menu);

    // What the host reads.
    QString status() const;
    QString iconName() const { return m_iconName; }
    QString iconThemePath() const { return m_themeIcon.themePath(); }
    SniImageList iconPixmap() const { return m_pixmaps; }
    SniToolTip toolTip() const { return {{}, {}, m_toolTip, {}}; }
    // What a screen reader says for the icon: the tip, which tells the state in words.
    QString accessibleDescription() const { return m_toolTip; }
    QString menuPath() const;

Q_SIGNALS:
    // A press on the item as the host reports it.
    void activated(QSystemTrayIcon::ActivationReason reason);
    // The host draws no menu and asks for the item's own at that position on the screen.
    void menuRequested(QPoint position);

    // The picture changed; a blink changes nothing else.
    void iconChanged();
    void toolTipChanged();
    void statusChanged(const QString& status);
    void menuChanged();

private:
    void registerWithWatcher();

    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_serviceName;
    QDBusServiceWatcher m_watcher;
    ProgramThemeIcon m_themeIcon;
    QString m_iconName;
    SniImageList m_pixmaps;
    QString m_toolTip;
    bool m_needsAttention = false;
    std::unique_ptr<DBusMenuExporter> m_menuExporter;
    bool m_shown = false;
};

} // namespace nuv
