// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QSslSocket;

namespace nuv::test {

// A scripted POP3 server on 127.0.0.1 for testing a client: serves messages and misbehaves
// on cue. It records every command it receives and whether it came over TLS.
class Pop3FixtureServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Script
    {
        bool sendGreeting = true;
        QByteArray greeting = "+OK fixture ready";
        bool answerCapa = true;
        bool offerStls = false;
        QList<QByteArray> capabilities;          // listed by CAPA besides USER (and STLS)
        QList<QByteArray> plainOnlyCapabilities; // listed only before TLS, as a relay might add
        bool implicitTls = false;
        QSslCertificate certificate; // for STLS and implicit TLS
        QSslKey key;
        QByteArray user = "alice";
        QByteArray password = "secret";
        QList<QByteArray> messages;        // as stored, CRLF line endings; the server dot-stuffs
        QByteArray uidlListing;            // replaces the lines of the UIDL answer ("n fixture-n")
        bool endlessUidlListing = false;   // UIDL answered with well-formed lines that never end
        bool topSendsWholeMessage = false; // TOP n 0 answered with the whole message
        bool endlessBodyAfterTop = false;  // TOP n 0 answered with the headers, then body lines
                                           // that never end
        bool oneByteAtATime = false;
        int delayMs = 0;        // before each answer
        QByteArray stallOn;     // verb whose answer never comes ("GREETING" for the greeting)
        QByteArray dripOn;      // verb whose answer, and all after it, come a byte at a time
        int dripIntervalMs = 0; // between those bytes
        QByteArray errOn;       // verb answered with -ERR
        QByteArray statAnswer;  // replaces the STAT answer when set
        qsizetype closeAfterBytes = -1; // RETR, TOP: close after this many bytes of the answer
        QByteArray endlessLineOn;       // verb answered with a line that never ends
        bool answerQuit = true;
        QByteArray afterStlsOk;             // sent right behind "+OK" to STLS, before the handshake
        bool garbageInsteadOfTls = false;   // after "+OK" to STLS, or on an implicit-TLS port
        bool readOneCommandAtATime = false; // the next command only once the answer is written
        int faultOnMessage = 0;   // errOn, stallOn, dripOn, closeAfterBytes and endlessBodyAfterTop
                                  // hit TOP/RETR of it alone
        QByteArray dropAnswerTo;  // this command line gets no answer, the ones after it do
        qsizetype writeChunk = 0; // bytes per write, 0 for all at once
        int writeIntervalMs = 0;  // between writes
    };

    struct Command
    {
        QByteArray line;
        bool encrypted = false;
        // Arrived while an earlier answer was still unwritten: sent without waiting for it.
        bool sentAhead = false;
    };

    explicit Pop3FixtureServer(Script script, QObject* parent = nullptr);

    // "127.0.0.1:port"
    QString address() const;
    void setScript(const Script& script) { m_script = script; }
    const QList<Command>& commands() const { return m_commands; }
    QList<QByteArray> verbs() const;
    int connectionCount() const { return m_connections; }

Q_SIGNALS:
    // Connections are numbered from 1 in the order they came.
    void commandReceived(int connection, const QByteArray& line);
    void connectionClosed(int connection);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Session;

    Script m_script;
    QList<Command> m_commands;
    int m_connections = 0;
};

} // namespace nuv::test
