// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QImage>
#include <QVariantMap>
#include <optional>

class QDBusPendingCallWatcher;

namespace nuv {

// The notification through the freedesktop notification service (org.freedesktop.Notifications)
// on a D-Bus connection, the session bus by default. Every call to the service is
// asynchronous; a service that is missing, or goes away, makes them fail quietly, and one that
// comes later (or is started by the bus on the first call) is used from then on. One call is
// under way at a time and a request made meanwhile waits for its answer, a later request
// replacing an earlier waiting one, so that each show knows the id it replaces. A notification
// that the service reports closed (by the user, or because it expired) is forgotten: the next
// show makes a new one rather than replacing an id the service no longer holds. The
// notification ends with the object: nothing would answer its actions afterwards.
class DesktopNotification : public DesktopNotifier
{
    Q_OBJECT

public:
    struct Sender
    {
        QString appName;
        // The program's desktop file, without ".desktop".
        QString desktopEntry;
        // The program's icon in the desktop's icon theme, named where it is installed...
        QString iconName;
        // ...and otherwise sent with every notification as its image.
        QImage image;
    };

    explicit DesktopNotification(const Sender& sender,
                                 const QDBusConnection& connection = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);
    ~DesktopNotification() override;

    void show(const QString& summary, const QString& body) override;
    void withdraw() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Request
    {
        bool show = false;
        QString summary;
        QString markupBody;
        QString plainBody;
    };

    void sendNext();
    void askCapabilities();
    void onCapabilities(QDBusPendingCallWatcher* answer);
    void askServerInformation();
    void onServerInformation(QDBusPendingCallWatcher* answer);
    void sendNotify(const Request& request);
    void onNotified(QDBusPendingCallWatcher* answer);
    void sendClose();
    void forgetService();

    QDBusConnection m_connection;
    QString m_appName;
    QString m_appIcon;
    QVariantMap m_hints;
    std::optional<Request> m_next;
    // Whether the service reads the body as markup; unknown until it is asked.
    std::optional<bool> m_bodyMarkup;
    // Whether the service's popups need the body's lines folded (see notificationLines).
    bool m_foldLines = false;
    bool m_callUnderWay = false;
    // The Notify call under way, whose answer the program's end still needs for the id.
    std::optional<QDBusPendingCall> m_notifyCall;
    // The id of the notification this program shows now; 0 for none.
    uint m_id = 0;
};

} // namespace nuv
