// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoState.h"
#include "platform/ini/IniFile.h"
#include "platform/protect/KeyFileStore.h"
#include "platform/protect/PasswordSealer.h"
#include "platform/protect/SecretServiceKeyStore.h"
#include "tests/support/pop3/SessionDriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

using nuv::demo::loopbackPort;

const QString section = QStringLiteral("POP3Client");

// Gives the permission bits, or 0 if the file cannot be examined, so a missing file fails a
// comparison with 0600. The mask drops the file type: a regular file's 0100600 becomes 0600, while
// set-id and sticky bits would stay and show up as a difference.
mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Tries the TCP connection alone, without reading a greeting, and gives up after a second. The
// socket closes when it goes out of scope.
bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Polls every 50 ms for about ten seconds. The condition is tested before the deadline, so it gets
// at least one try; a slow condition can stretch the total, as the deadline is looked at only
// between tries.
bool eventually(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// An unreadable file and an empty one both give an empty array, so equal contents alone do not
// prove that a file is there.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// scripts/demo-mailbox on a build tree of its own, holding only the demo program, with a
// stand-in for Nuv that prints its pid and waits; the sealing key file is the tree's own too.
class DemoRun : public ::testing::Test
{
protected:
    struct Run
    {
        std::unique_ptr<QProcess> script;
        pid_t program = 0;
    };

    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_build.path()).mkpath("demo"));
        ASSERT_TRUE(QFile::link(NUV_DEMO_MAILBOX, m_build.filePath("demo/nuv-demo-mailbox")));
    }

    QString settingsPath() const { return m_build.filePath("pop3c.ini"); }
    QString statePath() const { return m_build.filePath("demo/demo-mailbox.state"); }
    // Opens the file anew for each call, so it sees what the script has written meanwhile. The
    // default tells a missing key from one with an empty value, such as Application.
    QString setting(const char* key) const
    {
        return nuv::IniFile(settingsPath()).ReadString(section, key, "<absent>");
    }

    // Returns without waiting, so the caller has to wait for output or for the end. XDG_DATA_HOME
    // points into the tree, which keeps the key file away from the user's own; password() looks in
    // the same place.
    std::unique_ptr<QProcess> script(const QStringList& arguments) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", m_build.filePath("data"));
        process->setProcessEnvironment(environment);
        process->start("bash", QStringList{NUV_DEMO_SCRIPT} + arguments);
        return process;
    }

    // Returns once the stand-in runs, that is once the demo is ready.
    Run startRun(const QString& standIn = "echo $$; exec sleep 60")
    {
        // The shell prints its own pid, and exec keeps that pid for sleep, so the number read
        // below is the process to signal.
        Run run{script({"run", m_build.path(), "sh", "-c", standIn}), 0};
        const QDeadlineTimer deadline(20000);
        // Ends on a full line, on the script's exit or after 20 seconds. Waiting in slices of 100
        // ms lets the loop notice a script that exits without printing.
        while (!run.script->canReadLine() && run.script->state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            run.script->waitForReadyRead(100);
        // No line, or one that is not a number, gives 0.
        run.program = pid_t(run.script->readLine().trimmed().toInt());
        return run;
    }

    static void endRun(Run& run)
    {
        ::kill(run.program, SIGTERM);
        EXPECT_TRUE(run.script->waitForFinished(10000));
    }

    // Gives the script's exit code, where 0 means yes as in the shell.
    int wanted() const
    {
        auto process = script({"wanted", m_build.path()});
        process->waitForFinished(20000);
        return process->exitCode();
    }

    // Unseals with the secret service or the key file below the tree's data directory. The stores
    // are pushed one by one because an initializer list would have to copy the unique_ptrs. On
    // failure the marker text is returned, with which a login is refused and the test fails.
    QString password(const QString& sealed)
    {
        std::vector<std::unique_ptr<nuv::KeyStore>> stores;
        stores.push_back(std::make_unique<nuv::SecretServiceKeyStore>());
        stores.push_back(std::make_unique<nuv::KeyFileStore>(m_build.filePath("data/nuv")));
        return nuv::PasswordSealer(std::move(stores)).unseal(sealed).value_or("<not unsealed>");
    }

    // Connects with nothing but what the settings file says, so it passes only if server, user and
    // sealed password fit the running demo. Six is the number of sample messages.
    void expectMailReachable()
    {
        nuv::pop3::TPOP pop;
        nuv::test::SessionDriver driver(pop);
        driver.keepData = false;
        EXPECT_TRUE(
            driver.runCheck(setting("Server"), setting("User"), password(setting("Password"))));
        EXPECT_TRUE(driver.errors.isEmpty());
        EXPECT_EQ(driver.transfers.size(), 6);
    }

    QTemporaryDir m_build;
};

TEST_F(DemoRun, FirstRunWritesSettingsThatReachTheDemo)
{
    Run run = startRun();
    // Without a pid the test must stop here: endRun would call kill with 0, which signals the
    // test's own process group.
    ASSERT_GT(run.program, 0) << run.script->readAllStandardError().toStdString();

    QStringList keys;
    // Takes the text before the first '=' of each line, so a value that itself contains '=' does
    // no harm, and the section line is left out. The comparison covers the order of the keys as
    // well.
    for (const QByteArray& line : contents(settingsPath()).split('\n'))
        if (line.contains('='))
            keys.append(QString::fromLatin1(line.split('=').first()));
    EXPECT_EQ(keys, QStringList({"Frequency", "Application", "Server", "User", "Password", "Sound",
                                 "Animation", "Deletion", "From", "Date", "Priority"}));
    const std::pair<const char*, const char*> values[] = {
        {"Frequency", "1"}, {"Application", ""},   {"User", "demo"},
        {"Sound", "Beep"},  {"Animation", "True"}, {"Deletion", "False"},
        {"From", "True"},   {"Date", "False"},     {"Priority", "False"},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(setting(key), value) << key;
    EXPECT_EQ(setting("Server"), nuv::demo::readDemoAddress(statePath()));
    EXPECT_NE(loopbackPort(setting("Server")), 0) << setting("Server").toStdString();
    EXPECT_TRUE(nuv::isSealedText(setting("Password")));
    // Also holds if unsealing failed and gave the marker text; expectMailReachable below is what
    // shows that the password is the real one.
    EXPECT_FALSE(contents(statePath()).contains(password(setting("Password")).toLatin1()));
    EXPECT_EQ(modeOf(settingsPath()), 0600u);
    EXPECT_EQ(modeOf(statePath()), 0600u);
    expectMailReachable();
    endRun(run);
}

TEST_F(DemoRun, DemoEndsWithTheProgramEvenWhenTheScriptIsKilled)
{
    Run run = startRun();
    ASSERT_GT(run.program, 0);
    const quint16 port = loopbackPort(setting("Server"));
    ASSERT_TRUE(acceptsConnections(port));
    // This is SIGKILL, so the script cannot clean up. The demo has to notice the end of the
    // program without its help.
    run.script->kill();
    run.script->waitForFinished();
    EXPECT_TRUE(acceptsConnections(port)); // the demo serves as long as the program runs
    ::kill(run.program, SIGKILL);
    // The demo needs a moment to see that the program is gone, hence the polling.
    EXPECT_TRUE(eventually([port] { return !acceptsConnections(port); }));
}

TEST_F(DemoRun, LaterRunKeepsTheAddressAndTheSettings)
{
    Run first = startRun();
    endRun(first);
    const QByteArray settings = contents(settingsPath());
    Run second = startRun();
    ASSERT_GT(second.program, 0);
    // Byte for byte, so even a password sealed afresh would count as a change.
    EXPECT_EQ(contents(settingsPath()), settings);
    expectMailReachable();
    endRun(second);
}

TEST_F(DemoRun, TakenPortMovesTheDemoAndOnlyTheServerSetting)
{
    Run first = startRun();
    endRun(first);
    const QString oldServer = setting("Server");
    const QList<QByteArray> oldLines = contents(settingsPath()).split('\n');
    QTcpServer squatter;
    // Holds the recorded port until the test ends, so the second demo cannot listen there. It can
    // succeed only once the first demo has let go of the port.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, loopbackPort(oldServer)));

    Run second = startRun();
    ASSERT_GT(second.program, 0);
    EXPECT_NE(setting("Server"), oldServer);
    EXPECT_EQ(setting("Server"), nuv::demo::readDemoAddress(statePath()));
    const QList<QByteArray> newLines = contents(settingsPath()).split('\n');
    ASSERT_EQ(newLines.size(), oldLines.size());
    // Compares line by line at the same position: a moved, added or rewritten line fails, and the
    // Server line alone may differ.
    for (qsizetype i = 0; i < newLines.size(); ++i)
        if (!oldLines[i].startsWith("Server=")) {
            EXPECT_EQ(newLines[i], oldLines[i]);
        }
    expectMailReachable();
    endRun(second);
}

TEST_F(DemoRun, DemoIsWantedWhileTheSettingsNameIt)
{
    EXPECT_EQ(wanted(), 0) << "no settings yet";
    Run run = startRun();
    endRun(run);
    const QString demoServer = setting("Server");
    EXPECT_EQ(wanted(), 0) << "settings name the demo";

    nuv::IniFile(settingsPath()).WriteString(section, "Server", "pop.example.org");
    EXPECT_NE(wanted(), 0) << "settings name the user's own server";

    // Puts the demo's address back, so that the missing state file is the one thing that differs
    // from the case answered with 0 above.
    nuv::IniFile(settingsPath()).WriteString(section, "Server", demoServer);
    ASSERT_TRUE(QFile::remove(statePath()));
    EXPECT_NE(wanted(), 0) << "settings without a demo on record";
}

TEST_F(DemoRun, DemoThatCannotStartRunsNoProgram)
{
    // A state file that cannot be replaced stops the demo before it prints its address.
    ASSERT_TRUE(QDir().mkpath(statePath() + "/blocked"));
    const QString marker = m_build.filePath("program-ran");
    // Nothing is printed here, so startRun returns on the script's exit and program stays 0;
    // endRun must not be called for this run.
    Run run = startRun("touch '" + marker + "'");
    run.script->waitForFinished(10000);
    ASSERT_EQ(run.script->state(), QProcess::NotRunning);
    EXPECT_EQ(run.script->exitCode(), 1);
    EXPECT_TRUE(run.script->readAllStandardError().contains("did not start"));
    EXPECT_FALSE(QFile::exists(marker));
}

} // namespace
