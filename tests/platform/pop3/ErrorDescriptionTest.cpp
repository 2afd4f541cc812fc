// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrinters.h"
#include "platform/pop3/Pop3Errors.h"
#include "platform/pop3/ServerName.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;

namespace {

// The advice for a server without encryption names it so that, typed as given, the next
// check allows plain text to that very host and port.
TEST(ErrorDescription, ThePlainTextAdviceNamesTheServerAsItMustBeTyped)
{
    struct Case
    {
        QString host;
        quint16 port;
    };
    const Case cases[] = {{"mail.test", 110}, {"mail.test", 2110}, {"::1", 110}, {"::1", 2110}};
    for (const Case& c : cases) {
        const QString server = c.port == 110 ? hostForName(c.host) : hostAndPort(c.host, c.port);
        const QString description =
            errorDescription(ErrorNoEncryption, ErrorCause::General, server);
        const QString prefix = QStringLiteral("To allow plain text, name the server ");
        const qsizetype at = description.indexOf(prefix);
        ASSERT_GE(at, 0) << description.toStdString();
        const auto typed = parseServerName(description.sliced(at + prefix.size()));
        ASSERT_TRUE(typed) << description.toStdString();
        EXPECT_EQ(typed->host, c.host);
        EXPECT_EQ(typed->port, c.port);
        EXPECT_TRUE(typed->plainTextAsked);
    }
}

} // namespace
