// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrivateBusDaemon.h"

#include <QDBusConnection>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A D-Bus message bus of the test's own, with no services but those the test gives it, so
// that the only notification service on it is the test's.
class PrivateBus
{
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the bus; with activatedServiceArguments, the bus itself starts the test's
    // notification service with them on the first call to it. False when it does not start.
    bool start(const QStringList& activatedServiceArguments = {});
    QString address() const { return m_bus.address(); }
    // The test's connection to the bus.
    QDBusConnection connection() const { return m_bus.connection(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    nuv::test::PrivateBusDaemon m_bus;
};

// The test's notification service (notification-service.py), started on a bus, with the calls
// it has recorded.
class NotificationService
{
public:
    NotificationService() = default;
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;
    ~NotificationService();

    // False when it does not come up owning the service's name.
    bool start(const QString& busAddress, const QStringList& arguments = {});
    void stop();
    // Sends one command and waits until it is carried out.
    bool command(const QString& line);
    // Sends one command without turning the event loop.
    void send(const QString& line);

    // Every call recorded so far, in order.
    const QList<QJsonObject>& calls() const { return m_calls; }
    QList<QJsonObject> calls(const QString& method) const;
    bool waitForCalls(const QString& method, qsizetype count);

private:
    void read();

    QProcess m_process;
    QList<QJsonObject> m_calls;
    QList<QJsonObject> m_events;
};

// The calls that a service started by the bus has recorded in file.
QList<QJsonObject> recordedCalls(const QString& file, const QString& method);
