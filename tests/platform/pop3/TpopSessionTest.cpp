// SPDX-License-Identifier: GPL-3.0-or-later
#include "TpopFixtureTest.h"
#include "platform/core/FrameworkError.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

using TpopSessionTest = TpopFixtureTest;

// Everything after the first blank line; the + 4 steps over the two line ends themselves. The
// message must hold such a line: without one, indexOf gives -1 and the slice would quietly start
// at offset 3.
QByteArray bodyOf(const QByteArray& message)
{
    return message.sliced(message.indexOf("\r\n\r\n") + 4);
}

// One way of carrying the same session. No row sets both stls and implicitTls, and the test takes
// its host scheme, expected verbs and expected encryption from these flags.
struct TransportCase
{
    // Also the suffix of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    bool stls;
    bool implicitTls;
    bool oneByteAtATime;
};

// googletest finds this overload through the argument's namespace and prints the name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const TransportCase& c, std::ostream* out)
{
    *out << c.name;
}

class TransportTest : public TpopSessionTest, public ::testing::WithParamInterface<TransportCase>
{
};

// Runs one three-message check over every transport. The reported events must be the same for all
// of them; only the commands sent and the encryption of PASS may differ.
TEST_P(TransportTest, FullSessionReportsEventsInOrderAndDeliversEveryMessage)
{
    const TransportCase& c = GetParam();
    auto script = goodScript();
    script.offerStls = c.stls;
    script.implicitTls = c.implicitTls;
    script.oneByteAtATime = c.oneByteAtATime;
    auto& fixture = server(script);
    // The pop3s scheme asks for TLS from the first byte. With a bare address the session starts in
    // plain text and moves to TLS only through STLS.
    const QString host = c.implicitTls ? "pop3s://" + fixture.address() : fixture.address();

    ASSERT_TRUE(driver.runCheck(host));

    // The whole list is compared, so a missing, extra or misplaced event fails as well as a wrong
    // one.
    EXPECT_EQ(driver.events, successfulEvents(3));
    EXPECT_FALSE(driver.eventDuringCall);
    // Eight commands in plain text, ten with STLS. Implicit TLS keeps the eight, as its one CAPA
    // is already asked over the encrypted connection.
    QList<QByteArray> verbs{"CAPA"};
    if (c.stls)
        verbs << "STLS"
              << "CAPA"; // over TLS the capabilities are asked again
    verbs << "USER"
          << "PASS"
          << "STAT"
          << "RETR"
          << "RETR"
          << "RETR"
          << "QUIT";
    EXPECT_EQ(fixture.verbs(), verbs);
    // The password must travel encrypted exactly when the transport has TLS. Being an equality,
    // the check also fails if a plain session is recorded as encrypted.
    for (const auto& command : fixture.commands()) {
        if (command.line.startsWith("PASS")) {
            EXPECT_EQ(command.encrypted, c.stls || c.implicitTls);
        }
    }

    ASSERT_EQ(driver.transfers.size(), 3);
    const auto& first = driver.transfers[0];
    ASSERT_EQ(first.headers.size(), 2);
    EXPECT_EQ(first.headers[0].Name, "Subject");
    EXPECT_EQ(first.headers[0].Value, QString::fromUtf8("Grüße aus Berlín"));
    EXPECT_EQ(first.headers[1].Value, "Alice <alice@example.org>");
    EXPECT_EQ(first.data, bodyOf(encodedMessage));
    // The byte count covers the whole message, headers and blank line included, while data holds
    // only the body.
    EXPECT_EQ(first.bytesTransferred, encodedMessage.size());
    // A message without a header part yields no headers, and all of its text arrives as data.
    EXPECT_TRUE(driver.transfers[1].headers.isEmpty());
    EXPECT_EQ(driver.transfers[1].data, "body without headers\r\n");
    EXPECT_EQ(driver.transfers[2].data, bodyOf(largeMessage));
    EXPECT_EQ(driver.transfers[2].bytesTransferred, largeMessage.size());
    EXPECT_EQ(pop.State(), StateDisconnected);
    EXPECT_FALSE(pop.Busy());
}

const TransportCase transportCases[] = {
    {"Plain", false, false, false},      {"PlainOneByteAtATime", false, false, true},
    {"Stls", true, false, false},        {"StlsOneByteAtATime", true, false, true},
    {"ImplicitTls", false, true, false},
};

// The lambda turns the row's name into the last part of the test's name, as in
// Transports/TransportTest.FullSessionReportsEventsInOrderAndDeliversEveryMessage/Stls.
INSTANTIATE_TEST_SUITE_P(Transports, TransportTest, ::testing::ValuesIn(transportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With nothing to fetch, QUIT must directly follow STAT: no RETR is sent for a message that does
// not exist.
TEST_F(TpopSessionTest, EmptyMailboxQuitsAfterTheCount)
{
    auto script = goodScript();
    script.messages.clear();
    auto& fixture = server(script);
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, successfulEvents(0));
    EXPECT_EQ(fixture.verbs(), (QList<QByteArray>{"CAPA", "USER", "PASS", "STAT", "QUIT"}));
}

// A refused password must leave the same session object fit for another check, without a restart
// of either side.
TEST_F(TpopSessionTest, RefusedLoginEndsSessionSoNextCheckRuns)
{
    auto& fixture = server(goodScript());
    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "wrong"));

    ASSERT_EQ(driver.errors.size(), 1);
    EXPECT_EQ(driver.errors[0].number, ErrorLoginRefused);
    EXPECT_EQ(driver.errors[0].protocolState, ProtocolAuthorization);
    EXPECT_EQ(driver.errors[0].entries, QStringList{"-ERR [AUTH] Authentication failed."});
    EXPECT_EQ(driver.events.last(), "state 6");
    // STAT is valid only after a log-in, so its absence shows that the client stopped at the
    // refusal.
    EXPECT_FALSE(fixture.verbs().contains("STAT"));

    // The exact comparison also needs the driver to start a new event list for each check;
    // leftovers of the refused one would break it.
    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "secret"));
    EXPECT_EQ(driver.events, successfulEvents(3));
}

// Steps through a session by hand to tell connected from busy: a session that has logged in and
// waits for a request is not busy.
TEST_F(TpopSessionTest, IdleSessionIsNotBusyAndQuitEndsIt)
{
    auto& fixture = server(goodScript());
    driver.manual = true;
    pop.setRemoteHost(fixture.address());
    pop.setUserId("alice");
    pop.setPassword("secret");
    pop.Connect();
    // Connect returns before the connection stands; the rest happens in the event loop. That is
    // why a second Connect in this state has to throw.
    EXPECT_EQ(pop.State(), StateConnecting);
    EXPECT_THROW(pop.Connect(), nuv::FrameworkError);
    ASSERT_TRUE(SessionDriver::waitFor([&] { return driver.events.contains("count 3"); }, 5000));

    EXPECT_EQ(pop.State(), StateConnected);
    EXPECT_EQ(pop.ProtocolState(), ProtocolTransaction);
    EXPECT_FALSE(pop.Busy());
    // Busy holds from the call itself, before the event loop runs again. A second request is
    // therefore refused with an exception, not queued, until "doc 5" marks the end of the first.
    pop.RetrieveMessage(1);
    EXPECT_TRUE(pop.Busy());
    EXPECT_THROW(pop.RetrieveMessage(2), nuv::FrameworkError);
    ASSERT_TRUE(SessionDriver::waitFor([&] { return driver.events.contains("doc 5"); }, 5000));
    EXPECT_FALSE(pop.Busy());

    pop.Quit();
    ASSERT_TRUE(SessionDriver::waitFor([&] { return pop.State() == StateDisconnected; }, 5000));
    EXPECT_EQ(fixture.verbs().last(), "QUIT");
    EXPECT_TRUE(driver.errors.isEmpty());
}

// The work is done once QUIT is sent, so a missing answer to it must change nothing: the events
// equal those of a session that ended normally.
TEST_F(TpopSessionTest, ServerThatNeverAnswersQuitCostsNoError)
{
    auto script = goodScript();
    script.answerQuit = false;
    auto& fixture = server(script);
    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "secret", 3000));
    EXPECT_TRUE(driver.errors.isEmpty());
    EXPECT_EQ(driver.events, successfulEvents(3));
}

// The session must not wait for its error handler to return before it goes on reporting. If it
// did, the handler's wait for the disconnect would run out and leave the flag false.
TEST_F(TpopSessionTest, EventsKeepArrivingWhileAnErrorHandlerRunsANestedLoop)
{
    auto script = goodScript();
    // Ten bytes cut the first message short, so the error strikes while a retrieval is pending and
    // an end of document is still owed.
    script.closeAfterBytes = 10;
    auto& fixture = server(script);
    bool disconnectedInsideHandler = false;
    driver.onError = [&](ErrorEvent&) {
        // Like a modal error box: the handler returns only after the session has ended.
        disconnectedInsideHandler =
            SessionDriver::waitFor([&] { return pop.State() == StateDisconnected; }, 3000);
    };
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_TRUE(disconnectedInsideHandler);
    // From the error onwards the order is fixed: error, end of the document, final state, each
    // once even though the last two arrive inside the handler.
    EXPECT_EQ(driver.events.mid(driver.events.indexOf("error 5")),
              (QStringList{"error 5", "doc 5", "state 6"}));
}

// One fault with everything it should cause. The defaults let a row stop early, but a row that
// sets a late field must spell out those before it, hence the nullptr hosts in the table.
struct FaultCase
{
    const char* name;
    // Changes a script that is otherwise good, so a row shows the effect of its own fault alone.
    // Where it does nothing, the fault lies in the client's settings or input.
    std::function<void(Pop3FixtureServer::Script&)> misbehave;
    Pop3Error error;
    const char* entryPart; // a part of some entry of Errors
    int docEnds;           // accepted requests, each ending once
    // Whether PASS reached the server. It is false for each row where setting up encryption fails:
    // the password must not leave before that is settled.
    bool credentialsSent;
    const char* host = nullptr; // replaces the fixture's address
    bool trustCertificate = true;
    bool loopbackIsRemote = false;
    // One row puts a line break and "DELE 1" behind the password. Sent as it stands, that would
    // reach the server as two commands, so the client has to refuse it before PASS.
    const char* password = "secret";
    ErrorCause cause = ErrorCause::General; // picks the advice the description ends with
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class FaultTest : public TpopSessionTest, public ::testing::WithParamInterface<FaultCase>
{
};

// Provokes the row's fault, expects exactly one error, then restores the settings and runs a good
// check on the same objects. The second half catches state that a failed session leaves behind.
TEST_P(FaultTest, FaultEndsSessionWithOneErrorAndTheNextConnectWorks)
{
    const FaultCase& c = GetParam();
    auto script = goodScript();
    c.misbehave(script);
    auto& fixture = server(script);
    // An empty list withdraws the trust in the test certificate, which the second half of the test
    // gives back.
    if (!c.trustCertificate)
        pop.trustCertificatesForTesting({});
    pop.treatLoopbackAsRemoteForTesting(c.loopbackIsRemote);
    const QString host =
        c.host ? QString(c.host).replace("ADDRESS", fixture.address()) : fixture.address();

    ASSERT_TRUE(driver.runCheck(host, "alice", c.password, 5000))
        << driver.events.join(", ").toStdString();

    // Fatal, because the lines below index the first error.
    ASSERT_EQ(driver.errors.size(), 1) << driver.events.join(", ").toStdString();
    EXPECT_EQ(driver.errors[0].number, c.error);
    EXPECT_EQ(driver.errors[0].description, errorDescription(c.error, c.cause, fixture.address()));
    const QString entries = driver.errors[0].entries.join("|");
    EXPECT_TRUE(entries.contains(c.entryPart)) << entries.toStdString();
    EXPECT_EQ(driver.events.count("doc 5"), c.docEnds);
    EXPECT_EQ(driver.events.last(), "state 6");
    EXPECT_FALSE(driver.eventDuringCall);
    EXPECT_EQ(fixture.verbs().contains("PASS"), c.credentialsSent);
    // Without an accepted request there is no "doc 5", lastIndexOf gives -1 and the comparison
    // could not hold.
    if (c.docEnds > 0) {
        const auto error = driver.events.indexOf(QStringLiteral("error %1").arg(c.error));
        EXPECT_LT(error, driver.events.lastIndexOf("doc 5")) << "the error comes before the end";
    }

    pop.trustCertificatesForTesting({testCertificate().certificate});
    pop.treatLoopbackAsRemoteForTesting(false);
    // The fixture keeps running at the same address; only its behaviour is replaced.
    fixture.setScript(goodScript());
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, successfulEvents(3));
}

const FaultCase faultCases[] = {
    {"NoGreeting", [](auto& s) { s.sendGreeting = false; }, ErrorTimeout, "the greeting", 0, false},
    {"RefusingGreeting", [](auto& s) { s.greeting = "-ERR go away"; }, ErrorServerRefused,
     "-ERR go away", 0, false},
    {"GarbageGreeting", [](auto& s) { s.greeting = "HELLO"; }, ErrorBadResponse, "HELLO", 0, false},
    {"StallOnPass", [](auto& s) { s.stallOn = "PASS"; }, ErrorTimeout, "PASS", 0, true},
    {"GarbageStat", [](auto& s) { s.statAnswer = "+OK lots"; }, ErrorBadResponse, "+OK lots", 0,
     true},
    {"RefusedStat", [](auto& s) { s.errOn = "STAT"; }, ErrorServerRefused, "refuses STAT", 0, true},
    {"RefusedRetr", [](auto& s) { s.errOn = "RETR"; }, ErrorServerRefused, "refuses RETR", 1, true},
    {"StallOnRetr", [](auto& s) { s.stallOn = "RETR"; }, ErrorTimeout, "RETR 1", 1, true},
    {"CloseMidMessage", [](auto& s) { s.closeAfterBytes = 30; }, ErrorConnectionClosed, "", 1,
     true},
    {"EndlessStatusLine", [](auto& s) { s.endlessLineOn = "STAT"; }, ErrorLimitExceeded,
     "longer than 8192", 0, true},
    {"EndlessRetrLine", [](auto& s) { s.endlessLineOn = "RETR"; }, ErrorLimitExceeded,
     "longer than 8192", 1, true},
    // A headers-only request is bounded as a whole-message one.
    {"StallOnTop",
     [](auto& s) {
         // Offering TOP makes the client ask for message 1 with no body lines, "TOP 1 0", where
         // the rows above see RETR.
         s.capabilities = {"TOP"};
         s.stallOn = "TOP";
     },
     ErrorTimeout, "TOP 1 0", 1, true},
    {"EndlessTopLine",
     [](auto& s) {
         s.capabilities = {"TOP"};
         s.endlessLineOn = "TOP";
     },
     ErrorLimitExceeded, "longer than 8192", 1, true},
    {"CloseMidTop",
     [](auto& s) {
         s.capabilities = {"TOP"};
         s.closeAfterBytes = 30;
     },
     ErrorConnectionClosed, "", 1, true},
    {"EndlessUidlListing",
     [](auto& s) {
         // STAT has announced three messages, so a fourth line already exceeds the listing. The
         // client can stop there without waiting for an end that never comes.
         s.capabilities = {"UIDL"};
         s.endlessUidlListing = true;
     },
     ErrorLimitExceeded, "more lines than the 3 messages", 0, true},
    // The first check of a pipelining server sends its fetches before the listing is read.
    {"EndlessUidlListingWithFetchesBehindIt",
     [](auto& s) {
         // The fetches are already on their way when the listing fails, yet no end of document is
         // expected for them.
         s.capabilities = {"TOP", "UIDL", "PIPELINING"};
         s.endlessUidlListing = true;
     },
     ErrorLimitExceeded, "more lines than the 3 messages", 0, true},
    {"EndlessUidlLine",
     [](auto& s) {
         s.capabilities = {"UIDL"};
         // The line is 9002 bytes long and properly ended, so its length alone breaks the limit of
         // 8192.
         s.uidlListing = "1 " + QByteArray(9000, 'u') + "\r\n";
     },
     ErrorLimitExceeded, "unique-id line is longer than 8192", 0, true},
    {"StlsHandshakeFails",
     [](auto& s) {
         s.offerStls = true;
         s.garbageInsteadOfTls = true;
     },
     ErrorSecureConnection, "", 0, false},
    {"StlsRefusedNeverFallsBack",
     [](auto& s) {
         // The server offers STLS and then refuses it. Going on in plain text would expose the
         // password, so the session ends instead.
         s.offerStls = true;
         s.errOn = "STLS";
     },
     ErrorSecureConnection, "refuses STLS", 0, false},
    {"DataInjectedBeforeHandshake",
     [](auto& s) {
         // These bytes arrive in plain text behind the answer to STLS. Kept in the buffer, they
         // would pass for an answer received over TLS.
         s.offerStls = true;
         s.afterStlsOk = "+OK injected\r\n";
     },
     ErrorSecureConnection, "before the secure connection", 0, false},
    {"ImplicitTlsHandshakeFails",
     [](auto& s) {
         s.implicitTls = true;
         s.garbageInsteadOfTls = true;
     },
     ErrorSecureConnection, "", 0, false, "pop3s://ADDRESS"},
    {"UntrustedCertificate", [](auto& s) { s.offerStls = true; }, ErrorSecureConnection,
     "self-signed", 0, false, nullptr, false, false, "secret", ErrorCause::UntrustedCertificate},
    {"CertificateForAnotherHost",
     [](auto& s) {
         // Certificate and key come from the same argument, so that they belong together; only the
         // name differs from the host the client connects to.
         s.offerStls = true;
         s.certificate = testCertificate("DNS:elsewhere.invalid").certificate;
         s.key = testCertificate("DNS:elsewhere.invalid").key;
     },
     ErrorSecureConnection, "host name", 0, false, nullptr, true, false, "secret",
     ErrorCause::HostNameMismatch},
    {"NoEncryptionForARemoteServer", [](auto&) {}, ErrorNoEncryption, "127.0.0.1", 0, false,
     nullptr, true, true},
    {"CredentialsWithLineBreak", [](auto&) {}, ErrorInvalidCredentials, "", 0, false, nullptr, true,
     false, "secret\r\nDELE 1"},
    {"BadServerName", [](auto&) {}, ErrorBadServerName, "no such:name", 0, false, "no such:name"},
    {"NothingListening", [](auto&) {}, ErrorConnectFailed, "127.0.0.1", 0, false, "127.0.0.1:1",
     true, false, "secret", ErrorCause::ConnectionRefused},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TpopSessionTest, PlainTextToARemoteServerOnlyWhenAskedFor)
{
    auto& fixture = server(goodScript());
    pop.treatLoopbackAsRemoteForTesting(true);
    ASSERT_TRUE(driver.runCheck("pop3://" + fixture.address()));
    EXPECT_TRUE(driver.errors.isEmpty());
    EXPECT_EQ(driver.events, successfulEvents(3));
}

TEST_F(TpopSessionTest, RefusedLoginAsTheServerSeesIt)
{
    // A refused PASS is followed by QUIT, so the server is not left with an open session.
    auto& fixture = server(goodScript());
    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "wrong"));
    EXPECT_EQ(fixture.verbs(), (QList<QByteArray>{"CAPA", "USER", "PASS", "QUIT"}));
}

} // namespace
