// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/pop3/Pop3FixtureServer.h"

namespace nuv::demo {

// The demo mailbox: the scripted POP3 server of the tests, serving the sample mail to one
// user on 127.0.0.1. It answers USER, PASS, STAT, RETR and QUIT and changes nothing, so every
// check finds the same messages. Each command received is written to the standard error,
// the password masked.
class DemoMailbox : public nuv::test::Pop3FixtureServer
{
    Q_OBJECT
public:
    DemoMailbox(const QList<QByteArray>& messages, const QString& user, const QString& password,
                QObject* parent = nullptr);

    // Listens on 127.0.0.1 at preferredPort, or at a free port when that one is taken or is 0.
    bool listenOnLoopback(quint16 preferredPort);

protected:
    void incomingConnection(qintptr descriptor) override;
};

} // namespace nuv::demo
