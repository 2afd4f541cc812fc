// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The network state's probe program (OfflineProbe.cpp) run on a given system bus, with what
// it has said.
class ProbeProcess
{
public:
    ProbeProcess() = default;
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;
    ~ProbeProcess();

    // Starts it with DBUS_SYSTEM_BUS_ADDRESS set to systemBus and waits until it is ready;
    // false when it does not get there.
    bool start(const QString& systemBus);
    // Whether it reported the network as up when it was ready.
    bool startedOnline() const { return m_lines.value(0) == "ready online"; }
    // Waits until it has printed line (after those already seen when asked).
    bool waitForLine(const QByteArray& line);
    // What it has printed since it was ready.
    QList<QByteArray> linesSinceReady() const { return m_lines.mid(1); }
    // What it wrote on stderr, once it has ended.
    QByteArray finish();

private:
    bool waitForLines(qsizetype count);

    QTemporaryDir m_runtimeDir;
    QProcess m_process;
    QList<QByteArray> m_lines;
    qsizetype m_seen = 0;
};
