// SPDX-License-Identifier: GPL-3.0-or-later
#include "TpopFixtureTest.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

// Certificate and key are fetched by separate calls below, so repeated calls have to give the same
// matching pair. The certificate must differ from the one the server uses by default, or nothing
// would have changed.
const TestCertificate& changedCertificate()
{
    return testCertificate("DNS:localhost,IP:127.0.0.1,DNS:changed.invalid");
}

struct TlsCase
{
    const char* name;
    bool implicitTls; // pop3s:// rather than STLS
};

void PrintTo(const TlsCase& c, std::ostream* out)
{
    *out << c.name;
}

// A server whose self-signed certificate no authority vouches for, reached by STLS or by
// TLS from the first byte; what the user answers is played by the question's handler.
class CertificateTrustTest : public TpopFixtureTest, public ::testing::WithParamInterface<TlsCase>
{
protected:
    // Leaves no authority to vouch for the server, then answers the question from answerYes. The
    // handler writes into the driver's own event list, so a test can see where the question falls
    // among the session's events.
    CertificateTrustTest()
    {
        pop.trustCertificatesForTesting({});
        QObject::connect(&pop, &Ipopct::OnCertificateUntrusted, &owner,
                         [this](UntrustedCertificate& certificate) {
                             driver.events.append("question");
                             asked.append(certificate.Server());
                             askedFingerprints.append(
                                 certificateFingerprint(certificate.Certificate()));
                             // Doing nothing is the answer No; Trust() is the answer Yes and is
                             // called while the handler still runs.
                             if (answerYes)
                                 certificate.Trust();
                         });
    }

    // Offers exactly one way to TLS, so a test cannot pass by the other transport. A second call
    // gives another server with an address of its own.
    Pop3FixtureServer& tlsServer()
    {
        auto script = goodScript();
        script.implicitTls = GetParam().implicitTls;
        script.offerStls = !GetParam().implicitTls;
        return server(script);
    }

    QString hostOf(const Pop3FixtureServer& fixture) const
    {
        return GetParam().implicitTls ? "pop3s://" + fixture.address() : fixture.address();
    }

    // Whether the server ever saw the user id or the password.
    static bool credentialsReached(const Pop3FixtureServer& fixture)
    {
        for (const auto& command : fixture.commands()) {
            // Looks for "secret" anywhere in the line as well, so a password sent in some other
            // command is noticed too.
            if (command.line.startsWith("USER") || command.line.startsWith("PASS") ||
                command.line.contains("secret"))
                return true;
        }
        return false;
    }

    QStringList asked;
    QStringList askedFingerprints;
    // No is the default; a test that wants Yes sets this before its check.
    bool answerYes = false;
};

TEST_P(CertificateTrustTest, NoKeepsRefusingWithoutTheCredentialsAndAsksAfterTheErrorHandler)
{
    auto& fixture = tlsServer();
    driver.onError = [this](ErrorEvent&) {
        // Like the modal error box: the question may come only once it is closed.
        SessionDriver::waitFor([this] { return pop.State() == StateDisconnected; }, 3000);
        driver.events.append("box closed");
    };
    // A No is not remembered: the second check has to fail in the same way and ask again.
    for (int check = 1; check <= 2; ++check) {
        ASSERT_TRUE(driver.runCheck(hostOf(fixture)));
        ASSERT_EQ(driver.errors.size(), 1) << check;
        EXPECT_EQ(driver.errors[0].number, ErrorSecureConnection);
        EXPECT_EQ(driver.errors[0].description,
                  errorDescription(ErrorSecureConnection, ErrorCause::UntrustedCertificate));
        EXPECT_TRUE(driver.errors[0].entries.join("|").contains("self-signed"))
            << driver.errors[0].entries.join("|").toStdString();
        const auto error = driver.events.indexOf("error 6");
        // Compares everything from the error to the end of the list, so an extra event or a second
        // question in one check would fail here.
        EXPECT_EQ(driver.events.mid(error),
                  (QStringList{"error 6", "state 6", "box closed", "question"}));
    }
    EXPECT_EQ(asked, QStringList(2, fixture.address()));
    EXPECT_EQ(askedFingerprints.first(), certificateFingerprint(testCertificate().certificate));
    EXPECT_FALSE(credentialsReached(fixture));
    // Saying No must leave no file behind for this host and port.
    EXPECT_FALSE(QFile::exists(
        PinnedCertificates(certificateDir.path()).filePath("127.0.0.1", fixture.serverPort())));
}

// Yes takes effect on the next check, not on the session that asked. That first session ends
// without credentials, and the second connects anew, finds the kept certificate and runs through
// without a question.
TEST_P(CertificateTrustTest, YesMakesTheNextCheckAcceptExactlyThatCertificateThere)
{
    auto& fixture = tlsServer();
    answerYes = true;
    ASSERT_TRUE(driver.runCheck(hostOf(fixture)));
    ASSERT_EQ(asked, QStringList{fixture.address()});
    EXPECT_FALSE(credentialsReached(fixture)) << "nothing is sent on the session that asked";

    ASSERT_TRUE(driver.runCheck(hostOf(fixture)));
    EXPECT_EQ(driver.events, successfulEvents(3)) << driver.events.join(", ").toStdString();
    EXPECT_EQ(asked.size(), 1);
    // USER and other commands may be anywhere, but a password must have travelled encrypted.
    for (const auto& command : fixture.commands())
        EXPECT_TRUE(!command.line.startsWith("PASS") || command.encrypted);
    EXPECT_EQ(fixture.connectionCount(), 2) << "the password went over a fresh handshake";

    // Kept for that port alone: the same certificate elsewhere is asked about again.
    answerYes = false;
    auto& elsewhere = tlsServer();
    ASSERT_TRUE(driver.runCheck(hostOf(elsewhere)));
    EXPECT_EQ(asked, (QStringList{fixture.address(), elsewhere.address()}));
    EXPECT_FALSE(credentialsReached(elsewhere));
}

// The same server is given another certificate, so host and port still lead to the kept file while
// the certificate no longer matches it. The answer is still set to Yes, so a question would be
// visible and would replace the kept one.
TEST_P(CertificateTrustTest, AnotherCertificateAfterYesIsRefusedAsChangedWithoutAQuestion)
{
    auto& fixture = tlsServer();
    answerYes = true;
    ASSERT_TRUE(driver.runCheck(hostOf(fixture)));
    ASSERT_EQ(asked.size(), 1);

    auto script = goodScript();
    script.implicitTls = GetParam().implicitTls;
    script.offerStls = !GetParam().implicitTls;
    script.certificate = changedCertificate().certificate;
    script.key = changedCertificate().key;
    fixture.setScript(script);
    // Remembers where the second check begins, since the fixture's list also holds the commands of
    // the first.
    const qsizetype commandsBefore = fixture.commands().size();
    ASSERT_TRUE(driver.runCheck(hostOf(fixture)));

    ASSERT_EQ(driver.errors.size(), 1);
    EXPECT_EQ(driver.errors[0].number, ErrorSecureConnection);
    EXPECT_EQ(driver.errors[0].description,
              errorDescription(ErrorSecureConnection, ErrorCause::ChangedCertificate));
    const QString entries = driver.errors[0].entries.join("|");
    // The error has to show the fingerprint of the certificate just presented, not of the kept
    // one.
    EXPECT_TRUE(entries.contains(certificateFingerprint(changedCertificate().certificate)))
        << entries.toStdString();
    EXPECT_EQ(asked.size(), 1) << "a changed certificate is not offered for trust";
    EXPECT_FALSE(credentialsReached(fixture));
    // With STLS the commands before the handshake arrive in plain text and are allowed; an
    // encrypted one would mean the session went on over the changed certificate.
    for (qsizetype i = commandsBefore; i < fixture.commands().size(); ++i)
        EXPECT_FALSE(fixture.commands()[i].encrypted) << "nothing went over the changed one";
}

// A kept file that others could have changed is neither trusted nor taken for none: the check
// is refused, its entry names the file and why, and no question comes.
TEST_P(CertificateTrustTest, AnUnusableKeptFileIsARefusalNotANewQuestion)
{
    auto& fixture = tlsServer();
    answerYes = true;
    ASSERT_TRUE(driver.runCheck(hostOf(fixture)));
    ASSERT_EQ(asked.size(), 1);
    const QString kept =
        PinnedCertificates(certificateDir.path()).filePath("127.0.0.1", fixture.serverPort());
    // Owner read and write plus write for others gives mode 0602, the number the error entry below
    // must show.
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::WriteOther));

    // The refusal must not remove or replace the file: if it did, the second check would find none
    // kept and ask again, with Yes as the answer.
    for (int check = 1; check <= 2; ++check) {
        ASSERT_TRUE(driver.runCheck(hostOf(fixture)));
        ASSERT_EQ(driver.errors.size(), 1) << check;
        EXPECT_EQ(driver.errors[0].number, ErrorSecureConnection);
        EXPECT_EQ(driver.errors[0].description,
                  errorDescription(ErrorSecureConnection, ErrorCause::UnusableCertificate));
        EXPECT_EQ(driver.errors[0].entries,
                  QStringList{"The certificate kept in " + kept +
                              " was set aside: it is not private: other users can change it "
                              "(mode 0602)."});
    }
    EXPECT_EQ(asked.size(), 1) << "the first-use question came again";
    EXPECT_FALSE(credentialsReached(fixture));
}

const TlsCase tlsCases[] = {{"Stls", false}, {"ImplicitTls", true}};

INSTANTIATE_TEST_SUITE_P(Transports, CertificateTrustTest, ::testing::ValuesIn(tlsCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
