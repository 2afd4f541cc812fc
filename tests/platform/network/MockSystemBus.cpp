// SPDX-License-Identifier: GPL-3.0-or-later
#include "MockSystemBus.h"
#include "TurnUntil.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

using nuv::test::turnUntil;

namespace {

// Anyone may own any name and call anything: the stand-ins need no policy of the real bus.
QByteArray busConfig(const QString& dir)
{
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

} // namespace

// The body runs before any member is destroyed, so the services are stopped while their bus is
// still there. After it the members go in reverse order: the processes, the bus, then the
// directory.
MockSystemBus::~MockSystemBus()
{
    for (const std::unique_ptr<QProcess>& service : m_services)
        nuv::test::stopProcess(*service);
}

bool MockSystemBus::start()
{
    // The order matters: without a valid directory there is no place for the configuration file,
    // nor for the socket that the configuration puts in the same directory.
    return m_dir.isValid() &&
           m_bus.start(m_dir.filePath(QStringLiteral("bus.conf")), busConfig(m_dir.path()),
                       QStringLiteral("nuv-mock-system-"));
}

bool MockSystemBus::addTemplate(const QString& name, const QString& busName)
{
    auto service = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The template runs with --system, and this variable is what leads it to the private bus
    // instead of the machine's own. The address is read here, so start() must have succeeded
    // before.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus.address());
    service->setProcessEnvironment(environment);
    service->setStandardOutputFile(QProcess::nullDevice());
    // Errors of the service show up in the test's own stderr, while its stdout is discarded.
    service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's python3-dbusmock belongs to the system's Python, whatever else is on the PATH.
    service->start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                    QStringLiteral("--template"), name});
    // Refers to the process itself, not to the pointer that is moved next, so it stays valid when
    // the vector grows.
    QProcess& started = *service;
    // Stored before the wait, so that the destructor stops the process even when the name never
    // appears.
    m_services.push_back(std::move(service));
    const QDBusConnection bus = m_bus.connection();
    // The wait also ends when the process has exited, so a template that cannot start does not
    // hold up the test. The state is therefore looked at once more afterwards: an ended process is
    // a failure too.
    return turnUntil([&] {
               return started.state() == QProcess::NotRunning ||
                      bus.interface()->isServiceRegistered(busName).value();
           }) &&
           started.state() != QProcess::NotRunning;
}

bool MockSystemBus::call(const QString& service, const QString& path, const QString& interface,
                         const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Blocks until the answer is there. An error reply and a timeout both come back as an
    // ErrorMessage, hence false.
    return m_bus.connection().call(message).type() == QDBusMessage::ReplyMessage;
}
