// SPDX-License-Identifier: GPL-3.0-or-later
#include "TpopFixtureTest.h"
#include "platform/pop3/AccessTokenSource.h"

#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

// Hands out the queued answers in turn, each from the event loop, and records what was asked.
class QueuedTokens final : public AccessTokenSource
{
public:
    // The request is recorded before the queue is looked at, so one request too many still shows
    // up in the comparison. With the queue empty, the caller gets a default-constructed answer.
    void requestAccessToken(bool fresh, std::function<void(AccessTokenAnswer)> done) override
    {
        requests.push_back(fresh);
        AccessTokenAnswer answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // The timer runs done only after this method has returned, so the caller is never
        // re-entered from its own request. The lambda owns both done and the answer, as the locals
        // are gone by then.
        QTimer::singleShot(0, [done = std::move(done), answer] { done(answer); });
    }

    std::deque<AccessTokenAnswer> answers;
    // The fresh flag of each request in order, compared with the asked column of the row.
    std::vector<bool> requests;
};

// An answer that carries a token. The rows that log in with one show that its cause does not
// matter as long as there is a text.
AccessTokenAnswer token(const QString& text)
{
    return {text, ErrorCause::SignInNeeded, {}};
}

// Inside the XOAUTH2 message this makes 325 bytes, or 436 characters of base64, too many for the
// client to put on the AUTH line. With "good" it is 29 bytes and 40 characters, which fit.
const QString longToken = QString(300, u't');

// sasl and given set up the two sides the client talks to; the remaining columns are what must
// come of it.
struct LogInCase
{
    const char* name;
    QByteArray sasl;                      // the CAPA line offering mechanisms
    std::vector<AccessTokenAnswer> given; // what the token source answers, in turn
    std::vector<bool> asked;              // fresh, for each request
    QList<QByteArray> lines;              // what the client sent from AUTH to the next command
    short error;                          // 0: logged in
    // Compared only where error is not 0.
    ErrorCause cause;
};

void PrintTo(const LogInCase& c, std::ostream* out)
{
    *out << c.name;
}

// Builds the base64 message the client should send for a token. Only the OAUTHBEARER form names
// the port, which is unknown until the fixture listens, so %P stands in for it until the test
// runs.
QByteArray bearer(const QByteArray& mechanism, const QString& value)
{
    // The literals are split before "auth" because a hex escape takes every hex digit that
    // follows: "\x01auth" would read the a as part of the number.
    const QByteArray message = mechanism == "OAUTHBEARER"
                                   ? "n,a=alice,\x01host=127.0.0.1\x01port=%P\x01"
                                     "auth=Bearer " +
                                         value.toUtf8() + "\x01\x01"
                                   : "user=alice\x01"
                                     "auth=Bearer " +
                                         value.toUtf8() + "\x01\x01";
    return message.toBase64();
}

// A refused token is asked for once more with fresh set, and a second refusal ends the log-in.
// Between a refusal and the next AUTH the client answers the server with one more line, whose
// content depends on the mechanism.
const LogInCase logInCases[] = {
    {"OauthBearerFirstWhenBothAreOffered",
     "SASL PLAIN XOAUTH2 OAUTHBEARER",
     {token("good")},
     {false},
     {"AUTH OAUTHBEARER " + bearer("OAUTHBEARER", "good")},
     0,
     ErrorCause::General},
    {"Xoauth2WhereOnlyItIsOffered",
     "SASL XOAUTH2",
     {token("good")},
     {false},
     {"AUTH XOAUTH2 " + bearer("XOAUTH2", "good")},
     0,
     ErrorCause::General},
    {"ALongTokenFollowsTheEmptyChallenge",
     "SASL XOAUTH2",
     {token(longToken)},
     {false},
     {"AUTH XOAUTH2", bearer("XOAUTH2", longToken)},
     0,
     ErrorCause::General},
    {"ARefusedTokenIsAskedForAfreshOnce",
     "SASL OAUTHBEARER",
     {token("old"), token("good")},
     {false, true},
     {"AUTH OAUTHBEARER " + bearer("OAUTHBEARER", "old"),
      "AQ==", "AUTH OAUTHBEARER " + bearer("OAUTHBEARER", "good")},
     0,
     ErrorCause::General},
    {"TwoRefusalsEndTheLogIn",
     "SASL XOAUTH2",
     {token("old"), token("older")},
     {false, true},
     {"AUTH XOAUTH2 " + bearer("XOAUTH2", "old"), "", "AUTH XOAUTH2 " + bearer("XOAUTH2", "older"),
      ""},
     ErrorLoginRefused,
     ErrorCause::TokenRefused},
    {"NoMechanismOfferedAsksForNoToken",
     "SASL PLAIN",
     {token("good")},
     {},
     {},
     ErrorSignIn,
     ErrorCause::NoSaslMechanism},
    {"NoTokenSendsNoAuth",
     "SASL OAUTHBEARER",
     {{QString(), ErrorCause::SignInNeeded, {"invalid_grant: revoked"}}},
     {false},
     {},
     ErrorSignIn,
     ErrorCause::SignInNeeded},
};

class TokenLogInTest : public TpopFixtureTest, public ::testing::WithParamInterface<LogInCase>
{
};

// Runs a check with the row's tokens, picks the log-in lines out of what the server received and
// compares them with the expected ones, then looks at the events or the error.
TEST_P(TokenLogInTest, LogsInBySaslWithTheSourcesTokens)
{
    const LogInCase& c = GetParam();
    auto script = goodScript();
    script.capabilities = {c.sasl};
    // The server accepts these two tokens only, so "old" and "older" in the table are refused.
    script.tokens = {"good", longToken.toUtf8()};
    auto& fixture = server(script);
    QueuedTokens tokens;
    tokens.answers.assign(c.given.begin(), c.given.end());
    pop.setTokenSource(&tokens);

    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "unused password"));

    EXPECT_EQ(tokens.requests, c.asked);
    const QByteArray port = fixture.address().section(':', 1).toLatin1();
    QList<QByteArray> sent;
    bool inLogIn = false;
    for (const Pop3FixtureServer::Command& command : fixture.commands()) {
        // Stays set from the first AUTH on, which leaves out the CAPA before it. The next
        // condition then drops commands after the log-in, as they are neither AUTH nor a SASL
        // response.
        inLogIn = inLogIn || command.line.startsWith("AUTH");
        if (inLogIn && (command.saslResponse || command.line.startsWith("AUTH")))
            sent << command.line;
        EXPECT_FALSE(command.line.startsWith("USER") || command.line.startsWith("PASS"));
    }
    QList<QByteArray> expected;
    for (QByteArray line : c.lines) {
        // The port is the fixture's own, inside the base64.
        const QByteArray decoded = QByteArray::fromBase64(line.mid(line.lastIndexOf(' ') + 1));
        // The port has to be put in before encoding, since a different length shifts all base64
        // behind it. A line without a space is decoded whole, and one without %P stays as it was
        // written.
        if (decoded.contains("%P"))
            line = line.left(line.lastIndexOf(' ') + 1) +
                   QByteArray(decoded).replace("%P", port).toBase64();
        expected << line;
    }
    EXPECT_EQ(sent, expected);
    if (c.error == 0) {
        EXPECT_EQ(driver.events, successfulEvents(3));
        return;
    }
    ASSERT_EQ(driver.errors.size(), 1);
    const SessionDriver::Error& error = driver.errors.first();
    EXPECT_EQ(error.number, c.error);
    EXPECT_EQ(error.description, errorDescription(Pop3Error(c.error), c.cause));
    // A refusal during the log-in: the window shows "Authorization Error" first.
    EXPECT_EQ(error.protocolState, ProtocolAuthorization);
    // Entries may be shown to the user, so no token may appear in them; "old" also matches
    // "older".
    for (const QString& entry : error.entries)
        EXPECT_FALSE(entry.contains("old")) << "a token in " << entry.toStdString();
    if (c.cause == ErrorCause::TokenRefused) {
        EXPECT_EQ(error.entries, (QStringList{"-ERR [AUTH] Authentication failed.",
                                              "The server's answer: status 401, scope mail"}));
    }
    // The token source's own explanation must come through unchanged.
    if (c.cause == ErrorCause::SignInNeeded) {
        EXPECT_EQ(error.entries, QStringList{"invalid_grant: revoked"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenLogInTest, ::testing::ValuesIn(logInCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Offered SASL mechanisms alone do not change the log-in; it takes a token source to leave USER
// and PASS.
TEST_F(TpopFixtureTest, WithoutATokenSourceTheLogInIsUserAndPassAsBefore)
{
    auto script = goodScript();
    script.capabilities = {"SASL OAUTHBEARER XOAUTH2"};
    auto& fixture = server(script);
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, successfulEvents(3));
    EXPECT_EQ(fixture.verbs().mid(0, 3), (QList<QByteArray>{"CAPA", "USER", "PASS"}));
}

} // namespace
