// SPDX-License-Identifier: GPL-3.0-or-later
#include "DovecotMailbox.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <stdexcept>

namespace nuv::test {

namespace {

// Sets up a user of its own on a running Dovecot purely through files below the server's
// directory. The constructor makes the Maildir first and the passwd entry last, addMessage puts
// files into new/, and logouts reads back from the server's log what each session fetched. A file
// or directory that cannot be made throws std::runtime_error, while an incomplete environment
// gives nullopt.
QString randomHex(int bytes)
{
    // Each byte becomes two hex digits, so 8 bytes give 16 characters, none of them the colon that
    // separates passwd fields.
    QByteArray random(bytes, '\0');
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(random.toHex());
}

// The permissions are set after mkpath because the umask limits what mkpath grants; 0x7777 is Qt's
// flag layout, not an octal mode.
void makeOpenDirectory(const QString& path)
{
    // As root the server reads mail as nobody, who must be able to move files in here.
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFileDevice::Permissions(0x7777)))
        throw std::runtime_error("cannot create " + path.toStdString());
}

} // namespace

std::optional<DovecotServer> DovecotServer::fromEnvironment()
{
    DovecotServer server;
    server.host = qEnvironmentVariable("NUV_TEST_DOVECOT_HOST");
    // An unset or non-numeric port reads as 0, which counts as missing below.
    server.port = quint16(qEnvironmentVariableIntValue("NUV_TEST_DOVECOT_PORT"));
    server.tlsPort = quint16(qEnvironmentVariableIntValue("NUV_TEST_DOVECOT_TLS_PORT"));
    server.caPath = qEnvironmentVariable("NUV_TEST_DOVECOT_CA");
    server.dir = qEnvironmentVariable("NUV_TEST_DOVECOT_DIR");
    if (server.host.isEmpty() || server.port == 0 || server.tlsPort == 0 ||
        server.caPath.isEmpty() || server.dir.isEmpty())
        return std::nullopt;
    return server;
}

DovecotMailbox::DovecotMailbox(const DovecotServer& server)
    : m_user("t" + randomHex(8)), m_password(randomHex(12)),
      m_maildir(server.dir + "/mail/" + m_user), m_logPath(server.dir + "/dovecot.log")
{
    for (const char* sub : {"", "/cur", "/new", "/tmp"})
        makeOpenDirectory(m_maildir + sub);
    // A passwd-file of its own, written whole before the server can look for it.
    const QString usersDir = server.dir + "/users/";
    QFile passwd(usersDir + m_user + ".tmp");
    if (!passwd.open(QIODevice::WriteOnly) ||
        passwd.write((m_user + ":" + m_password + "\n").toLatin1()) < 0)
        throw std::runtime_error("cannot write " + passwd.fileName().toStdString());
    passwd.close();
    passwd.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // QFile::rename does not overwrite, so a user name already taken throws here.
    if (!passwd.rename(usersDir + m_user))
        throw std::runtime_error("cannot add the user " + m_user.toStdString());
}

void DovecotMailbox::addMessage(const QByteArray& message)
{
    // The first message becomes 00000001.nuv; the padding makes name order equal the order added.
    const QString name = QStringLiteral("%1.nuv").arg(++m_count, 8, 10, QChar('0'));
    QFile file(m_maildir + "/tmp/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    file.close();
    if (!QFile::rename(file.fileName(), m_maildir + "/new/" + name))
        throw std::runtime_error("cannot move " + name.toStdString() + " into new/");
}

// Sleeps without turning the event loop, so a session that needs this thread cannot end meanwhile.
// Counts every logout of the user so far, and returns fewer than asked when the time runs out.
QList<DovecotMailbox::Logout> DovecotMailbox::logouts(int sessions, int boundMs) const
{
    // The server's default logout format: "top=%t/%p, retr=%r/%b, ...".
    const QRegularExpression logout("pop3\\(" + QRegularExpression::escape(m_user) +
                                    "\\).*Logged out top=(\\d+)/\\d+, retr=(\\d+)/");
    QList<Logout> found;
    for (int waited = 0; waited <= boundMs; waited += 50) {
        // Each pass reads the whole log again, so earlier finds would otherwise count twice.
        found.clear();
        QFile log(m_logPath);
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : log.readAll().split('\n')) {
                const auto match = logout.match(QString::fromUtf8(line));
                if (match.hasMatch())
                    found.append({match.captured(1).toInt(), match.captured(2).toInt()});
            }
        }
        if (found.size() >= sessions)
            break;
        QThread::msleep(50);
    }
    return found;
}

} // namespace nuv::test
