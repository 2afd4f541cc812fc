// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbeProcess.h"
#include "TurnUntil.h"

// Runs a child program and gathers its stdout line by line in m_lines, which the waits look at.
// start() has to succeed before waitForLine(), which moves m_seen forward so that a line is
// matched once at most. Waiting for lines ends early when the process does. finish() ends the
// child by closing its stdin, or kills it after ten seconds, and the destructor relies on it.
ProbeProcess::~ProbeProcess()
{
    finish();
}

using nuv::test::turnUntil;

bool ProbeProcess::start(const QString& systemBus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Its own, so that Qt has no missing runtime directory to warn about on stderr.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    m_process.setProcessEnvironment(environment);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        // One signal may bring several lines; an unfinished one stays buffered until its end
        // arrives.
        while (m_process.canReadLine())
            m_lines << m_process.readLine().trimmed();
    });
    m_process.start(QStringLiteral(NUV_NETWORK_STATE_PROBE), QStringList());
    if (!waitForLines(1) || !m_lines.first().startsWith("ready "))
        return false;
    m_seen = 1;
    return true;
}

bool ProbeProcess::waitForLine(const QByteArray& line)
{
    // Lines passed over are gone for later waits: after "offline", "online", a wait for "online"
    // leaves m_seen behind both.
    for (;; ++m_seen) {
        if (!waitForLines(m_seen + 1))
            return false;
        if (m_lines.at(m_seen) == line) {
            ++m_seen;
            return true;
        }
    }
}

QByteArray ProbeProcess::finish()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    return m_process.readAllStandardError();
}

bool ProbeProcess::waitForLines(qsizetype count)
{
    return turnUntil([&] {
               return m_lines.size() >= count || m_process.state() == QProcess::NotRunning;
           }) &&
           m_lines.size() >= count;
}
