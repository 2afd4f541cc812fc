// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/StatusNotifierItem.h"

#include "platform/tray/DBusMenuExporter.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMenu>

namespace nuv {

namespace {

// Serves as the service name to watch and call, and as the interface name of the call.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemObjectPath = QStringLiteral("/StatusNotifierItem");
const QString menuObjectPath = QStringLiteral("/MenuBar");
// The path that says the item has no menu of its own.
const QString noMenuPath = QStringLiteral("/NO_DBUSMENU");

// The org.kde.StatusNotifierItem interface over the item.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ iconName)
    // Lists written out in full, as Qt D-Bus finds some types by the names written here.
    Q_PROPERTY(QList<nuv::SniImage> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString IconAccessibleDesc READ accessibleDesc)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<nuv::SniImage> OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString OverlayIconAccessibleDesc READ noName)
    // A host that draws the attention icon while the item needs attention draws the
    // program's own picture, whose blinking shows that mail is waiting. It is given as
    // pictures only: hosts read a name once and keep it, but fetch pictures again with
    // each NewIcon, so the blink needs no signal of its own.
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<nuv::SniImage> AttentionIconPixmap READ iconPixmap)
    Q_PROPERTY(QString AttentionAccessibleDesc READ accessibleDesc)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(nuv::SniToolTip ToolTip READ toolTip)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item), m_item(item)
    {
        connect(item, &StatusNotifierItem::iconChanged, this, &StatusNotifierItemAdaptor::NewIcon);
        // The descriptions are the tip: hosts read them again with the icons.
        connect(item, &StatusNotifierItem::toolTipChanged, this, [this] {
            Q_EMIT NewToolTip();
            Q_EMIT NewIcon();
            Q_EMIT NewAttentionIcon();
        });
        connect(item, &StatusNotifierItem::statusChanged, this,
                &StatusNotifierItemAdaptor::NewStatus);
        connect(item, &StatusNotifierItem::menuChanged, this, &StatusNotifierItemAdaptor::NewMenu);
    }

    QString category() const { return QStringLiteral("Communications"); }
    QString id() const { return QStringLiteral("nuv"); }
    QString title() const { return QStringLiteral("Nuv"); }
    QString status() const { return m_item->status(); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return m_item->iconThemePath(); }
    QDBusObjectPath menu() const { return QDBusObjectPath(m_item->menuPath()); }
    bool itemIsMenu() const { return false; }
    QString iconName() const { return m_item->iconName(); }
    SniImageList iconPixmap() const { return m_item->iconPixmap(); }
    QString accessibleDesc() const { return m_item->accessibleDescription(); }
    QString noName() const { return {}; }
    SniImageList noPixmap() const { return {}; }
    SniToolTip toolTip() const { return m_item->toolTip(); }

public Q_SLOTS:
    void Activate(int, int) { Q_EMIT m_item->activated(QSystemTrayIcon::Trigger); }
    // Hosts that draw no menu of their own ask for one with either call, at the position
    // where the menu is to open.
    void SecondaryActivate(int x, int y) { Q_EMIT m_item->menuRequested(QPoint(x, y)); }
    void ContextMenu(int x, int y) { Q_EMIT m_item->menuRequested(QPoint(x, y)); }
    void Scroll(int, const QString&) {}

Q_SIGNALS:
    void NewIcon();
    void NewAttentionIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewMenu();

private:
    StatusNotifierItem* m_item;
};

// Counts the items made in this process and is not lowered when one goes, so the names built from
// it do not repeat.
int itemCount = 0;

} // namespace

// Each item has a connection of its own, because the object paths are fixed and two items on one
// connection would collide. The first item of process 1234 uses the connection "nuv-tray-item-1"
// and the service "org.kde.StatusNotifierItem-1234-1". Members are initialised in the order of
// their declaration, so m_connectionName must be declared before m_connection and m_serviceName,
// which depend on it and on the raised count.
StatusNotifierItem::StatusNotifierItem(QObject* parent)
    : QObject(parent), m_connectionName(QStringLiteral("nuv-tray-item-%1").arg(++itemCount)),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)),
      m_serviceName(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(itemCount)),
      m_themeIcon(QCoreApplication::applicationDirPath())
{
    registerDBusTrayTypes();
    new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_shown) {
        m_connection.unregisterObject(menuObjectPath);
        m_connection.unregisterObject(itemObjectPath);
        m_connection.unregisterService(m_serviceName);
    }
    // Only drops the name from Qt's list of connections; m_connection still refers to the
    // connection until the members are destroyed.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

// True means that the item is exported on the bus, not that a host displays it. After false the
// item is not shown, and show can be called again.
bool StatusNotifierItem::show()
{
    if (m_shown)
        return true;
    if (!m_connection.isConnected() || !m_connection.registerService(m_serviceName))
        return false;
    if (!m_connection.registerObject(itemObjectPath, this, QDBusConnection::ExportAdaptors)) {
        // Gives the name back, so that a failed attempt leaves nothing registered.
        m_connection.unregisterService(m_serviceName);
        return false;
    }
    m_shown = true;
    if (m_menuExporter)
        m_connection.registerObject(menuObjectPath, m_menuExporter.get(),
                                    QDBusConnection::ExportAdaptors);
    // A watcher that starts later, or again, has not heard of the item.
    m_watcher.setConnection(m_connection);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    m_watcher.addWatchedService(watcherService);
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierItem::registerWithWatcher);
    // A watcher that is already running causes no serviceRegistered signal, so the item also
    // registers right away.
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    QString name = m_themeIcon.nameFor(icon);
    SniImageList pixmaps = sniImages(icon);
    if (name == m_iconName && pixmaps == m_pixmaps)
        return;
    m_iconName = std::move(name);
    m_pixmaps = std::move(pixmaps);
    Q_EMIT iconChanged();
}

void StatusNotifierItem::setToolTip(const QString& toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    Q_EMIT toolTipChanged();
}

void StatusNotifierItem::setNeedsAttention(bool needsAttention)
{
    if (needsAttention == m_needsAttention)
        return;
    m_needsAttention = needsAttention;
    Q_EMIT statusChanged(status());
}

// The exporter is replaced but the menu stays the caller's. The old exporter leaves the bus first,
// because the new one takes the same path and registerObject fails on an occupied one. Null
// removes the menu, and menuPath then gives noMenuPath.
void StatusNotifierItem::setContextMenu(QMenu* menu)
{
    if (m_shown && m_menuExporter)
        m_connection.unregisterObject(menuObjectPath);
    m_menuExporter.reset(menu ? new DBusMenuExporter(menu) : nullptr);
    if (m_shown && m_menuExporter)
        m_connection.registerObject(menuObjectPath, m_menuExporter.get(),
                                    QDBusConnection::ExportAdaptors);
    Q_EMIT menuChanged();
}

QString StatusNotifierItem::status() const
{
    return m_needsAttention ? QStringLiteral("NeedsAttention") : QStringLiteral("Active");
}

QString StatusNotifierItem::menuPath() const
{
    return m_menuExporter ? menuObjectPath : noMenuPath;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage registration = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    // Named by its object path, the watcher taking this connection's unique name as the bus
    // name. GNOME's AppIndicator extension, given a well-known name instead, watches that
    // name too; the watch's first report resets the item's Id and Menu in its cache while
    // it is still reading them, it then fails ("Argument two may not be null") and drops
    // the item, so that the icon never shows.
    registration << itemObjectPath;
    m_connection.asyncCall(registration);
}

} // namespace nuv

#include "StatusNotifierItem.moc"
