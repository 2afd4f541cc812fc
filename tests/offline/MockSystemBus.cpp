/*
 * Runs a private dbus-daemon and python-dbusmock services on it, so that code using the system bus
 * can be tested apart from the machine's real one. start() must succeed first: it sets the address
 * and the connection name that addTemplate() and call() rely on. Each template runs as a child
 * process, kept until the destructor stops it.
 */
#include "MockSystemBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUuid>

namespace {

// Anyone may own any name and call anything: the stand-ins need no policy of the real bus.
QByteArray busConfig(const QString& dir)
{
    // With unix:dir the daemon picks the socket's name itself, so the full address is known only
    // from what it prints.
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>system</type>\n"
                          "  <listen>unix:dir=%1</listen>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\"/>\n"
                          "    <allow receive_sender=\"*\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(dir)
        .toUtf8();
}

// Asks politely first and kills after five seconds; the last wait lets the process be reaped
// before its QProcess is destroyed.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

// The condition is tested before the clock, so one that already holds returns at once and one that
// comes true during the last turn still counts. With ms = 25 the tests fall at roughly 0, 10, 20
// and 30 ms, and the last one gives up.
bool turnUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

MockSystemBus::~MockSystemBus()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // Services go before the daemon, so that none loses its bus while still running.
    for (const std::unique_ptr<QProcess>& service : m_services)
        stop(*service);
    stop(m_daemon);
}

bool MockSystemBus::start()
{
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    const QByteArray text = busConfig(m_dir.path());
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly) || config.write(text) != text.size())
        return false;
    config.close();
    // Without forking, the daemon stays the child that m_daemon can stop; its address arrives on
    // descriptor 1, standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return false;
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    // Qt keeps connections by name, so a unique one stops two buses in a process from sharing a
    // connection.
    m_connectionName = QStringLiteral("nuv-mock-system-") + QUuid::createUuid().toString();
    return QDBusConnection::connectToBus(m_address, m_connectionName).isConnected();
}

bool MockSystemBus::addTemplate(const QString& name, const QString& busName)
{
    auto service = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    service->setProcessEnvironment(environment);
    service->setStandardOutputFile(QProcess::nullDevice());
    service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's python3-dbusmock belongs to the system's Python, whatever else is on the PATH.
    service->start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                    QStringLiteral("--template"), name});
    // Moving the pointer leaves the process object where it is, so this reference stays valid.
    QProcess& started = *service;
    m_services.push_back(std::move(service));
    const QDBusConnection bus(m_connectionName);
    // The wait also ends if the process dies early, for instance when the template is missing; the
    // final state check turns that into a failure.
    return turnUntil([&] {
               return started.state() == QProcess::NotRunning ||
                      bus.interface()->isServiceRegistered(busName).value();
           }) &&
           started.state() != QProcess::NotRunning;
}

// An error reply or a timeout gives false; values in a successful reply are dropped.
bool MockSystemBus::call(const QString& service, const QString& path, const QString& interface,
                         const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection(m_connectionName).call(message).type() == QDBusMessage::ReplyMessage;
}
