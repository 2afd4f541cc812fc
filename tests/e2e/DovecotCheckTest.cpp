// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationTestBus.h"
#include "QtPrinters.h"
#include "TurnUntil.h"
#include "app/DesktopServices.h"
#include "app/POP3Main.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/desktop/DesktopNotification.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/TPOP.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using nuv::test::turnUntil;

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The session's notification service, until a test puts the one of its own bus in its place.
class BusNotifier : public DesktopNotifier
{
    Q_OBJECT

public:
    // Forwards to whatever bus holds at the time of the call. The window owns this object for its
    // whole life, so a test changes the target behind it and not the notifier itself.
    void show(const QString& summary, const QString& body) override { bus->show(summary, body); }
    void withdraw() override { bus->withdraw(); }

    // Must not be null, as both methods call through it without a test.
    std::unique_ptr<DesktopNotifier> bus = std::make_unique<DesktopNotification>(
        DesktopNotification::Sender{u"Nuv"_s, u"nuv"_s, u"nuv"_s, QImage()});
};

// A mailbox of its own on the test script's Dovecot and the main window on the real client.
class DovecotCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("NUV_TEST_DOVECOT_PORT")) {
            if (qgetenv("NUV_TEST_SERVICES") == "1")
                FAIL() << "the test script's Dovecot is not running";
            GTEST_SKIP() << "no Dovecot (NUV_TEST_DOVECOT_PORT); run scripts/test";
        }
        // A user of its own for each test, so that mail left by one test cannot change the counts
        // of another.
        m_user = u"check-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        QProcess add;
        add.start(QStringLiteral(NUV_DOVECOT_SUPPORT "/dovecot-add-user.sh"),
                  {qEnvironmentVariable("NUV_TEST_DOVECOT_DIR"), m_user, u"right-pw"_s});
        ASSERT_TRUE(add.waitForFinished(10000));
        m_maildir = QString::fromUtf8(add.readAllStandardOutput()).trimmed();
        // Also catches a script that ran but failed, since its exit code is not looked at.
        ASSERT_TRUE(QDir(m_maildir + u"/new"_s).exists());
        setErrorBoxRecorder(
            [this](const QString& title, const QString& text) { boxes << title + u'|' + text; });
        setApplicationTitle(u"No Messages"_s);
    }

    // The window is destroyed while the recorder is still set, so a box raised on the way out is
    // recorded and not shown.
    void TearDown() override
    {
        m_window.reset();
        setErrorBoxRecorder({});
    }

    // Puts a file straight into the maildir's new folder, where a server looks for fresh mail at
    // its next session. The number is padded to four digits, so 3 becomes 0003.msg and the names
    // sort in the order of the numbers. The text is written as it is, so callers supply the line
    // ends and the blank line after the headers.
    void addMessage(int n, const QByteArray& text)
    {
        QFile file(m_maildir + u"/new/%1.msg"_s.arg(n, 4, 10, QChar(u'0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                            QFile::ReadGroup);
    }

    // Writes the settings, opens the window on them and returns after the check that its start-up
    // runs. Mail meant for that first check must be added before.
    TfrmPOP3& start(const QString& password)
    {
        QFile ini(m_dir.filePath(u"pop3c.ini"_s));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[POP3Client]\nFrequency=60\nServer=%1:%2\nUser=%3\nPassword=%4\nSound=None\n"
                  u"Animation=True\nFrom=True\nDate=False\nPriority=False\n"_s
                      .arg(qEnvironmentVariable("NUV_TEST_DOVECOT_HOST"),
                           qEnvironmentVariable("NUV_TEST_DOVECOT_PORT"), m_user, password)
                      .toUtf8());
        // Writes out what is still buffered, so the window reads a complete file. The file name
        // remains available after closing.
        ini.close();
        auto client = std::make_unique<pop3::TPOP>();
        client->trustCertificatesForTesting(
            QSslCertificate::fromPath(qEnvironmentVariable("NUV_TEST_DOVECOT_CA")));
        m_client = client.get();
        WindowServices services = desktopServices(std::move(client));
        auto notifier = std::make_unique<BusNotifier>();
        m_notifier = notifier.get();
        // Replaced before the services are handed over. The raw pointer stays with the fixture so
        // that a test can still reach the notifier inside the window.
        services.notifier = std::move(notifier);
        m_window = std::make_unique<TfrmPOP3>(std::move(services), ini.fileName());
        waitForTheEndOfTheCheck();
        return *m_window;
    }

    // Runs the event loop until the session has ended.
    void waitForTheEndOfTheCheck()
    {
        // The title is watched along with the client's state, because the client is also
        // disconnected before its session begins and may be so again before the window has shown
        // the result.
        QElapsedTimer clock;
        clock.start();
        // Ended, the window shows the idle, the new-mail or the failed state.
        while (clock.elapsed() < 20000 && (m_client->State() != pop3::StateDisconnected ||
                                           m_window->windowTitle() == u"Checking eMail..."_s))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Reached after 20 seconds as well, and then fails if the session is still open.
        ASSERT_EQ(m_client->State(), pop3::StateDisconnected);
    }

    QStringList lines() const
    {
        QStringList result;
        for (int i = 0; i < m_window->lstHeaders->count(); ++i)
            result << m_window->lstHeaders->item(i)->text();
        return result;
    }

    // Whether the maildir still holds every message: nothing was deleted.
    int messagesOnServer() const
    {
        // Counts both folders, since a server moves a message from new to cur once it has seen it.
        // Looking at new alone would take such a move for a deletion.
        return int(QDir(m_maildir + u"/new"_s).entryList(QDir::Files).size() +
                   QDir(m_maildir + u"/cur"_s).entryList(QDir::Files).size());
    }

    QStringList boxes;
    // Borrowed from the window's services, as is m_notifier; neither may be used after m_window is
    // reset.
    pop3::TPOP* m_client = nullptr;
    BusNotifier* m_notifier = nullptr;
    std::unique_ptr<TfrmPOP3> m_window;

private:
    QTemporaryDir m_dir;
    QString m_user;
    QString m_maildir;
};

} // namespace

// Starts with no message added, so this is what the window shows after a check that succeeds but
// finds nothing.
TEST_F(DovecotCheck, AnEmptyMailboxShowsTheIdleState)
{
    TfrmPOP3& window = start(u"right-pw"_s);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(window.lblMessages->text(), u"Messages waiting: 0 message(s)"_s);
    EXPECT_EQ(window.windowTitle(), u"No messages."_s);
    EXPECT_EQ(window.trayIconHost().toolTip(), u"No messages."_s);
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(DovecotCheck, ThreeMessagesWithFoldedAndEncodedSubjectsAreListedAndKept)
{
    addMessage(1, "From: Ann <ann@test>\r\nSubject: plain one\r\n\r\nbody\r\n");
    // The second subject line starts with a space and so continues the first; the list has to show
    // them joined as one. The body line begins with a dot, which POP3 doubles in transit because a
    // lone dot ends a message.
    addMessage(2, "From: Bob <bob@test>\r\nSubject: folded\r\n over two lines\r\n\r\n.dot\r\n");
    // The subject joins two encoded words in different character sets. The blank between such
    // words is not part of the text, so the one before the euro sign in the expected line comes
    // from inside the second word.
    addMessage(3, "From: =?UTF-8?B?w4Rrc2Vs?= <ae@test>\r\n"
                  "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?= =?UTF-8?B?IOKCrA==?=\r\n\r\nx\r\n");

    TfrmPOP3& window = start(u"right-pw"_s);

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(lines(), (QStringList{u"plain one - Ann <ann@test>"_s,
                                    u"folded over two lines - Bob <bob@test>"_s,
                                    u"Grüße € - Äksel <ae@test>"_s}));
    EXPECT_EQ(window.windowTitle(), u"You have 3 message(s) waiting"_s);
    EXPECT_EQ(window.lblMessages->text(), u"Messages waiting: 3 message(s)"_s);
    // The settings ask for animation, and with mail waiting its timer has to run.
    EXPECT_TRUE(window.tmrImage->Enabled());
    EXPECT_TRUE(window.lstHeaders->isEnabled());
    // A check only reads: the three files must still be on the server.
    EXPECT_EQ(messagesOnServer(), 3);
}

TEST_F(DovecotCheck, ARefusedPasswordShowsBothBoxesAndTheCorrectedOneWorksNext)
{
    addMessage(1, "Subject: waiting\r\n\r\nbody\r\n");
    TfrmPOP3& window = start(u"wrong-pw"_s);

    // Has to stop the test on failure, as both boxes are indexed next.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes[0], u"Error|Authorization Error"_s);
    EXPECT_TRUE(boxes[1].startsWith(u"Error|"_s));
    EXPECT_TRUE(lines().isEmpty());

    boxes.clear();
    window.PageControl->setCurrentWidget(window.tabServerInfo);
    // The new password is typed but not saved with Update; the next check has to take it from the
    // field.
    window.edtPassword->setText(u"right-pw"_s);
    window.popTaskCheckeMail->trigger();
    waitForTheEndOfTheCheck();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // The message has no From header, so the list shows the substitute for the sender.
    EXPECT_EQ(lines(), QStringList{u"waiting - Sender Unknown"_s});
}

// The whole path of new mail to the desktop: Dovecot's unique ids tell which message is new,
// and the notification service on the bus gets one notification for it.
TEST_F(DovecotCheck, ANewMessageGivesOneDesktopNotificationOnTheBus)
{
    // Declared before the service, so the service is destroyed first and its bus is still there
    // when it goes.
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    NotificationService service;
    ASSERT_TRUE(service.start(bus.address()));
    addMessage(1, "Subject: first\r\n\r\nbody\r\n");
    addMessage(2, "Subject: second\r\n\r\nbody\r\n");
    // The first two messages are seen by the start-up check, before the private bus is attached.
    // That makes them known, so later checks must not report them as new.
    TfrmPOP3& window = start(u"right-pw"_s);
    // From here on notifications go to the private bus, where the service counts them.
    m_notifier->bus = std::make_unique<DesktopNotification>(
        DesktopNotification::Sender{u"Nuv"_s, u"nuv"_s, u"nuv"_s, QImage()}, bus.connection());

    // Nothing new since the first check: nothing to tell.
    window.btnCheckClick(&window);
    waitForTheEndOfTheCheck();
    // The subject holds markup on purpose. Notification bodies may be read as markup, so the
    // brackets and the ampersand have to arrive escaped.
    addMessage(3, "From: Cy <cy@test>\r\nSubject: <b>third</b> & more\r\n\r\nbody\r\n");
    window.btnCheckClick(&window);
    waitForTheEndOfTheCheck();

    ASSERT_TRUE(service.waitForCalls(u"Notify"_s, 1));
    // The condition is never true, so this just runs the event loop for 300 ms. A second
    // notification would have time to arrive, and the count of one below means something.
    turnUntil([] { return false; }, 300);
    const QList<QJsonObject> notes = service.calls(u"Notify"_s);
    ASSERT_EQ(notes.size(), 1);
    // The summary counts the three messages waiting, while the body names just the new one.
    EXPECT_EQ(notes[0].value("summary").toString(), u"You have 3 message(s) waiting"_s);
    EXPECT_EQ(notes[0].value("body").toString(),
              u"&lt;b&gt;third&lt;/b&gt; &amp; more - Cy &lt;cy@test&gt;"_s);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

#include "DovecotCheckTest.moc"
