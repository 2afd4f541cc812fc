// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pop3FixtureServer.h"

#include <QSslSocket>
#include <QTimer>

namespace nuv::test {

namespace {

// Plays the server side of POP3 for a client under test, following a Script that can also make it
// stall, drip, refuse, cut off or never finish. Each accepted connection gets a Session with its
// own copy of the script. Commands go through readCommands, which records them in the server's
// shared list, to handle, which queues the reply in m_pending; the m_writer timer then sends the
// queue in pieces. Because replies are queued and not written at once, delays, slow writes and
// closing after the last byte all take effect in writeSome.
QByteArray dotStuffed(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 64 + 8);
    bool lineStart = true;
    for (char c : message) {
        // A line that starts with a dot gets a second one: ".a" goes out as "..a", so no message
        // line can pass for the end mark.
        if (lineStart && c == '.')
            out.append('.');
        out.append(c);
        lineStart = c == '\n';
    }
    // The end mark needs a line of its own, so a message without a final CRLF gets one; an empty
    // message becomes the end mark alone.
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out.append("\r\n");
    return out + ".\r\n";
}

// What TOP n lines sends of a message: the header block, its empty line and that many lines of
// the body; a message without an empty line is all header block.
QByteArray topOf(const QByteArray& message, int lines)
{
    // For "A: b\r\n\r\nx\r\ny\r\n" and 1 line, blank is 4, end starts at 8 and moves to 11, just
    // behind "x\r\n". A message that opens with CRLF has no headers, and a plain search would take
    // a later empty line in its body for the end of them.
    const qsizetype blank = message.startsWith("\r\n") ? 0 : message.indexOf("\r\n\r\n");
    if (blank < 0)
        return message;
    qsizetype end = blank == 0 ? 2 : blank + 4;
    for (int i = 0; i < lines && end < message.size(); ++i) {
        const qsizetype next = message.indexOf("\r\n", end);
        end = next < 0 ? message.size() : next + 2;
    }
    return message.first(end);
}

} // namespace

// One client connection, living as long as its socket.
class Pop3FixtureServer::Session : public QObject
{
public:
    // The script is copied here, so setScript on the server changes only connections accepted
    // afterwards.
    Session(Pop3FixtureServer* server, qintptr descriptor, int number)
        : QObject(server), m_server(server), m_number(number), m_script(server->m_script)
    {
        m_socket = new QSslSocket(this);
        m_socket->setSocketDescriptor(descriptor);
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket->setLocalCertificate(m_script.certificate);
        m_socket->setPrivateKey(m_script.key);
        m_socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(m_socket, &QSslSocket::readyRead, this, &Session::readCommands);
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        // The server is the context object and the number is captured by value, so this signal
        // does not depend on the session, which is deleted on the same event.
        connect(m_socket, &QSslSocket::disconnected, server,
                [server, number] { Q_EMIT server->connectionClosed(number); });
        // An error that leaves the socket connected keeps the session; otherwise it goes here, as
        // disconnected need not follow.
        connect(m_socket, &QSslSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                deleteLater();
        });
        m_writer.setInterval(m_script.writeIntervalMs);
        // Commands held back in readCommands bring no new readyRead, so reading resumes once the
        // socket has sent everything.
        if (m_script.readOneCommandAtATime)
            connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
                if (m_socket->bytesToWrite() == 0)
                    readCommands();
            });
        connect(&m_writer, &QTimer::timeout, this, &Session::writeSome);
        if (m_script.implicitTls) {
            if (m_script.garbageInsteadOfTls) {
                m_socket->write("this is not TLS\r\n");
                return;
            }
            // With implicit TLS the greeting has to wait for the handshake, or it would be queued
            // before encryption is up.
            connect(m_socket, &QSslSocket::encrypted, this, &Session::greet);
            m_socket->startServerEncryption();
            return;
        }
        greet();
    }

private:
    void greet()
    {
        // The drip is set before the greeting is queued, so that its very first byte is already
        // sent alone.
        if (m_script.dripOn == "GREETING")
            startDrip();
        if (m_script.sendGreeting && m_script.stallOn != "GREETING")
            answer(m_script.greeting + "\r\n");
    }

    // From the next answer on, the server writes one byte at a time.
    void startDrip() { m_dripAt = m_pending.size(); }

    void readCommands()
    {
        if (m_script.implicitTls && m_script.garbageInsteadOfTls) {
            m_socket->readAll(); // a TLS hello, not commands
            return;
        }
        while (m_socket->canReadLine()) {
            // The unread lines stay in the socket's buffer until the bytesWritten handler or
            // writeSome calls back.
            if (m_script.readOneCommandAtATime &&
                (!m_pending.isEmpty() || m_socket->bytesToWrite() > 0))
                return;
            QByteArray line = m_socket->readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            // Taken before handle() queues a reply to this line, so it reflects earlier answers
            // only.
            const bool ahead = !m_pending.isEmpty() || m_socket->bytesToWrite() > 0;
            m_server->m_commands.append({line, m_socket->isEncrypted(), ahead});
            // The command is recorded before the signal and answered after it, so a slot finds it
            // in commands() and can act before any reply.
            Q_EMIT m_server->commandReceived(m_number, line);
            handle(line);
        }
    }

    void handle(const QByteArray& line)
    {
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = (space < 0 ? line : line.first(space)).toUpper();
        const QByteArray argument = space < 0 ? QByteArray() : line.sliced(space + 1);
        // A server that dies in the middle of an answer, or never ends one, sends nothing
        // after it.
        if (line == m_script.dropAnswerTo || m_closeWhenWritten || !m_endlessChunk.isEmpty())
            return;
        const bool fetch = verb == "TOP" || verb == "RETR";
        // With faultOnMessage 2, "TOP 1 0" is served normally here and skips the stall, drip,
        // refusal and endless line below, while "TOP 2 0" goes on to them. Other verbs are not
        // filtered.
        if (fetch && m_script.faultOnMessage > 0 &&
            argument.split(' ').first().toInt() != m_script.faultOnMessage) {
            if (m_loggedIn)
                retrieve(verb, argument, false);
            else
                answer("-ERR unknown command\r\n");
            return;
        }
        if (verb == m_script.stallOn)
            return;
        if (verb == m_script.dripOn)
            startDrip();
        if (verb == m_script.endlessLineOn) {
            // Neither the "+OK " nor the chunk holds a line break, so the client never sees the
            // end of the line.
            m_endlessChunk = QByteArray(64 * 1024, 'x');
            answer("+OK ");
            return;
        }
        if (verb == m_script.errOn) {
            answer("-ERR fixture refuses " + verb + "\r\n");
            return;
        }
        if (verb == "CAPA") {
            if (!m_script.answerCapa) {
                answer("-ERR unknown command\r\n");
                return;
            }
            QByteArray capabilities = "+OK\r\nUSER\r\n";
            QList<QByteArray> names = m_script.capabilities;
            if (!m_socket->isEncrypted())
                names += m_script.plainOnlyCapabilities;
            if (m_script.offerStls && !m_socket->isEncrypted())
                names += "STLS";
            for (const QByteArray& name : names)
                capabilities += name + "\r\n";
            answer(capabilities + ".\r\n");
        } else if (verb == "STLS" && m_script.offerStls && !m_socket->isEncrypted()) {
            // Written straight to the socket: the queue is emptied by a timer, which would send
            // this reply only after the handshake had begun. Whatever afterStlsOk holds therefore
            // travels in plain text too.
            m_socket->write("+OK begin TLS\r\n" + m_script.afterStlsOk);
            if (m_script.garbageInsteadOfTls)
                m_socket->write("this is not TLS either\r\n");
            else
                m_socket->startServerEncryption();
        } else if (verb == "USER") {
            m_user = argument;
            answer("+OK\r\n");
        } else if (verb == "PASS") {
            const bool ok = m_user == m_script.user && argument == m_script.password;
            m_loggedIn = ok;
            answer(ok ? "+OK logged in\r\n" : "-ERR [AUTH] Authentication failed.\r\n");
        } else if (verb == "STAT" && m_loggedIn) {
            qsizetype size = 0;
            for (const QByteArray& message : m_script.messages)
                size += message.size();
            answer(!m_script.statAnswer.isEmpty()
                       ? m_script.statAnswer + "\r\n"
                       : "+OK " + QByteArray::number(m_script.messages.size()) + " " +
                             QByteArray::number(size) + "\r\n");
        } else if ((verb == "RETR" || verb == "TOP") && m_loggedIn) {
            retrieve(verb, argument, true);
        } else if (verb == "UIDL" && m_loggedIn) {
            listUniqueIds();
        } else if (verb == "LIST" && m_loggedIn) {
            listSizes();
        } else if (verb == "QUIT") {
            if (m_script.answerQuit) {
                // Only queued here; writeSome disconnects once m_pending is empty, so the client
                // still gets the farewell.
                answer("+OK bye\r\n");
                m_closeWhenWritten = true;
            }
        } else {
            answer("-ERR unknown command\r\n");
        }
    }

    void retrieve(const QByteArray& verb, const QByteArray& arguments, bool faulty)
    {
        const QList<QByteArray> words = arguments.split(' ');
        bool ok = false;
        const int number = words[0].toInt(&ok);
        bool linesOk = verb == "RETR";
        // TOP needs exactly a message number and a line count: "TOP 1" leaves linesOk false and is
        // refused. RETR starts with linesOk true and looks at its first word only.
        const int lines = verb == "TOP" && words.size() == 2 ? words[1].toInt(&linesOk) : 0;
        if (!ok || !linesOk || number < 1 || number > m_script.messages.size()) {
            answer("-ERR no such message\r\n");
            return;
        }
        const QByteArray& stored = m_script.messages[number - 1];
        const bool whole = verb == "RETR" || m_script.topSendsWholeMessage;
        const QByteArray message = whole ? stored : topOf(stored, lines);
        // The size is that of the message before dot-stuffing, so it can be less than the bytes
        // sent.
        QByteArray response = "+OK " + QByteArray::number(message.size()) + " octets\r\n";
        if (faulty && m_script.endlessBodyAfterTop && verb == "TOP") {
            m_endlessChunk = QByteArray("a body line that goes on\r\n").repeated(2048);
            answer(response + topOf(stored, 0));
            return;
        }
        if (faulty && m_script.closeAfterBytes >= 0) {
            // The limit counts message bytes, not the status line: with 0 the client gets the
            // "+OK" line alone. Neither dot-stuffing nor an end mark is added, even when the limit
            // exceeds the message.
            answer(response + message.first(std::min(m_script.closeAfterBytes, message.size())));
            m_closeWhenWritten = true;
            return;
        }
        answer(response + dotStuffed(message));
    }

    void listUniqueIds()
    {
        if (m_script.endlessUidlListing) {
            m_endlessChunk = QByteArray("1 endless\r\n").repeated(4096);
            answer("+OK\r\n");
            return;
        }
        QByteArray lines = m_script.uidlListing;
        if (lines.isEmpty()) {
            for (qsizetype n = 1; n <= m_script.messages.size(); ++n)
                lines += QByteArray::number(n) + " fixture-" + QByteArray::number(n) + "\r\n";
        }
        answer("+OK\r\n" + lines + ".\r\n");
    }

    void listSizes()
    {
        QByteArray lines;
        for (qsizetype n = 1; n <= m_script.messages.size(); ++n)
            lines += QByteArray::number(n) + " " +
                     QByteArray::number(m_script.messages[n - 1].size()) + "\r\n";
        answer("+OK\r\n" + lines + ".\r\n");
    }

    // Appends to the queue and wakes the writer. The delay applies only while the writer is idle;
    // an answer added while it runs follows the earlier ones directly.
    void answer(const QByteArray& bytes)
    {
        m_pending += bytes;
        if (m_script.delayMs > 0 && !m_writer.isActive()) {
            QTimer::singleShot(m_script.delayMs, this, [this] { m_writer.start(); });
            return;
        }
        m_writer.start();
    }

    void writeSome()
    {
        if (m_pending.isEmpty()) {
            const bool endless = !m_endlessChunk.isEmpty();
            // Endless output is bounded for the test's sake: no chunk is added while 1 MiB waits
            // in the socket, so a client that stops reading does not fill memory, and none once 64
            // MiB have been sent.
            if (endless && m_socket->bytesToWrite() < 1024 * 1024 && m_endlessSent < 64 << 20) {
                m_socket->write(m_endlessChunk);
                m_endlessSent += m_endlessChunk.size();
                return;
            }
            if (!endless)
                m_writer.stop();
            // The answer has left the queue, so a command held back by readCommands may be taken
            // now.
            if (m_script.readOneCommandAtATime)
                readCommands();
            if (m_closeWhenWritten)
                m_socket->disconnectFromHost();
            return;
        }
        const qsizetype chunk = m_script.oneByteAtATime ? 1 : m_script.writeChunk;
        qsizetype count = chunk > 0 ? std::min(chunk, m_pending.size()) : m_pending.size();
        // m_dripAt counts down to the byte where the drip begins. With 10 bytes queued when it was
        // set, writes are capped so that they stop exactly there; at 0 each write is one byte at
        // the drip interval, and at -1 there is no drip.
        if (m_dripAt == 0) {
            count = 1;
            m_writer.setInterval(m_script.dripIntervalMs);
        } else if (m_dripAt > 0) {
            count = std::min(count, m_dripAt);
            m_dripAt -= count;
        }
        m_socket->write(m_pending.first(count));
        m_pending.remove(0, count);
        // Pushes each small piece out now, so that the socket does not join it with the next one.
        if (chunk > 0 || m_dripAt == 0)
            m_socket->flush();
    }

    Pop3FixtureServer* m_server;
    int m_number;
    Script m_script;
    QSslSocket* m_socket;
    QTimer m_writer;
    QByteArray m_pending;
    QByteArray m_user;
    bool m_loggedIn = false;
    bool m_closeWhenWritten = false;
    QByteArray m_endlessChunk; // repeated without end once the answer before it is written
    qsizetype m_endlessSent = 0;
    qsizetype m_dripAt = -1; // bytes of m_pending still written at once before the drip
};

Pop3FixtureServer::Pop3FixtureServer(Script script, QObject* parent)
    : QTcpServer(parent), m_script(std::move(script))
{
    // Port 0 lets the system pick a free port, which address() reads back.
    listen(QHostAddress::LocalHost, 0);
}

QString Pop3FixtureServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

QList<QByteArray> Pop3FixtureServer::verbs() const
{
    QList<QByteArray> verbs;
    for (const Command& command : m_commands)
        verbs.append(command.line.split(' ').first().toUpper());
    return verbs;
}

void Pop3FixtureServer::incomingConnection(qintptr descriptor)
{
    // The session belongs to the server as its parent and deletes itself when its socket
    // disconnects.
    new Session(this, descriptor, ++m_connections);
}

} // namespace nuv::test
