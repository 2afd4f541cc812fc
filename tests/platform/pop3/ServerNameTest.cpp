#include "platform/pop3/ServerName.h"

#include <gtest/gtest.h>

using nuv::pop3::parseServerName;

namespace {

struct ServerNameCase
{
    const char* text;
    bool valid;
    const char* host;
    quint16 port;
    bool implicitTls;
    bool plainTextAsked;
};

const ServerNameCase serverNameCases[] = {
    {"mail.example.org", true, "mail.example.org", 110, false, false},
    {"  mail.example.org  ", true, "mail.example.org", 110, false, false},
    {"mail.example.org:1110", true, "mail.example.org", 1110, false, false},
    {"mail.example.org:995", true, "mail.example.org", 995, true, false},
    {"127.0.0.1:2110", true, "127.0.0.1", 2110, false, false},
    {"[::1]:2110", true, "::1", 2110, false, false},
    {"[::1]", true, "::1", 110, false, false},
    {"::1", true, "::1", 110, false, false},
    {"pop3://mail.example.org", true, "mail.example.org", 110, false, true},
    {"POP3://mail.example.org:2110/", true, "mail.example.org", 2110, false, true},
    {"pop3://mail.example.org:995", true, "mail.example.org", 995, true, false},
    {"pop3s://mail.example.org", true, "mail.example.org", 995, true, false},
    {"pop3s://[::1]:2995", true, "::1", 2995, true, false},
    {"bücher.example", true, "xn--bcher-kva.example", 110, false, false},
    {"", false, "", 0, false, false},
    {"pop3s://", false, "", 0, false, false},
    {"host:", false, "", 0, false, false},
    {"host:0", false, "", 0, false, false},
    {"host:65536", false, "", 0, false, false},
    {"host:12ab", false, "", 0, false, false},
    {"[::1]x", false, "", 0, false, false},
    {"[127.0.0.1]:110", false, "", 0, false, false},
    {"user@host", false, "", 0, false, false},
    {"host/path", false, "", 0, false, false},
    {"imap://host", false, "", 0, false, false},
    {"two words", false, "", 0, false, false},
    {"a..b", false, "", 0, false, false},
};

class ServerNameTest : public ::testing::TestWithParam<ServerNameCase>
{
};

TEST_P(ServerNameTest, ParsesTheAcceptedFormsAndRejectsTheRest)
{
    const ServerNameCase& c = GetParam();
    const auto name = parseServerName(QString::fromUtf8(c.text));
    ASSERT_EQ(name.has_value(), c.valid) << c.text;
    if (!c.valid)
        return;
    EXPECT_EQ(name->host, QString::fromUtf8(c.host));
    EXPECT_EQ(name->port, c.port);
    EXPECT_EQ(name->implicitTls, c.implicitTls);
    EXPECT_EQ(name->plainTextAsked, c.plainTextAsked);
}

INSTANTIATE_TEST_SUITE_P(Forms, ServerNameTest, ::testing::ValuesIn(serverNameCases));

} // namespace
