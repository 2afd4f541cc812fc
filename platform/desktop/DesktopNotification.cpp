// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DesktopNotification.h"

#include "platform/desktop/NotificationIcon.h"
#include "platform/desktop/NotificationLines.h"
#include "platform/desktop/NotificationText.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>

namespace nuv {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

const QString DefaultAction = QStringLiteral("default");
const QString LaunchMailAction = QStringLiteral("launch-mail");

// The service whose popups are too narrow for the body's lines: they go to it folded.
const QString NarrowPopupService = QStringLiteral("lxqt-notificationd");

// The service's own default.
constexpr int ServerExpiry = -1;

// How long the program's end waits for the service to take its notification away.
constexpr int ClosingTimeoutMs = 1000;
// How long a Notify call may take; the program's end waits for one under way, for its id.
constexpr int NotifyTimeoutMs = 5000;

QDBusMessage serviceCall(const QString& method)
{
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

} // namespace

DesktopNotification::DesktopNotification(const Sender& sender, const QDBusConnection& connection,
                                         QObject* parent)
    : DesktopNotifier(parent), m_connection(connection), m_appName(sender.appName)
{
    m_hints.insert(QStringLiteral("desktop-entry"), sender.desktopEntry);
    // The program plays its own sound for new mail.
    m_hints.insert(QStringLiteral("suppress-sound"), true);
    // Every common service shows an image sent inline, and the program's icon is a resource,
    // not a file a service could read.
    if (isThemeIconInstalled(sender.iconName))
        m_appIcon = sender.iconName;
    else if (!sender.image.isNull())
        m_hints.insert(QStringLiteral("image-data"), imageDataHint(sender.image));

    // Signals are taken only from the service's owner: another client on the bus cannot
    // invoke our actions.
    m_connection.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(uint, uint)));
    // A service that restarts knows neither our notification nor, maybe, the same markup.
    auto* watcher = new QDBusServiceWatcher(Service, m_connection,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DesktopNotification::forgetService);
}

DesktopNotification::~DesktopNotification()
{
    // A notification shown just before the end is taken away too, once its id is known.
    if (m_notifyCall) {
        m_notifyCall->waitForFinished();
        const QDBusPendingReply<uint> id = *m_notifyCall;
        if (id.isValid())
            m_id = id.value();
    }
    if (m_id == 0 || !m_connection.isConnected())
        return;
    // Waited for: a message only queued would be lost as the program ends.
    QDBusMessage close = serviceCall(QStringLiteral("CloseNotification"));
    close << m_id;
    close.setAutoStartService(false);
    m_connection.call(close, QDBus::Block, ClosingTimeoutMs);
}

void DesktopNotification::show(const QString& summary, const QString& body)
{
    m_next = Request{true, notificationSummary(summary), notificationBody(body, true),
                     notificationBody(body, false)};
    sendNext();
}

void DesktopNotification::withdraw()
{
    m_next = Request{};
    sendNext();
}

void DesktopNotification::sendNext()
{
    if (m_callUnderWay || !m_next)
        return;
    if (!m_connection.isConnected()) {
        m_next.reset();
        return;
    }
    if (m_next->show && !m_bodyMarkup) {
        askCapabilities();
        return;
    }
    const Request request = std::move(*m_next);
    m_next.reset();
    if (request.show)
        sendNotify(request);
    else
        sendClose();
}

void DesktopNotification::askCapabilities()
{
    m_callUnderWay = true;
    auto* answer =
        new QDBusPendingCallWatcher(m_connection.asyncCall(serviceCall("GetCapabilities")), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, &DesktopNotification::onCapabilities);
}

void DesktopNotification::onCapabilities(QDBusPendingCallWatcher* answer)
{
    answer->deleteLater();
    m_callUnderWay = false;
    const QDBusPendingReply<QStringList> capabilities = *answer;
    if (capabilities.isValid()) {
        m_bodyMarkup = capabilities.value().contains(QStringLiteral("body-markup"));
    } else if (capabilities.error().type() == QDBusError::ServiceUnknown) {
        // No service runs and the bus cannot start one: there is nowhere to show it.
        if (m_next && m_next->show)
            m_next.reset();
    } else {
        // A service that does not say is taken to read markup: escaped text at worst shows
        // its entities, unescaped text could become markup.
        m_bodyMarkup = true;
    }
    if (m_bodyMarkup.has_value())
        askServerInformation();
    else
        sendNext();
}

void DesktopNotification::askServerInformation()
{
    m_callUnderWay = true;
    auto* answer = new QDBusPendingCallWatcher(
        m_connection.asyncCall(serviceCall("GetServerInformation")), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            &DesktopNotification::onServerInformation);
}

void DesktopNotification::onServerInformation(QDBusPendingCallWatcher* answer)
{
    answer->deleteLater();
    m_callUnderWay = false;
    // The first of the four answers is the service's name.
    const QDBusPendingReply<QString> name = *answer;
    m_foldLines = name.isValid() && name.value() == NarrowPopupService;
    sendNext();
}

void DesktopNotification::sendNotify(const Request& request)
{
    const QString& body = *m_bodyMarkup ? request.markupBody : request.plainBody;
    QDBusMessage notify = serviceCall(QStringLiteral("Notify"));
    notify << m_appName << m_id << m_appIcon << request.summary
           << (m_foldLines ? notificationLines(body, *m_bodyMarkup, NotificationBodyLimit) : body)
           << QStringList{DefaultAction, tr("Open"), LaunchMailAction, tr("Launch Mail")} << m_hints
           << ServerExpiry;
    m_callUnderWay = true;
    m_notifyCall = m_connection.asyncCall(notify, NotifyTimeoutMs);
    auto* answer = new QDBusPendingCallWatcher(*m_notifyCall, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, &DesktopNotification::onNotified);
}

void DesktopNotification::onNotified(QDBusPendingCallWatcher* answer)
{
    answer->deleteLater();
    m_callUnderWay = false;
    m_notifyCall.reset();
    const QDBusPendingReply<uint> id = *answer;
    if (id.isValid())
        m_id = id.value();
    sendNext();
}

void DesktopNotification::sendClose()
{
    if (m_id == 0)
        return;
    QDBusMessage close = serviceCall(QStringLiteral("CloseNotification"));
    close << m_id;
    // Nothing to close in a service that is not running.
    close.setAutoStartService(false);
    m_connection.send(close);
    m_id = 0;
}

void DesktopNotification::forgetService()
{
    m_id = 0;
    m_bodyMarkup.reset();
    m_foldLines = false;
}

void DesktopNotification::onActionInvoked(uint id, const QString& action)
{
    if (id == 0 || id != m_id)
        return;
    if (action == DefaultAction)
        Q_EMIT defaultActionInvoked();
    else if (action == LaunchMailAction)
        Q_EMIT launchMailInvoked();
}

void DesktopNotification::onNotificationClosed(uint id, uint)
{
    if (id != 0 && id == m_id)
        m_id = 0;
}

} // namespace nuv
