// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateBusDaemon.h"

#include <QFile>
#include <QUuid>

namespace nuv::test {

// Runs a dbus-daemon as a child process and holds one named connection to it; start() has to
// succeed before connection() is of use, and the destructor drops the connection before it stops
// the daemon.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

PrivateBusDaemon::~PrivateBusDaemon()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    stopProcess(m_daemon);
}

bool PrivateBusDaemon::start(const QString& configPath, const QByteArray& config,
                             const QString& connectionPrefix)
{
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return false;
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // The daemon prints its address on standard output, so waiting for output is waiting for the
    // line read below.
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return false;
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    // connectToBus hands back the existing connection for a known name, so the UUID keeps
    // instances apart.
    m_connectionName = connectionPrefix + QUuid::createUuid().toString();
    return QDBusConnection::connectToBus(m_address, m_connectionName).isConnected();
}

} // namespace nuv::test
