// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/ServerName.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using nuv::pop3::parseServerName;

namespace {

// One text as a user may type it and what parseServerName() must make of it. The columns after
// valid are not compared for a rejected text, so those rows just hold fillers.
struct ServerNameCase
{
    const char* name;
    const char* text;
    bool valid;
    const char* host;
    quint16 port;
    bool implicitTls;
    bool plainTextAsked;
};

const ServerNameCase serverNameCases[] = {
    {"Host", "mail.example.org", true, "mail.example.org", 110, false, false},
    {"HostWithBlanksAround", "  mail.example.org  ", true, "mail.example.org", 110, false, false},
    {"HostAndPort", "mail.example.org:1110", true, "mail.example.org", 1110, false, false},
    {"Port995MeansImplicitTls", "mail.example.org:995", true, "mail.example.org", 995, true, false},
    {"Ipv4AndPort", "127.0.0.1:2110", true, "127.0.0.1", 2110, false, false},
    {"BracketedIpv6AndPort", "[::1]:2110", true, "::1", 2110, false, false},
    {"BracketedIpv6", "[::1]", true, "::1", 110, false, false},
    {"BareIpv6", "::1", true, "::1", 110, false, false},
    {"Pop3Scheme", "pop3://mail.example.org", true, "mail.example.org", 110, false, true},
    {"Pop3SchemeInCapitalsWithPortAndSlash", "POP3://mail.example.org:2110/", true,
     "mail.example.org", 2110, false, true},
    {"Pop3SchemeOnPort995", "pop3://mail.example.org:995", true, "mail.example.org", 995, true,
     false},
    {"Pop3sScheme", "pop3s://mail.example.org", true, "mail.example.org", 995, true, false},
    {"Pop3sSchemeWithIpv6AndPort", "pop3s://[::1]:2995", true, "::1", 2995, true, false},
    {"InternationalName", "bücher.example", true, "xn--bcher-kva.example", 110, false, false},
    {"Empty", "", false, "", 0, false, false},
    {"SchemeWithoutHost", "pop3s://", false, "", 0, false, false},
    {"EmptyPort", "host:", false, "", 0, false, false},
    {"PortZero", "host:0", false, "", 0, false, false},
    {"PortTooLarge", "host:65536", false, "", 0, false, false},
    {"PortNotANumber", "host:12ab", false, "", 0, false, false},
    {"TextAfterBracketedIpv6", "[::1]x", false, "", 0, false, false},
    {"BracketedIpv4", "[127.0.0.1]:110", false, "", 0, false, false},
    {"UserPart", "user@host", false, "", 0, false, false},
    {"Path", "host/path", false, "", 0, false, false},
    {"OtherScheme", "imap://host", false, "", 0, false, false},
    {"InnerBlank", "two words", false, "", 0, false, false},
    {"EmptyLabel", "a..b", false, "", 0, false, false},
};

void PrintTo(const ServerNameCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class ServerNameTest : public ::testing::TestWithParam<ServerNameCase>
{
};

// The table is UTF-8, so the text is decoded before parsing; "bücher.example" must come back in
// its ASCII form, "xn--bcher-kva.example".
TEST_P(ServerNameTest, ParsesTheAcceptedFormsAndRejectsTheRest)
{
    const ServerNameCase& c = GetParam();
    SCOPED_TRACE(testing::Message() << c.name << ": \"" << c.text << '"');
    const auto name = parseServerName(QString::fromUtf8(c.text));
    // Has to stop the test on a mismatch: the lines below dereference the result, which is empty
    // for a rejected text.
    ASSERT_EQ(name.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(name->host, QString::fromUtf8(c.host));
    EXPECT_EQ(name->port, c.port);
    EXPECT_EQ(name->implicitTls, c.implicitTls);
    EXPECT_EQ(name->plainTextAsked, c.plainTextAsked);
}

// The row's name becomes the test's name, so it has to be unique and without blanks or
// punctuation; the text itself would not do.
INSTANTIATE_TEST_SUITE_P(Forms, ServerNameTest, ::testing::ValuesIn(serverNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
