// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/SingleInstance.h"
#include "QtPrinters.h"
#include "TurnUntil.h"
#include "platform/instance/InstanceDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using nuv::SingleInstance;
using nuv::test::turnUntil;

namespace {

// Gives the fallback folder's expected path, built from the effective user id: for id 1000 under
// /tmp/x it is /tmp/x/nuv-1000. The tests compare against it and also create things at it, so it
// must follow the naming used by instanceDirectory.
QString own(const QTemporaryDir& temporary)
{
    return temporary.filePath(QStringLiteral("nuv-%1").arg(::geteuid()));
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask drops the
// file type bits: a folder's 040700 becomes 0700, which can be compared with a plain octal mode.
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
    // mkdir's mode is cut down by the umask, so chmod sets it again exactly. With a umask of 022,
    // a request for 0777 would otherwise give 0755 and the test would check another case than it
    // names.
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
    // The name must be shorter than sun_path. As address starts zeroed, at least one zero byte
    // then follows the copied name and ends it.
    ASSERT_LT(name.size(), qsizetype(sizeof(address.sun_path)));
    std::copy(name.begin(), name.end(), address.sun_path);
    // bind is what creates the socket file. listen is never called, and close leaves the file
    // behind, so a later connect finds a path that refuses it.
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
    // The captures are references to the caller's arguments. They stay valid because this function
    // does not return before get() has the result. The instance is made, started and destroyed on
    // the worker thread, so the text of problem() is taken before it goes.
    std::future<SecondStart> second = std::async(std::launch::async, [&] {
        SingleInstance instance(directory, key);
        const SingleInstance::Start start = instance.start();
        return SecondStart{start, instance.problem()};
    });
    // Each round waits at most 10 ms and then runs this thread's events, which is when the first
    // instance can accept the connection and answer it. Blocking in get() straight away would
    // leave the second start without an answer.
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
    // With a usable runtime folder the fallback must not even be created.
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

// Each case gets a fresh temporary folder and builds one unsuitable runtime path in it. The
// fallback must then be used, and the problem text must name both the refused path and the folder
// taken instead.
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
             // The target has mode 0700 and would be accepted by its own path, so only the link
             // can be the ground for refusal.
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

// Whatever stands in the way under the usual name is neither used nor changed: every start
// takes the next name, where the next start finds it.
TEST(InstanceDirectory, OneInTheWayIsLeftAloneAndTheNextNameTaken)
{
    struct Case
    {
        const char* name;
        // Puts the obstacle at the given path and returns whether that worked, so a failed set-up
        // stops the test and does not pass for a result.
        std::function<bool(const QString& path)> make;
        const char* reason;
        bool onlyRoot = false;
    };
    // Returns a maker for a folder of the given mode. The inner lambda holds mode by value,
    // because it runs long after the call that received mode has ended.
    const auto folder = [](mode_t mode) {
        return [mode](const QString& path) {
            const QByteArray name = QFile::encodeName(path);
            return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
        };
    };
    const Case cases[] = {
        {"own, open to the group", folder(0750), "has mode 0750"},
        {"own, open to all", folder(0777), "has mode 0777"},
        {"a link to a private one",
         [&folder](const QString& path) {
             // The private target sits beside the usual name, with ".target" added, and the link
             // takes the usual name itself.
             return folder(0700)(path + ".target") && QFile::link(path + ".target", path);
         },
         "is a symbolic link"},
        {"a file",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         },
         "is not a directory"},
        {"another user's",
         [&folder](const QString& path) {
             // The folder has the private mode 0700, which leaves the owner as its only difference
             // from an acceptable one.
             return folder(0700)(path) &&
                    ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         },
         "belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes over this one case with a note. GTEST_SKIP would report the whole test as skipped
        // although the other cases ran.
        if (c.onlyRoot && ::geteuid() != 0) {
            std::cout << "[ NOTE     ] " << c.name
                      << ": not made, only root can give a folder to another user\n";
            continue;
        }
        QTemporaryDir temporary;
        const QString inTheWay = own(temporary);
        ASSERT_TRUE(c.make(inTheWay));
        struct stat before
        {
        };
        ::lstat(QFile::encodeName(inTheWay).constData(), &before);

        const nuv::InstanceDirectory directory =
            nuv::instanceDirectory(QString(), temporary.path());
        // For user id 1000 the usual name is nuv-1000 and the next one nuv-1000.1.
        EXPECT_EQ(directory.path, inTheWay + ".1");
        EXPECT_TRUE(directory.problem.contains(inTheWay + " " + c.reason))
            << directory.problem.toStdString();
        EXPECT_EQ(modeOf(directory.path), 0700u);
        // The second call meets the same obstacle and also the folder made by the first call. It
        // must accept that folder again, or two starts would use different folders and never find
        // each other.
        EXPECT_EQ(nuv::instanceDirectory(QString(), temporary.path()).path, directory.path)
            << "the next start looks elsewhere";
        struct stat after
        {
        };
        ::lstat(QFile::encodeName(inTheWay).constData(), &after);
        // st_mode holds the file type as well as the permissions, so this also notices a file or
        // link that was replaced by a folder.
        EXPECT_EQ(after.st_mode, before.st_mode) << "the one in the way was changed";
        EXPECT_EQ(after.st_uid, before.st_uid);
        // Shows that the folder chosen can really hold a listening instance. The temporary one is
        // gone at the end of this statement.
        EXPECT_EQ(SingleInstance(directory.path, QStringLiteral("key")).start(),
                  SingleInstance::Start::Running);
    }
}

TEST(SingleInstance, ASecondStartOnTheSameKeyHasTheFirstShowItself)
{
    QTemporaryDir temporary;
    SingleInstance first(temporary.path(), QStringLiteral("/home/ann/nuv/pop3c.ini"));
    ASSERT_EQ(first.start(), SingleInstance::Start::Running);
    // 077 selects the bits for group and others, so 0700 and 0600 pass while 0755 leaves 055 and
    // fails.
    EXPECT_EQ(modeOf(first.socketPath()) & 077, 0u) << "others can reach the socket";
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("/home/ann/nuv/pop3c.ini")).start,
              SingleInstance::Start::HandedOver);
    // Counted right after secondStart returns, with no further events run here: the signal has to
    // be out by the time the second start is done.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("/home/ann/nuv/pop3c.ini")).start,
              SingleInstance::Start::HandedOver);
    EXPECT_EQ(shown.size(), 2);

    // Another settings file is another instance.
    SingleInstance other(temporary.path(), QStringLiteral("/home/ann/other/pop3c.ini"));
    // Both instances share a folder, so the key alone has to lead to a different socket path.
    // Otherwise this start would be handed over to the first.
    EXPECT_EQ(other.start(), SingleInstance::Start::Running);
    EXPECT_NE(other.socketPath(), first.socketPath());
    EXPECT_EQ(shown.size(), 2);
}

TEST(SingleInstance, AStaleSocketOfAKilledInstanceIsReplaced)
{
    QTemporaryDir temporary;
    // This instance is never started and serves only to work out the path. The same folder and key
    // give the same path again, so the stale file lands just where the next instance will listen.
    const QString socketPath = SingleInstance(temporary.path(), QStringLiteral("key")).socketPath();
    leaveStaleSocket(socketPath);

    SingleInstance next(temporary.path(), QStringLiteral("key"));
    ASSERT_EQ(next.start(), SingleInstance::Start::Running) << next.problem().toStdString();
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    // Running alone would not prove that the replaced socket works, so another start has to reach
    // the new listener through it.
    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("key")).start,
              SingleInstance::Start::HandedOver);
    EXPECT_EQ(shown.size(), 1);
}

TEST(SingleInstance, AListenerThatGivesNoProperAnswerIsReported)
{
    QTemporaryDir temporary;
    const QString socketPath = SingleInstance(temporary.path(), QStringLiteral("key")).socketPath();
    // A live listener that does not speak the protocol. Unlike the stale socket above, it accepts
    // connections, so its file must not be removed or taken over.
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(socketPath));
    // Runs on the test's thread while secondStart processes events. disconnectFromServer lets the
    // pending bytes go out before it closes, so the second start can read the wrong answer.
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

    // The first request is a complete line with another word. The second is 200 bytes that begin
    // like "show" but hold no line end, so the instance cannot count on a newline ever coming.
    for (const QByteArray& request : {QByteArray("quit\n"), QByteArray(200, 's')}) {
        QLocalSocket client;
        client.connectToServer(first.socketPath());
        // The kernel completes the connection as soon as it is queued at the listener, so this
        // succeeds although the first instance has not run its events yet.
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write(request);
        client.flush();
        // Both ends live on this thread, so every round gives the first instance a turn and then
        // waits up to 10 ms for the client's end to close. After 200 rounds, about 2 s, the loop
        // gives up and the state check below fails.
        for (int i = 0; i < 200 && client.state() == QLocalSocket::ConnectedState; ++i) {
            QCoreApplication::processEvents();
            client.waitForDisconnected(10);
        }
        EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState) << "the stranger stays";
        EXPECT_EQ(client.readAll(), QByteArray());
    }
    EXPECT_EQ(shown.size(), 0);
}

namespace {

// Connects to the socket at path without waiting: a descriptor, or -1 while the listener's
// queue is full.
int connectWithoutWaiting(const QString& path)
{
    // The listener is served by this same thread. A blocking connect on a full queue would
    // therefore wait for an accept that could never come. With SOCK_NONBLOCK it fails at once and
    // the caller can run events.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::copy(name.begin(), name.end(), address.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    ::close(fd);
    return -1;
}

qsizetype openDescriptors()
{
    // QDir::System is needed because many entries are links to sockets and pipes, which a listing
    // without it leaves out. The result is meant for comparing two counts, not as an exact number.
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

} // namespace

// A request that comes while the window is still being made (the keyring's wait), before
// anything is connected to the signal, is kept and delivered once something is.
TEST(SingleInstance, ARequestBeforeTheWindowIsConnectedIsHeardOnceItIs)
{
    QTemporaryDir temporary;
    SingleInstance first(temporary.path(), QStringLiteral("key"));
    ASSERT_EQ(first.start(), SingleInstance::Start::Running);

    // The second start is told that it was heard even though nothing is connected to the signal
    // yet. The request then has to be kept by the first instance.
    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("key")).start,
              SingleInstance::Start::HandedOver);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    // wait() reports only signals that arrive while it runs the event loop, so the kept request
    // must be delivered from there, after the spy has connected.
    EXPECT_TRUE(shown.wait(2000)) << "the request made before the connection was lost";
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown.wait(100)) << "delivered twice";
}

// 2,000 connections that send nothing: the instance holds only a few of them and ends the
// idle ones, and a later start is still answered.
TEST(SingleInstance, IdleConnectionsUseNoMoreThanAFewDescriptorsAndKeepNoStartOut)
{
    constexpr int idle = 2000;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The client ends are open in this process too, so the limit must cover all 2,000 of them. The
    // other 512 leave room for the instance, Qt and the test program: 2,512 in all.
    const rlim_t needed = idle + 512;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed)
        GTEST_SKIP() << "the descriptor limit's hard limit " << limit.rlim_max << " is below "
                     << needed;
    // Copied before the change, since the limit holds for the whole process and is put back for
    // the tests that follow.
    const rlimit before = limit;
    // Raises the soft limit if it is too low and never lowers it: 1024 becomes 2512, while 65536
    // stays.
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, needed);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    QTemporaryDir temporary;
    SingleInstance first(temporary.path(), QStringLiteral("key"), nullptr,
                         std::chrono::milliseconds(500));
    ASSERT_EQ(first.start(), SingleInstance::Start::Running);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    // Taken after start(), so the listening socket is already part of the base count.
    const qsizetype descriptorsBefore = openDescriptors();

    std::vector<int> clients;
    while (clients.size() < std::size_t(idle)) {
        // A result of -1 means the queue is full. Running events lets the instance accept what is
        // waiting, and the loop then tries again until all 2,000 are connected.
        const int fd = connectWithoutWaiting(first.socketPath());
        if (fd >= 0)
            clients.push_back(fd);
        else
            QCoreApplication::processEvents();
    }
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    EXPECT_LE(first.clientCount(), 8u);
    // The test's own ends stay open even where the instance has closed its side, so they are
    // subtracted. With 20 open before and 2,024 now, 2,024 - 2,000 - 20 leaves 4 held by the
    // instance.
    EXPECT_LE(openDescriptors() - qsizetype(clients.size()) - descriptorsBefore, 16)
        << "the instance holds the idle connections";

    EXPECT_EQ(secondStart(temporary.path(), QStringLiteral("key")).start,
              SingleInstance::Start::HandedOver);
    EXPECT_EQ(shown.size(), 1);
    // Those still held are ended once idle for long.
    EXPECT_TRUE(turnUntil([&first] { return first.clientCount() == 0; }, 3000));

    for (const int fd : clients)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

// Only root can run a peer as another user; the socket and its folder are opened up to that
// user here, so that what keeps the stranger out is the check of the peer itself.
TEST(SingleInstance, APeerOfAnotherUserIsNotServed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can connect as another user";
    QTemporaryDir temporary;
    SingleInstance first(temporary.path(), QStringLiteral("key"));
    ASSERT_EQ(first.start(), SingleInstance::Start::Running);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    // QTemporaryDir makes its folder private. 0711 lets another user pass through to a known name,
    // and connecting to a Unix socket also needs write permission on the socket file, hence the
    // next chmod.
    ASSERT_EQ(::chmod(QFile::encodeName(temporary.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(first.socketPath()).constData(), 0777), 0);

    QProcess stranger;
    stranger.setChildProcessModifier([] {
        // The order matters: setgroups and setgid need root's rights, which setuid gives up, so it
        // comes last. A failure ends the child with 3 before python runs, and _exit skips the exit
        // handlers copied from the test program.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    // The script prints what it received. An empty read, shown as b'', means the connection was
    // closed without an answer, and "reset" means it broke while sending or reading. Which one
    // occurs depends on timing, so the test accepts both.
    stranger.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import socket, sys\n"
                                   "s = socket.socket(socket.AF_UNIX)\n"
                                   "s.connect(sys.argv[1])\n"
                                   "try:\n"
                                   "    s.sendall(b'show\\n')\n"
                                   "    sys.stdout.write(repr(s.recv(64)))\n"
                                   "except (BrokenPipeError, ConnectionResetError):\n"
                                   "    sys.stdout.write('reset')\n"),
                    first.socketPath()});
    // Turns the event loop while it waits, because the first instance needs it to deal with the
    // stranger.
    ASSERT_TRUE(turnUntil([&stranger] { return stranger.state() == QProcess::NotRunning; }, 10000));
    const QByteArray problems = stranger.readAllStandardError();
    // Without this, a child that could not change its user, or a script that failed to connect,
    // might be taken for a refused peer.
    EXPECT_EQ(stranger.exitCode(), 0) << problems.toStdString();
    const QByteArray answer = stranger.readAllStandardOutput();
    EXPECT_TRUE(answer == "reset" || answer == "b''")
        << "the stranger was answered: " << answer.toStdString();
    EXPECT_EQ(shown.size(), 0);
}
