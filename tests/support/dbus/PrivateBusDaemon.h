// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace nuv::test {

// A dbus-daemon of the test's own, run from the configuration the test gives it (where it
// listens, its type and policy), and the test's connection to it. Ending it ends the daemon.
class PrivateBusDaemon
{
public:
    PrivateBusDaemon() = default;
    PrivateBusDaemon(const PrivateBusDaemon&) = delete;
    PrivateBusDaemon& operator=(const PrivateBusDaemon&) = delete;
    ~PrivateBusDaemon();

    // Writes config to configPath, starts the daemon on it and connects under a name that
    // begins with connectionPrefix; false when any of that fails.
    bool start(const QString& configPath, const QByteArray& config,
               const QString& connectionPrefix);
    QString address() const { return m_address; }
    QDBusConnection connection() const { return QDBusConnection(m_connectionName); }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
};

// Ends a process: asked first, killed when it has not ended after 5 s.
void stopProcess(QProcess& process);

} // namespace nuv::test
