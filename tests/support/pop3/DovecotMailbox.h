// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace nuv::test {

// The private Dovecot that tests/support/dovecot/dovecot-up.sh started, from its variables.
struct DovecotServer
{
    QString host;
    quint16 port = 0;    // plain, STLS offered
    quint16 tlsPort = 0; // TLS from the first byte
    QString caPath;
    QString dir;

    // Empty when the test script has not started one.
    static std::optional<DovecotServer> fromEnvironment();
};

// A mailbox of its own on that Dovecot: a new user with a random name and password.
class DovecotMailbox
{
public:
    explicit DovecotMailbox(const DovecotServer& server);
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }
    // Adds a message as stored (CRLF line endings); messages are numbered in the order added.
    void addMessage(const QByteArray& message);

    // What the server logged at the end of each session of this user: how many messages it
    // sent by TOP and by RETR. Waits up to boundMs for `sessions` of them (the server writes its
    // log a moment after the session ends).
    struct Logout
    {
        int top = 0;
        int retr = 0;
    };
    QList<Logout> logouts(int sessions, int boundMs = 5000) const;

private:
    QString m_user;
    QString m_password;
    QString m_maildir;
    QString m_logPath;
    int m_count = 0;
};

} // namespace nuv::test
