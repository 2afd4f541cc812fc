#pragma once

#include <QByteArray>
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

private:
    QString m_user;
    QString m_password;
    QString m_maildir;
    int m_count = 0;
};

} // namespace nuv::test
