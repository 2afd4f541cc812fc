// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notification ends with Nuv, seen from a notification service of the test's own
// on a bus of the test's own: Close takes it away, and so does SIGTERM to the program.
#include "NotificationTestBus.h"
#include "Pop3FixtureServer.h"
#include "TurnUntil.h"
#include "WindowHarness.h"
#include "platform/desktop/DesktopNotification.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

DesktopNotification::Sender sender()
{
    return {u"Nuv"_s, u"nuv"_s, u"nuv"_s, QImage()};
}

// The ids of the notifications that the service was asked to close.
QList<int> closed(const NotificationService& service)
{
    // Ids stay in call order and repeats are kept, so comparing the result with a one-element list
    // also shows that no second close was asked for.
    QList<int> ids;
    for (const QJsonObject& call : service.calls(u"CloseNotification"_s))
        ids << call.value("id").toInt();
    return ids;
}

class NotificationEnd : public ::testing::Test
{
protected:
    // The bus comes first because the service is given its address. A failed ASSERT here also
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
        ASSERT_TRUE(service.start(bus.address())) << "notification-service.py did not start";
    }

    // Members are destroyed in reverse order, so the service goes before the bus it is connected
    // to.
    PrivateBus bus;
    NotificationService service;
};

} // namespace

TEST_F(NotificationEnd, CloseTakesTheNotificationAway)
{
    WindowHarness harness;
    harness.writeSettings("[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                          "Password=secret\nSound=None\n");
    harness.pop().mailbox = {{{{u"Subject"_s, u"waiting"_s}}}};
    harness.notifier = std::make_unique<DesktopNotification>(sender(), bus.connection());
    TfrmPOP3& window = harness.start();
    drainEvents();
    ASSERT_TRUE(service.waitForCalls(u"Notify"_s, 1));
    const int id = service.calls(u"Notify"_s).first().value("id").toInt();

    // Close ends the event loop; the program's end takes the window with it.
    QTimer::singleShot(0, window.popTaskClose, &QAction::trigger);
    // The zero timer fires only once exec() is running; triggered earlier, Close would ask a loop
    // that has not started to quit, and exec() would then not return.
    ASSERT_EQ(QCoreApplication::exec(), 0);
    harness.destroy();

    // The service runs in another process, so its record of the call can lag behind destroy().
    ASSERT_TRUE(service.waitForCalls(u"CloseNotification"_s, 1));
    EXPECT_EQ(closed(service), QList<int>{id});
}

TEST_F(NotificationEnd, SigtermEndsTheProgramAndTakesTheNotificationAway)
{
    Pop3FixtureServer::Script script;
    // One waiting message gives the program's check something to notify about.
    script.messages = {"Subject: waiting\r\n\r\nbody\r\n"};
    Pop3FixtureServer server(script);
    // The program with its settings beside it, as installed.
    QTemporaryDir dir;
    const QString program = dir.filePath(u"nuv"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NUV_PROGRAM), program));
    QFile ini(dir.filePath(u"pop3c.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[POP3Client]\nFrequency=60\nServer=" + server.address().toUtf8() +
              "\nUser=alice\nPassword=secret\nSound=None\n");
    // Closing flushes the text to disk before the program starts and reads it.
    ini.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"runtime"_s));
    // The XDG rules want the runtime directory to be accessible to its owner alone.
    QFile::setPermissions(dir.filePath(u"runtime"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The child keeps the ordinary environment but has no display, talks to the test's session bus
    // instead of the desktop's, and has its home and data directories inside the temporary one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    environment.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"runtime"_s));
    environment.insert(u"HOME"_s, dir.path());
    environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    QProcess nuv;
    nuv.setProcessEnvironment(environment);
    nuv.start(program, {});
    ASSERT_TRUE(nuv.waitForStarted());
    ASSERT_TRUE(service.waitForCalls(u"Notify"_s, 1)) << nuv.readAllStandardError().toStdString();
    const int id = service.calls(u"Notify"_s).first().value("id").toInt();

    ::kill(pid_t(nuv.processId()), SIGTERM);
    // Turning the event loop while waiting, instead of blocking, lets objects of this process go
    // on working until the program has ended.
    ASSERT_TRUE(turnUntil([&] { return nuv.state() == QProcess::NotRunning; }, 10000));
    // Death by an unhandled SIGTERM would be reported as CrashExit, so NormalExit with code 0
    // shows that the program caught the signal and left in an orderly way.
    EXPECT_EQ(nuv.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nuv.exitCode(), 0);
    ASSERT_TRUE(service.waitForCalls(u"CloseNotification"_s, 1));
    EXPECT_EQ(closed(service), QList<int>{id});
}
