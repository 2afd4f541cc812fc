// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationTestBus.h"
#include "TurnUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using nuv::test::turnUntil;

namespace {

// Runs a private message bus and, on it, a script that plays the notification service. The script
// is started either by the test, through NotificationService, or by the bus on the first call,
// through a service file that PrivateBus writes. In the first case, commands go to its standard
// input one per line, and JSON lines come back that read() sorts into calls and events while the
// waiting methods turn the event loop. In the second there is no pipe, and recordedCalls() reads a
// file instead.
const QString ServiceScript = QStringLiteral(NUV_NOTIFICATION_SERVICE);

// A session bus that reads services only from its own directory, never the system's.
QByteArray busConfig(const QString& dir)
{
    // The directory fills both places marked %1: the socket is created there, and services are
    // looked up below it.
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:dir=%1</listen>\n"
                          "  <servicedir>%1/services</servicedir>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(dir)
        .toUtf8();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure too, so the bus never starts with half a file.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

bool PrivateBus::start(const QStringList& activatedServiceArguments)
{
    const QString dir = m_dir.path();
    // The directory is made even when no service goes into it, because the configuration names it.
    if (!m_dir.isValid() || !QDir(dir).mkpath(QStringLiteral("services")))
        return false;
    if (!activatedServiceArguments.isEmpty()) {
        // The arguments are joined by spaces without quoting, so none of them may contain one.
        const QString exec = (QStringList{ServiceScript} + activatedServiceArguments).join(' ');
        if (!writeFile(m_dir.filePath(QStringLiteral("services/notifications.service")),
                       QStringLiteral("[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                                      "Exec=%1\n")
                           .arg(exec)
                           .toUtf8()))
            return false;
    }
    return m_bus.start(m_dir.filePath(QStringLiteral("bus.conf")), busConfig(dir),
                       QStringLiteral("nuv-desktop-test-"));
}

NotificationService::~NotificationService()
{
    stop();
}

void NotificationService::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits for the process to be gone, since kill() only asks for its end.
        m_process.waitForFinished();
    }
}

bool NotificationService::start(const QString& busAddress, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sends the script to the private bus instead of the user's session bus, whose address it
    // would inherit.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.remove(QStringLiteral("DBUS_STARTER_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    // Errors of the script show up in the test's output and stay out of the JSON lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
    m_process.start(ServiceScript, arguments);
    // A script that exits early ends the wait at once, without using up the time-out. Its first
    // event has to be "ready"; anything else counts as a failed start.
    return turnUntil([this] {
               return !m_events.isEmpty() || m_process.state() == QProcess::NotRunning;
           }) &&
           !m_events.isEmpty() && m_events.first().value("event") == QStringLiteral("ready");
}

void NotificationService::send(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten();
}

bool NotificationService::command(const QString& line)
{
    // Taken before sending, so that an event read while send() blocks still counts. Whichever
    // event comes next is taken as the answer, so commands have to go one at a time.
    const qsizetype before = m_events.size();
    send(line);
    return turnUntil([this, before] { return m_events.size() > before; });
}

QList<QJsonObject> NotificationService::calls(const QString& method) const
{
    QList<QJsonObject> found;
    for (const QJsonObject& call : m_calls) {
        if (call.value("call") == method)
            found << call;
    }
    return found;
}

bool NotificationService::waitForCalls(const QString& method, qsizetype count)
{
    // count is the least total of such calls since the start, not the number of new ones.
    return turnUntil([&] { return calls(method).size() >= count; });
}

void NotificationService::read()
{
    // An incomplete line stays in the buffer until the rest of it arrives. Text that is not a JSON
    // object becomes an empty object and lands among the events.
    while (m_process.canReadLine()) {
        const QJsonObject line = QJsonDocument::fromJson(m_process.readLine()).object();
        (line.contains("call") ? m_calls : m_events) << line;
    }
}

QList<QJsonObject> recordedCalls(const QString& file, const QString& method)
{
    QFile records(file);
    QList<QJsonObject> found;
    // No file yet means no calls yet, so a caller can ask again until the service has started.
    if (!records.open(QIODevice::ReadOnly))
        return found;
    while (!records.atEnd()) {
        // A line still being written does not parse and is skipped; the next reading, from the
        // start of the file, finds it whole.
        const QJsonObject call = QJsonDocument::fromJson(records.readLine()).object();
        if (call.value("call") == method)
            found << call;
    }
    return found;
}
