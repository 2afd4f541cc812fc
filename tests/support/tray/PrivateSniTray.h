// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace nuv::test {

// A StatusNotifierItem tray of a test's own, started by start-sni-tray.sh from supportDir: its
// own Xvfb, session bus, watcher and host, so that no other test's icon shows in it. It stops
// with the object; dir() is empty when it did not start.
class PrivateSniTray
{
public:
    PrivateSniTray(const QString& supportDir, int startMs) : m_supportDir(supportDir)
    {
        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("NUV_TRAY_SESSION_BUS");
        start.setProcessEnvironment(environment);
        start.start(supportDir + "/start-sni-tray.sh", QStringList());
        start.waitForFinished(startMs);
        for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split('\n')) {
            const QString value = line.section('\'', 1, 1);
            if (line.startsWith("export DISPLAY="))
                m_display = value;
            else if (line.startsWith("export DBUS_SESSION_BUS_ADDRESS="))
                m_bus = value;
            else if (line.startsWith("export NUV_TRAY_DIR="))
                m_dir = value;
        }
    }
    PrivateSniTray(const PrivateSniTray&) = delete;
    PrivateSniTray& operator=(const PrivateSniTray&) = delete;
    ~PrivateSniTray()
    {
        if (!m_dir.isEmpty())
            QProcess::execute(m_supportDir + "/stop-tray.sh", {m_dir});
    }

    QString display() const { return m_display; }
    QString bus() const { return m_bus; }
    QString dir() const { return m_dir; }

private:
    QString m_supportDir;
    QString m_display;
    QString m_bus;
    QString m_dir;
};

} // namespace nuv::test
