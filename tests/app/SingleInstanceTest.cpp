// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/SingleInstance.h"
#include "QtPrinters.h"
#include "platform/instance/InstanceDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using nuv::SingleInstance;

namespace {

QString own(const QTemporaryDir& temporary)
{
    return temporary.filePath(QStringLiteral("nuv-%1").arg(::geteuid()));
}

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

QString makeDirectory(const QTemporaryDir& temporary, const char* name, mode_t mode)
{
    const QString path = temporary.filePath(QLatin1String(name));
    ::mkdir(QFile::encodeName(path).constData(), mode);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// What a killed instance leaves: a socket file that nobody listens on.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(name.size(), qsizetype(sizeof(address.sun_path)));
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

struct SecondStart
{
    SingleInstance::Start start;
    QString problem;
};

// A second start runs on a thread of its own, since its wait for the answer would hold up
// the first's event loop on this one.
SecondStart secondStart(const QString& directory, const QString& key)
{
    std::future<SecondStart> second = std::async(std::launch::async, [&] {
        SingleInstance instance(directory, key);
        const SingleInstance::Start start = instance.start();
        return SecondStart{start, instance.problem()};
    });
    while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return second.get();
}

} // namespace

TEST(InstanceDirectory, APrivateRuntimeDirectoryIsUsed)
{
    QTemporaryDir temporary;
    const QString runtime = makeDirectory(temporary, "run", 0700);
    const nuv::InstanceDirectory directory = nuv::instanceDirectory(runtime, temporary.path());
    EXPECT_EQ(directory.path, runtime);
    EXPECT_EQ(directory.problem, QString());
    EXPECT_FALSE(QFile::exists(own(temporary)));
}

TEST(InstanceDirectory, WithoutARuntimeDirectoryAPrivateOneOfItsOwnIsMade)
{
    QTemporaryDir temporary;
    const nuv::InstanceDirectory directory = nuv::instanceDirectory(QString(), temporary.path());
    EXPECT_EQ(directory.path, own(temporary));
    EXPECT_EQ(directory.problem, QString());
    EXPECT_EQ(modeOf(directory.path), 0700u);
    // The next start finds the same one.
    EXPECT_EQ(nuv::instanceDirectory(QString(), temporary.path()).path, directory.path);
}

TEST(InstanceDirectory, ARuntimeDirectoryOthersCanReachIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<QString(const QTemporaryDir&)> runtime;
    };
    const Case cases[] = {
        {"open to the group", [](auto& t) { return makeDirectory(t, "run", 0750); }},
        {"open to others", [](auto& t) { return makeDirectory(t, "run", 0701); }},
        {"a relative path", [](auto&) { return QStringLiteral("run"); }},
        {"a link to a private one",
         [](auto& t) {
             const QString link = t.filePath(QStringLiteral("link"));
             QFile::link(makeDirectory(t, "run", 0700), link);
             return link;
         }},
        {"missing", [](auto& t) { return t.filePath(QStringLiteral("missing")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QString runtime = c.runtime(temporary);
        const nuv::InstanceDirectory directory = nuv::instanceDirectory(runtime, temporary.path());
        EXPECT_EQ(directory.path, own(temporary));
        EXPECT_TRUE(directory.problem.contains(runtime)) << directory.problem.toStdString();
        EXPECT_TRUE(directory.problem.contains(own(temporary)));
    }
}

TEST(InstanceDirectory, AnOwnDirectoryOthersCanReachIsNotTaken)
{
    QTemporaryDir temporary;
    ::mkdir(QFile::encodeName(own(temporary)).constData(), 0700);
    ::chmod(QFile::encodeName(own(temporary)).constData(), 0777);
    const nuv::InstanceDirectory directory = nuv::instanceDirectory(QString(), temporary.path());
    EXPECT_EQ(directory.path, QString());
    EXPECT_TRUE(directory.problem.contains(own(temporary)));
    EXPECT_EQ(SingleInstance(directory.path, QStringLiteral("key")).start(),
              SingleInstance::Start::Alone);
}

TEST(SingleInstance, ASecondStartOnTheSameKeyHasTheFirstShowItself)
{
    QTemporaryDir temporary;
    SingleInstance first(temporary.path(), QStringLiteral("/home/ann/nuv/pop3c.ini"));
    ASSERT_EQ(first.start(), SingleInstance::Start::Running);
    EXPECT_EQ(modeOf(first.socketPath()) & 077, 0u) << "others can reach the socket";
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("/home/ann/nuv/pop3c.ini")).start,
              SingleInstance::Start::HandedOver);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("/home/ann/nuv/pop3c.ini")).start,
              SingleInstance::Start::HandedOver);
    EXPECT_EQ(shown.size(), 2);

    // Another settings file is another instance.
    SingleInstance other(temporary.path(), QStringLiteral("/home/ann/other/pop3c.ini"));
    EXPECT_EQ(other.start(), SingleInstance::Start::Running);
    EXPECT_NE(other.socketPath(), first.socketPath());
    EXPECT_EQ(shown.size(), 2);
}

TEST(SingleInstance, AStaleSocketOfAKilledInstanceIsReplaced)
{
    QTemporaryDir temporary;
    const QString socketPath = SingleInstance(temporary.path(), QStringLiteral("key")).socketPath();
    leaveStaleSocket(socketPath);

    SingleInstance next(temporary.path(), QStringLiteral("key"));
    ASSERT_EQ(next.start(), SingleInstance::Start::Running) << next.problem().toStdString();
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("key")).start,
              SingleInstance::Start::HandedOver);
    EXPECT_EQ(shown.size(), 1);
}

TEST(SingleInstance, AListenerThatGivesNoProperAnswerIsReported)
{
    QTemporaryDir temporary;
    const QString socketPath = SingleInstance(temporary.path(), QStringLiteral("key")).socketPath();
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(socketPath));
    QObject::connect(&stranger, &QLocalServer::newConnection, [&stranger] {
        QLocalSocket* client = stranger.nextPendingConnection();
        client->write("no\n");
        client->disconnectFromServer();
    });

    const SecondStart next = secondStart(temporary.path(), QStringLiteral("key"));
    EXPECT_EQ(next.start, SingleInstance::Start::Unanswered);
    EXPECT_TRUE(next.problem.contains(socketPath)) << next.problem.toStdString();
    EXPECT_TRUE(stranger.isListening()) << "the answering socket was taken away";
}

TEST(SingleInstance, ARequestOtherThanShowIsIgnored)
{
    QTemporaryDir temporary;
    SingleInstance first(temporary.path(), QStringLiteral("key"));
    ASSERT_EQ(first.start(), SingleInstance::Start::Running);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    for (const QByteArray& request : {QByteArray("quit\n"), QByteArray(200, 's')}) {
        QLocalSocket client;
        client.connectToServer(first.socketPath());
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write(request);
        client.flush();
        for (int i = 0; i < 200 && client.state() == QLocalSocket::ConnectedState; ++i) {
            QCoreApplication::processEvents();
            client.waitForDisconnected(10);
        }
        EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState) << "the stranger stays";
        EXPECT_EQ(client.readAll(), QByteArray());
    }
    EXPECT_EQ(shown.size(), 0);
}
