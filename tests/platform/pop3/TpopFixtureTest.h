// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Pop3FixtureServer.h"
#include "QtPrinters.h"
#include "SessionDriver.h"
#include "TestCertificate.h"
#include "platform/pop3/TPOP.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nuv::test {

inline const QByteArray encodedMessage =
    "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n aus =?ISO-8859-1?Q?Berl=EDn?=\r\n"
    "From: Alice <alice@example.org>\r\n\r\n"
    "Hello\r\n.dot line\r\n..two\r\n.\r\nend\r\n";
inline const QByteArray headerlessMessage = "\r\nbody without headers\r\n";
inline const QByteArray largeMessage =
    "X-Priority: 1\r\n\r\n" + QByteArray(100 * 1000, 'b') + "\r\n";

inline Pop3FixtureServer::Script goodScript()
{
    Pop3FixtureServer::Script script;
    script.messages = {encodedMessage, headerlessMessage, largeMessage};
    script.certificate = testCertificate().certificate;
    script.key = testCertificate().key;
    return script;
}

// The events of a check without errors; a message fetched as headers only has no data event.
inline QStringList successfulEvents(int messages, bool headersOnly = false)
{
    QStringList events{"state 1",
                       "state 2",
                       "state 3",
                       "state 4",
                       "protocol 1",
                       "protocol 2",
                       QStringLiteral("count %1").arg(messages)};
    for (int i = 0; i < messages; ++i) {
        events << "doc 1"
               << "doc 2";
        if (!headersOnly)
            events << "doc 3";
        events << "doc 5";
    }
    return events << "state 6";
}

// A client against fixture servers of the test's own, with short time bounds.
class TpopFixtureTest : public ::testing::Test
{
protected:
    TpopFixtureTest()
    {
        pop.setTimeBounds({2000, 400, 300});
        pop.trustCertificatesForTesting({testCertificate().certificate});
        pop.setCertificateStore(pop3::PinnedCertificates(certificateDir.path()));
    }

    // Whatever a test did, nothing but reading commands ever reached the server.
    void TearDown() override
    {
        static const QSet<QByteArray> reading{"CAPA", "STLS", "USER", "PASS", "AUTH", "STAT",
                                              "UIDL", "LIST", "TOP",  "RETR", "QUIT"};
        for (const Pop3FixtureServer* server : servers) {
            for (const QByteArray& verb : server->verbs())
                EXPECT_TRUE(reading.contains(verb)) << "sent " << verb.constData();
        }
    }

    Pop3FixtureServer& server(const Pop3FixtureServer::Script& script)
    {
        servers.append(new Pop3FixtureServer(script, &owner));
        return *servers.last();
    }

    QObject owner;
    QList<Pop3FixtureServer*> servers;
    QTemporaryDir certificateDir; // where the certificates the user trusts are kept
    pop3::TPOP pop;
    SessionDriver driver{pop};
};

} // namespace nuv::test
