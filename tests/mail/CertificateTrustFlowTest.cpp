// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pop3FixtureServer.h"
#include "QtPrinters.h"
#include "TestCertificate.h"
#include "WindowHarness.h"
#include "app/POP3Main.h"
#include "mail/CheckFailures.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/BoxText.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TrustQuestion.h"
#include "platform/pop3/TPOP.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The main window on the real client against a fixture server with a self-signed certificate
// that no authority vouches for. What the user sees, boxes and questions, goes into one list
// in the order shown; the questions take the queued answers (No when none is left).
class CertificateTrustFlow : public ::testing::Test
{
protected:
    // The server is built from script() in the initialiser list, which works because script() is
    // static and needs no finished object. Both handlers are set here, before start() makes a
    // window, since the first check already raises boxes.
    CertificateTrustFlow() : m_server(script())
    {
        setApplicationTitle(u"No Messages"_s);
        // A box is noted as title, bar and text, a question as its bare text, so an entry of the
        // shared list tells which of the two it was.
        setErrorBoxRecorder(
            [this](const QString& title, const QString& text) { shown << title + u'|' + text; });
        setTrustQuestionAnswerer([this](const QString& question, const QString& details) {
            shown << question;
            this->details << details;
            // Calling front() on an empty deque is undefined, so a test that queues nothing gets a
            // No from here.
            if (answers.empty())
                return false;
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    ~CertificateTrustFlow() override
    {
        // The window goes first, while the handlers still stand, so a box raised during its end is
        // recorded and not opened. The handlers hold this and must be cleared before the fixture
        // is gone.
        m_window.reset();
        setErrorBoxRecorder({});
        setTrustQuestionAnswerer({});
    }

    static Pop3FixtureServer::Script script()
    {
        Pop3FixtureServer::Script script;
        // With STLS on offer a session can begin in clear text and turn to TLS later, which is why
        // the tests look at whether PASS came encrypted.
        script.offerStls = true;
        script.certificate = testCertificate().certificate;
        script.key = testCertificate().key;
        script.user = "ann";
        script.password = "secret";
        script.messages = {"Subject: one\r\n\r\nx\r\n", "Subject: two\r\n\r\ny\r\n"};
        return script;
    }

    // A start of the program: a new window on a new client, the same kept certificates.
    TfrmPOP3& start()
    {
        // The earlier window ends before the settings file is written anew, and m_client points at
        // nothing usable from here until it is set again below.
        m_window.reset();
        QFile ini(m_dir.filePath(u"pop3c.ini"_s));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[POP3Client]\nFrequency=60\nServer=" + m_server.address().toUtf8() +
                  "\nUser=ann\nPassword=secret\nSound=None\n");
        // Closing flushes the buffered text. Without it the window could read an empty or partial
        // file.
        ini.close();
        auto client = std::make_unique<pop3::TPOP>();
        client->setCertificateStore(pop3::PinnedCertificates(m_dir.filePath(u"certificates"_s)));
        // The plain pointer is taken before the move, because the unique_ptr is null afterwards.
        m_client = client.get();
        m_window = std::make_unique<TfrmPOP3>(testServices(std::move(client)), ini.fileName());
        waitForTheEndOfTheCheck();
        return *m_window;
    }

    // Runs a further check in the same window, so what that window remembers of earlier answers
    // still counts. Needs a start() before it.
    void check()
    {
        m_window->popTaskCheckeMail->trigger();
        waitForTheEndOfTheCheck();
    }

    void waitForTheEndOfTheCheck()
    {
        QElapsedTimer clock;
        clock.start();
        // A failed check keeps its error in the status line.
        const QStringList ends = {
            u"Disconnected"_s,
            shortErrorText(pop3::errorDescription(pop3::ErrorSecureConnection,
                                                  pop3::ErrorCause::UntrustedCertificate)),
            shortErrorText(pop3::errorDescription(pop3::ErrorSecureConnection,
                                                  pop3::ErrorCause::UnusableCertificate))};
        // Both conditions are needed: a disconnected client may not have begun yet, and the status
        // line may still lag behind the client. Events are processed all the while, or neither
        // would ever change; after ten seconds the wait gives up.
        while (clock.elapsed() < 10000 &&
               (m_client->State() != pop3::StateDisconnected ||
                !ends.contains(m_window->POP3StatusBar->currentMessage())))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A fatal assertion returns from this helper alone; the calling test goes on with the
        // failure recorded.
        ASSERT_EQ(m_client->State(), pop3::StateDisconnected);
    }

    // Judges by the commands that reached the server, not by what the client reports. PASS is
    // matched as a prefix because the password follows it on the line.
    bool passwordSent() const
    {
        for (const auto& command : m_server.commands()) {
            if (command.line.startsWith("PASS"))
                return true;
        }
        return false;
    }

    QString untrustedBox() const
    {
        return u"Error|6 - "_s +
               pop3::errorDescription(pop3::ErrorSecureConnection,
                                      pop3::ErrorCause::UntrustedCertificate) +
               u"\n(The certificate is self-signed, and untrusted)"_s;
    }

    // Uses the same address that start() writes as the Server setting, so the question must name
    // the server as the user configured it.
    QString question() const { return u"Trust this certificate for %1?"_s.arg(m_server.address()); }

    QStringList shown;
    // Grows by one for each question and not for error boxes, so its size is also the number of
    // questions asked.
    QStringList details;
    std::deque<bool> answers;

private:
    // Members are destroyed in reverse order, so the directory outlasts the server and the window.
    // It also stays the same across start(), which is how a kept certificate reaches the next run.
    QTemporaryDir m_dir;
    Pop3FixtureServer m_server;
    // Borrowed from the window's services, and valid only until the window is replaced.
    pop3::TPOP* m_client = nullptr;
    std::unique_ptr<TfrmPOP3> m_window;

protected:
    const Pop3FixtureServer& server() const { return m_server; }
    // Asks a second store over the same directory for the path, so the tests need not know how
    // file names are formed. Host and port must be those the client connected to.
    QString keptFile() const
    {
        return pop3::PinnedCertificates(m_dir.filePath(u"certificates"_s))
            .filePath(u"127.0.0.1"_s, m_server.serverPort());
    }
    // Certificate and key change together, since a handshake fails when they do not belong to each
    // other. Call it before start(), whose first check already uses them.
    void serveCertificate(const TestCertificate& certificate)
    {
        Pop3FixtureServer::Script served = script();
        served.certificate = certificate.certificate;
        served.key = certificate.key;
        m_server.setScript(served);
    }
};

TEST_F(CertificateTrustFlow, AfterTheErrorBoxTheUserIsAskedOnceAndANoStandsUntilTheNextStart)
{
    start();
    EXPECT_EQ(shown, (QStringList{untrustedBox(), question()}));
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0], boundedBoxText(certificateDetails(testCertificate().certificate)));

    shown.clear();
    // Same window, so the No still holds: the box comes again, the question does not.
    check();
    EXPECT_EQ(shown, QStringList{untrustedBox()}) << "the same certificate is not asked again";

    shown.clear();
    start();
    EXPECT_EQ(shown, (QStringList{untrustedBox(), question()})) << "asked again after a restart";
    EXPECT_FALSE(passwordSent());
}

TEST_F(CertificateTrustFlow, AfterYesACheckAtOnceLogsInOverTheTrustedCertificate)
{
    answers = {true};
    TfrmPOP3& window = start();
    EXPECT_EQ(shown, (QStringList{untrustedBox(), question()}));
    // The check that the Yes starts, with a fresh handshake, before the password goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.lstHeaders->count() == 2; }, 10000));
    // The second header is listed before the session has closed, so the end is awaited before the
    // tray text is read and another check begun.
    waitForTheEndOfTheCheck();
    EXPECT_EQ(window.trayIconHost().toolTip(), u"You have 2 message(s) waiting"_s);

    shown.clear();
    check();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(window.lstHeaders->count(), 2);
    for (const auto& command : server().commands())
        EXPECT_TRUE(!command.line.startsWith("PASS") || command.encrypted);
    // The loop above would also pass if no PASS had been sent at all; this rules that out.
    EXPECT_TRUE(passwordSent());
}

// A kept certificate that others could have replaced: the box names the file, says why and
// what to do, and no question comes, at this start or the next.
TEST_F(CertificateTrustFlow, AnUnusableKeptCertificateIsRefusedWithItsFileAndNoQuestion)
{
    answers = {true};
    start();
    // The password goes out only after the Yes has been acted on, so seeing it means the
    // certificate has been kept and its file can be replaced.
    ASSERT_TRUE(QTest::qWaitFor([this] { return passwordSent(); }, 10000));
    // The file must go first, since QFile::link does not overwrite an existing name. The link's
    // target is never created here, so the refusal has to come from the link itself.
    ASSERT_TRUE(QFile::remove(keptFile()));
    ASSERT_TRUE(QFile::link(keptFile() + u".elsewhere"_s, keptFile()));

    // The second round shows that refusing leaves the link where it is: the same box comes again.
    for (int run = 0; run < 2; ++run) {
        shown.clear();
        start();
        EXPECT_EQ(shown, QStringList{u"Error|6 - "_s +
                                     pop3::errorDescription(pop3::ErrorSecureConnection,
                                                            pop3::ErrorCause::UnusableCertificate) +
                                     u"\n(The certificate kept in "_s + keptFile() +
                                     u" was set aside: it is a symbolic link, not a regular "
                                     "file.)\nRemove the file named above: the next check asks "
                                     "again whether to trust the server's certificate."_s});
    }
}

// The lines a certificate's details begin with, which are Nuv's own.
QString ownLines(const QSslCertificate& certificate)
{
    const QString utc = u"yyyy-MM-dd HH:mm:ss 'UTC'"_s;
    // Computed here from the DER bytes, so the expected value does not come from the function
    // under test.
    const QByteArray fingerprint =
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
    // Two bytes 0A and FF would read 0A:FF. Both dates are turned to UTC first, or the text would
    // depend on the time zone of the machine.
    return u"SHA-256 fingerprint: %1\nValid from: %2\nValid until: %3\n"_s.arg(
        QString::fromLatin1(fingerprint.toHex(':').toUpper()),
        certificate.effectiveDate().toUTC().toString(utc),
        certificate.expiryDate().toUTC().toString(utc));
}

TEST(TrustQuestion, DetailsGiveTheFingerprintValidityAndEachFieldOnALabelledLine)
{
    // A self-signed certificate is its own issuer, so the same common name is expected on both
    // lines.
    const QSslCertificate& certificate = testCertificate().certificate;
    EXPECT_EQ(certificateDetails(certificate),
              ownLines(certificate) +
                  u"Subject common name: nuv test server\nIssuer common name: nuv test server"_s);
}

// A subject that holds line breaks and a right-to-left override forges no line of its own
// and reverses nothing: each field stays on its labelled line, its controls shown as codes.
const QString forgedFields =
    u"Subject common name: mail.example<U+000A>Issuer: Trusted Root CA<U+000A>SHA-256 finge…\n"
    u"Subject organization: <U+202E>evil corp\n"
    u"Issuer common name: mail.example<U+000A>Issuer: Trusted Root CA<U+000A>SHA-256 finge…\n"
    u"Issuer organization: <U+202E>evil corp"_s;

TEST(TrustQuestion, AForgedSubjectStaysInItsFields)
{
    const QSslCertificate& certificate = forgedSubjectCertificate().certificate;
    // Makes sure the certificate really carries the raw line breaks and override; otherwise the
    // comparison below would prove nothing.
    ASSERT_EQ(certificate.subjectInfo(QSslCertificate::CommonName), QStringList{forgedCommonName});
    ASSERT_EQ(certificate.subjectInfo(QSslCertificate::Organization),
              QStringList{forgedOrganization});
    // The long common name is cut after 50 characters, with each control counted as one: 12 for
    // the host, 1, 23 for the false issuer, 1, and 13 of the false fingerprint line.
    EXPECT_EQ(certificateDetails(certificate), ownLines(certificate) + forgedFields);
}

TEST_F(CertificateTrustFlow, TheQuestionForAForgedSubjectShowsItsFieldsAsText)
{
    serveCertificate(forgedSubjectCertificate());
    start();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], question());
    ASSERT_EQ(details.size(), 1);
    const QSslCertificate& certificate = forgedSubjectCertificate().certificate;
    // The dialog gets the bounded text, not the full details, so the expected value passes through
    // the same bounding.
    EXPECT_EQ(details[0], boundedBoxText(ownLines(certificate) + forgedFields));
    EXPECT_FALSE(passwordSent());
}

// The box itself: a Yes must be chosen, Enter and Escape refuse.
TEST(TrustQuestion, TheDefaultAnswerIsNo)
{
    // The two keys take different ways through a message box: Return presses the default button,
    // Escape the one set for cancelling.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QString text;
        // The question blocks in its own event loop until answered, so the key press has to come
        // from a timer that runs inside that loop. It repeats until the box is up.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, key, &text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            // Deleting the timer directly would destroy the lambda that is still running;
            // deleteLater waits until control is back in an event loop.
            poll->deleteLater();
            // Copied while the box exists, as it is gone once the question returns.
            text = box->text();
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        poll->start(10);
        EXPECT_FALSE(askToTrustCertificate(u"mail.test:995"_s, testCertificate().certificate));
        EXPECT_TRUE(text.startsWith(u"Trust this certificate for mail.test:995?\n\nSHA-256"_s))
            << text.toStdString();
    }
}

} // namespace
