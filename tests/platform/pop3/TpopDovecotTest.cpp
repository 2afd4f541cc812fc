// SPDX-License-Identifier: GPL-3.0-or-later
#include "DovecotMailbox.h"
#include "QtPrinters.h"
#include "SessionDriver.h"
#include "platform/pop3/TPOP.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuv::pop3;
using nuv::test::DovecotMailbox;
using nuv::test::DovecotServer;
using nuv::test::SessionDriver;

namespace {

// Runs the client against a real Dovecot that the environment describes. SetUp() loads the
// server's authority, points the certificate store at a temporary folder and creates a mailbox; a
// test then fills the mailbox, runs check() and compares the driver's records with what the server
// logged.
class TpopDovecotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto found = DovecotServer::fromEnvironment();
        // Without a server the tests are skipped, unless NUV_TEST_SERVICES is 1: then the services
        // are promised, and a skip would hide that they are absent.
        if (!found) {
            if (qEnvironmentVariable("NUV_TEST_SERVICES") == "1")
                FAIL() << "NUV_TEST_DOVECOT_* are not set but NUV_TEST_SERVICES=1";
            GTEST_SKIP() << "no test Dovecot: run tests/support/dovecot/dovecot-up.sh";
        }
        server = *found;
        QFile ca(server.caPath);
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly)) << server.caPath.toStdString();
        certificates = QSslCertificate::fromData(ca.readAll(), QSsl::Pem);
        pop.trustCertificatesForTesting(certificates);
        // Keeps answers to the certificate question within this test, since a kept certificate
        // would change the outcome of another one.
        pop.setCertificateStore(PinnedCertificates(certificateDir.path()));
        // Created last because it needs the server's details, which is why the member is optional.
        // It is empty after a skip, but then the test's body does not run.
        mailbox.emplace(server);
    }

    QString plainHost() const { return QStringLiteral("%1:%2").arg(server.host).arg(server.port); }
    QString tlsHost() const
    {
        return QStringLiteral("pop3s://%1:%2").arg(server.host).arg(server.tlsPort);
    }

    // Each call is a full session from connect to disconnect, with a longer limit than the
    // wrong-password check because one test transfers a very large message.
    bool check(const QString& host)
    {
        return driver.runCheck(host, mailbox->user(), mailbox->password(), 60000);
    }

    DovecotServer server;
    QList<QSslCertificate> certificates;
    std::optional<DovecotMailbox> mailbox;
    QTemporaryDir certificateDir;
    TPOP pop;
    // Declared after pop, which it refers to, so it is destroyed first.
    SessionDriver driver{pop};
};

// Includes the blank line that ends the headers, because the tests compare this size with the
// bytes transferred. For message 1 that is 20 + 24 + 2 = 46 bytes.
QByteArray numberedHeaders(int i)
{
    return QStringLiteral("Subject: message %1\r\nFrom: test@example.org\r\n\r\n")
        .arg(i)
        .toLatin1();
}

QByteArray numberedMessage(int i)
{
    return numberedHeaders(i) + QStringLiteral("body %1\r\n").arg(i).toLatin1();
}

// Keeps the order and any duplicates, so callers can compare two sessions or count distinct ids.
QStringList uniqueIds(const QList<SessionDriver::Transfer>& transfers)
{
    QStringList ids;
    for (const auto& transfer : transfers)
        ids << transfer.uniqueIdAtBegin;
    return ids;
}

struct MailboxCase
{
    const char* name;
    int messages;
    bool implicitTls;
};

void PrintTo(const MailboxCase& c, std::ostream* out)
{
    *out << c.name;
}

class DovecotMailboxTest : public TpopDovecotTest, public ::testing::WithParamInterface<MailboxCase>
{
};

// Runs two sessions over one mailbox. The first must fetch each message's headers by TOP, the
// second must show the same events, ids and headers without a TOP; the server's own counts confirm
// both, and that no message was retrieved whole.
TEST_P(DovecotMailboxTest, WholeSessionFetchesEveryHeaderBlockByTopInOrderAndDeletesNothing)
{
    const MailboxCase& c = GetParam();
    for (int i = 1; i <= c.messages; ++i)
        mailbox->addMessage(numberedMessage(i));
    const QString host = c.implicitTls ? tlsHost() : plainHost();

    ASSERT_TRUE(check(host));
    // value(0) gives a default entry when the list is empty, so building the message cannot read
    // past the end.
    EXPECT_TRUE(driver.errors.isEmpty()) << driver.errors.value(0).entries.join("|").toStdString();
    EXPECT_FALSE(driver.eventDuringCall);
    EXPECT_EQ(driver.events.mid(0, 7),
              (QStringList{"state 1", "state 2", "state 3", "state 4", "protocol 1", "protocol 2",
                           QStringLiteral("count %1").arg(c.messages)}));
    EXPECT_EQ(driver.events.last(), "state 6");
    // Stops here on a wrong count, because the loop indexes the list by message.
    ASSERT_EQ(driver.transfers.size(), c.messages);
    for (int i = 0; i < c.messages; ++i) {
        const auto& transfer = driver.transfers[i];
        ASSERT_EQ(transfer.headers.size(), 2);
        // The list counts from 0 and the messages from 1, so entry 0 holds "message 1".
        EXPECT_EQ(transfer.headers[0].Value, QStringLiteral("message %1").arg(i + 1));
        EXPECT_EQ(transfer.dataSize, 0) << "headers only";
        EXPECT_EQ(transfer.bytesTransferred, numberedHeaders(i + 1).size());
        EXPECT_EQ(transfer.uniqueIdAtEnd, transfer.uniqueIdAtBegin);
    }
    const QStringList ids = uniqueIds(driver.transfers);
    // A set drops duplicates, so its size equals the message count only when the ids are all
    // different.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), c.messages) << "distinct";
    EXPECT_FALSE(ids.contains(""));

    // The next check finds the same mailbox, with the same ids, and the same headers without
    // asking for them again.
    const QStringList firstEvents = driver.events;
    ASSERT_TRUE(check(host));
    EXPECT_EQ(driver.events, firstEvents);
    EXPECT_EQ(uniqueIds(driver.transfers), ids);
    // The ids were compared without stopping the test, so the loop also checks the list's size
    // before it indexes.
    for (int i = 0; i < c.messages && i < driver.transfers.size(); ++i)
        EXPECT_EQ(driver.transfers[i].headers.value(0).Value,
                  QStringLiteral("message %1").arg(i + 1));

    const auto logouts = mailbox->logouts(2);
    ASSERT_EQ(logouts.size(), 2);
    // One entry per session, in order: the first asked TOP once for each message, the second not
    // at all, so its headers came from what the client already had.
    EXPECT_EQ(logouts[0].top, c.messages);
    EXPECT_EQ(logouts[1].top, 0);
    for (const auto& logout : logouts)
        EXPECT_EQ(logout.retr, 0);
}

// Covers an empty mailbox, a single message and 300 of them over both transports.
const MailboxCase mailboxCases[] = {
    {"EmptyStls", 0, false}, {"OneStls", 1, false}, {"ManyStls", 300, false},
    {"EmptyTls", 0, true},   {"OneTls", 1, true},   {"ManyTls", 300, true},
};

INSTANTIATE_TEST_SUITE_P(Mailboxes, DovecotMailboxTest, ::testing::ValuesIn(mailboxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TpopDovecotTest, HeaderlessFoldedAndEncodedMessagesAsTheServerSendsThem)
{
    // Starts with a blank line, so there are no headers at all. The body line with a leading dot
    // gets a second dot on the wire, and must come back with just one.
    mailbox->addMessage("\r\nno headers at all\r\n.leading dot\r\n");
    // The blank between two neighbouring encoded words is dropped when they are decoded; the one
    // before "2024" comes from inside the second word. After "of" follows plain text's own fold,
    // which becomes a blank.
    mailbox->addMessage("Subject: =?ISO-8859-1?Q?R=E9sum=E9?= of\r\n"
                        " =?UTF-8?B?w6l0w6k=?= =?UTF-8?B?IDIwMjQ=?=\r\n"
                        "X-Long: one\r\n\ttwo\r\n\r\nbody\r\n");
    // The headers are the same whether they came by TOP or with the whole message.
    for (const bool whole : {false, true}) {
        pop.retrieveWholeMessagesForTesting(whole);
        ASSERT_TRUE(check("localhost:" + QString::number(server.port)));
        ASSERT_TRUE(driver.errors.isEmpty())
            << driver.errors.value(0).entries.join("|").toStdString();
        ASSERT_EQ(driver.transfers.size(), 2);
        EXPECT_TRUE(driver.transfers[0].headers.isEmpty());
        // By TOP no body is delivered, so the data is empty; retrieved whole, it is the body
        // without the blank line before it.
        EXPECT_EQ(driver.transfers[0].data,
                  whole ? "no headers at all\r\n.leading dot\r\n" : QByteArray());
        const auto& headers = driver.transfers[1].headers;
        ASSERT_EQ(headers.size(), 2);
        EXPECT_EQ(headers[0].Value, QString::fromUtf8("Résumé of été 2024"));
        EXPECT_EQ(headers[1].Name, "X-Long");
        EXPECT_EQ(headers[1].Value, "one two"); // the folded line's tab, shown as a space
    }
}

// First fetches the headers alone, then the whole message over each transport. Size and hash are
// compared, so a single lost, doubled or wrongly unstuffed byte shows.
TEST_F(TpopDovecotTest, FiftyMegabyteMessageArrivesWholeInChunksOrAsItsHeadersAlone)
{
    QByteArray line = QByteArray(76, 'x') + "\r\n";
    line[0] = '.'; // every line needs unstuffing
    // Whole lines only: 52428800 / 78 gives 672164 lines, or 52428792 bytes, 8 short of 50 MiB.
    const QByteArray body = line.repeated(50 * 1024 * 1024 / line.size());
    const QByteArray headers = "Subject: big\r\n\r\n";
    const QByteArray message = headers + body;
    mailbox->addMessage(message);
    // The driver need not hold the body in memory; the checks below use its size and SHA-256.
    driver.keepData = false;

    ASSERT_TRUE(check(plainHost()));
    ASSERT_TRUE(driver.errors.isEmpty());
    ASSERT_EQ(driver.transfers.size(), 1);
    EXPECT_EQ(driver.transfers[0].headers.value(0).Value, "big");
    EXPECT_EQ(driver.transfers[0].dataSize, 0);
    // Just the 16 bytes of the headers and their blank line, however large the body is.
    EXPECT_EQ(driver.transfers[0].bytesTransferred, headers.size());

    pop.retrieveWholeMessagesForTesting(true);

    for (const QString& host : {plainHost(), tlsHost()}) {
        ASSERT_TRUE(check(host));
        ASSERT_TRUE(driver.errors.isEmpty());
        ASSERT_EQ(driver.transfers.size(), 1);
        const auto& transfer = driver.transfers[0];
        EXPECT_EQ(transfer.dataSize, body.size());
        EXPECT_EQ(transfer.sha256, QCryptographicHash::hash(body, QCryptographicHash::Sha256));
        // Counted after unstuffing: the extra dot the server sends on each body line is not
        // included.
        EXPECT_EQ(transfer.bytesTransferred, message.size());
        EXPECT_GT(transfer.states.count(DocStateData), 10) << "streamed in chunks";
    }
    const auto logouts = mailbox->logouts(3);
    ASSERT_EQ(logouts.size(), 3);
    // The first session used one TOP and no RETR; the other two used one RETR each and no TOP.
    EXPECT_EQ((std::pair{logouts[0].top, logouts[0].retr}), (std::pair{1, 0}));
    EXPECT_EQ((std::pair{logouts[1].top, logouts[1].retr}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{logouts[2].top, logouts[2].retr}), (std::pair{0, 1}));
}

// The same client object is used for both sessions, so the refused login must leave nothing behind
// that disturbs the next one.
TEST_F(TpopDovecotTest, RefusedPasswordEndsSessionAndTheRightOneWorks)
{
    mailbox->addMessage(numberedMessage(1));
    ASSERT_TRUE(driver.runCheck(plainHost(), mailbox->user(), "wrong", 30000));
    ASSERT_EQ(driver.errors.size(), 1);
    EXPECT_EQ(driver.errors[0].number, ErrorLoginRefused);
    EXPECT_EQ(driver.errors[0].protocolState, ProtocolAuthorization);
    // The first entry is the server's own reply line, passed on for the user to read.
    EXPECT_TRUE(driver.errors[0].entries.value(0).startsWith("-ERR"))
        << driver.errors[0].entries.value(0).toStdString();
    EXPECT_EQ(driver.events.last(), "state 6");

    ASSERT_TRUE(check(plainHost()));
    EXPECT_TRUE(driver.errors.isEmpty());
    EXPECT_EQ(driver.transfers.size(), 1);
}

// No handler is connected to answer the certificate question, so nothing gets kept and both
// transports end in the same error.
TEST_F(TpopDovecotTest, UntrustedCertificateIsAnErrorThatNamesTheReason)
{
    pop.trustCertificatesForTesting({});
    for (const QString& host : {plainHost(), tlsHost()}) {
        ASSERT_TRUE(check(host));
        ASSERT_EQ(driver.errors.size(), 1);
        EXPECT_EQ(driver.errors[0].number, ErrorSecureConnection);
        EXPECT_TRUE(driver.errors[0].entries.join("|").contains("self-signed"))
            << driver.errors[0].entries.join("|").toStdString();
        // In a successful session this event follows the connection states; its absence shows that
        // the session stopped before that point.
        EXPECT_FALSE(driver.events.contains("protocol 1"));
    }
}

// Dovecot's certificate comes from an authority of the test's own, as a private one would.
TEST_F(TpopDovecotTest, ACertificateFromAPrivateAuthorityWorksOnceTrusted)
{
    pop.trustCertificatesForTesting({});
    QStringList asked;
    QObject::connect(&pop, &Ipopct::OnCertificateUntrusted, &pop,
                     [&](UntrustedCertificate& certificate) {
                         asked << certificate.Server();
                         certificate.Trust();
                     });
    // Each address takes two checks: the first fails and asks, the second succeeds with the kept
    // certificate. STLS and TLS use different ports, so a Yes for the first does not cover the
    // second.
    for (const QString& host : {plainHost(), tlsHost()}) {
        ASSERT_TRUE(check(host));
        ASSERT_EQ(driver.errors.size(), 1) << host.toStdString();
        EXPECT_FALSE(driver.events.contains("protocol 1"));
        ASSERT_TRUE(check(host));
        EXPECT_TRUE(driver.errors.isEmpty()) << host.toStdString();
        // The mailbox is empty, so a count of 0 shows that the login went through and the mailbox
        // was read.
        EXPECT_TRUE(driver.events.contains("count 0"));
    }
    // One question per address, in the order of the loop; a further question on a second check
    // would lengthen the list.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("%1:%2").arg(server.host).arg(server.port),
                                  QStringLiteral("%1:%2").arg(server.host).arg(server.tlsPort)}));
}

} // namespace
