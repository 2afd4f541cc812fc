// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/ErrorText.h"
#include "mail/CheckFailures.h"
#include "platform/pop3/Pop3Errors.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the texts shown for an error, from the full text in a box down to the short one in the
// tray's tip. Entries hands a plain vector to formatErrorText and errorBoxText in the form the
// client uses for its error details. The last test takes the other road: each description goes
// into a CheckFailures, which gives back the short text and the tip.
class Entries : public pop3::ErrorCollection
{
public:
    explicit Entries(std::vector<pop3::ErrorEntry> entries) : m_entries(std::move(entries)) {}
    int Count() const override { return int(m_entries.size()); }
    // Callers count from 1 and the vector from 0, so Item(1) is the first entry. at() throws for 0
    // or for an index past Count() instead of reading outside the vector. The reference is good
    // only while this object lives.
    const pop3::ErrorEntry& Item(int i) const override { return m_entries.at(i - 1); }

private:
    std::vector<pop3::ErrorEntry> m_entries;
};

} // namespace

TEST(ErrorText, PutsTheNumberAndDescriptionFirstAndEachEntryOnALineOfItsOwn)
{
    struct Case
    {
        short number;
        QString description;
        std::vector<pop3::ErrorEntry> entries;
        QString text;
    };
    // The row with %1, %2 and %3 in its texts guards against filling a template step by step: a
    // description put in first must not have its own %2 replaced by what follows.
    const std::vector<Case> cases = {
        {5, u"Refused"_s, {}, u"5 - Refused"_s},
        {7, u"Lost"_s, {{u"A"_s}, {u"B"_s}}, u"7 - Lost\n(A)\n(B)"_s},
        {-3, u"Bad"_s, {{u"only"_s}}, u"-3 - Bad\n(only)"_s},
        // Only the ends of the joined detail are trimmed, not the entries' insides.
        {1, u"X"_s, {{u" a "_s}, {u"b\n"_s}}, u"1 - X\n( a )\n(b\n)"_s},
        {2, u"%1 %2"_s, {{u"%3"_s}}, u"2 - %1 %2\n(%3)"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatErrorText(c.number, c.description, Entries(c.entries)), c.text);
}

TEST(ErrorText, AChangedCertificateEndsWithHowToBeAskedAgain)
{
    const QString changed =
        pop3::errorDescription(pop3::ErrorSecureConnection, pop3::ErrorCause::ChangedCertificate);
    const Entries kept({{u"not that of the one kept in /k/host.pem"_s}});
    EXPECT_EQ(errorBoxText(pop3::ErrorSecureConnection, changed, kept),
              u"6 - "_s + changed +
                  u"\n(not that of the one kept in /k/host.pem)\nIf the new certificate is the "
                  "server's own, delete the kept certificate named above: the next check asks "
                  "whether to trust it."_s);
    const QString unusable =
        pop3::errorDescription(pop3::ErrorSecureConnection, pop3::ErrorCause::UnusableCertificate);
    const Entries setAside(
        {{u"The certificate kept in /k/host.pem was set aside: it is empty."_s}});
    EXPECT_EQ(errorBoxText(pop3::ErrorSecureConnection, unusable, setAside),
              u"6 - "_s + unusable +
                  u"\n(The certificate kept in /k/host.pem was set aside: it is empty.)\nRemove "
                  "the file named above: the next check asks again whether to trust the "
                  "server's certificate."_s);
    // Every other description already ends with what to do.
    const QString untrusted =
        pop3::errorDescription(pop3::ErrorSecureConnection, pop3::ErrorCause::UntrustedCertificate);
    // The entry is the same as for the changed certificate and only the description differs, so
    // the added advice has to depend on the description, not on the entries.
    EXPECT_EQ(errorBoxText(pop3::ErrorSecureConnection, untrusted, kept),
              formatErrorText(pop3::ErrorSecureConnection, untrusted, kept));
}

// The short text of every error the client reports, in the tip after the failed caption: what
// went wrong, whole words, within the tip's 63 bytes.
TEST(ErrorText, EveryErrorsShortTextFitsTheTipBetweenWords)
{
    using pop3::ErrorCause;
    // An error number stands here more than once where its description depends on the cause as
    // well, as for the secure connection.
    const std::pair<pop3::Pop3Error, ErrorCause> errors[] = {
        {pop3::ErrorBadServerName, ErrorCause::General},
        {pop3::ErrorHostNotFound, ErrorCause::General},
        {pop3::ErrorConnectFailed, ErrorCause::ConnectionRefused},
        {pop3::ErrorConnectFailed, ErrorCause::General},
        {pop3::ErrorTimeout, ErrorCause::General},
        {pop3::ErrorConnectionClosed, ErrorCause::General},
        {pop3::ErrorSecureConnection, ErrorCause::UntrustedCertificate},
        {pop3::ErrorSecureConnection, ErrorCause::ChangedCertificate},
        {pop3::ErrorSecureConnection, ErrorCause::UnusableCertificate},
        {pop3::ErrorSecureConnection, ErrorCause::HostNameMismatch},
        {pop3::ErrorSecureConnection, ErrorCause::General},
        {pop3::ErrorNoEncryption, ErrorCause::General},
        {pop3::ErrorLoginRefused, ErrorCause::General},
        {pop3::ErrorServerRefused, ErrorCause::General},
        {pop3::ErrorBadResponse, ErrorCause::General},
        {pop3::ErrorLimitExceeded, ErrorCause::General},
        {pop3::ErrorInvalidCredentials, ErrorCause::General},
    };
    const QString caption = u"eMail check failed"_s;
    for (const auto& [error, cause] : errors) {
        const QString description = pop3::errorDescription(error, cause, u"mail.test"_s);
        // A new object for each pair, so that no earlier failure can have a say in the short text
        // or the tip.
        CheckFailures failures;
        failures.failed(description);
        const QString shortText = failures.shortText();
        SCOPED_TRACE(description.toStdString());
        // The short text is the description's first sentence without its full stop, and at least
        // one more sentence has to follow it.
        EXPECT_TRUE(description.startsWith(shortText + u". "_s));
        const QString tip = failures.tip(caption);
        // The limit is in UTF-8 bytes, not characters. The caption and ": " take 20 of the 63,
        // which leaves 43 for the short text, or 40 and the ellipsis, which alone takes three.
        EXPECT_LE(tip.toUtf8().size(), 63);
        EXPECT_TRUE(tip.startsWith(caption + u": The "_s));
        const QString shown = tip.mid(caption.size() + 2);
        // A cut tip must stop at the end of a word: with the ellipsis off and a space put on, it
        // still has to match the short text. "The server" passes where the text goes on with "
        // did", while "The serv" fails, as an "e" follows there.
        if (shown.endsWith(u'\u2026'))
            EXPECT_TRUE(shortText.startsWith(shown.chopped(1) + u' ')) << tip.toStdString();
        else
            EXPECT_EQ(shown, shortText);
    }
}
