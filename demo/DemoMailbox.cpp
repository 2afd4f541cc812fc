// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoMailbox.h"

#include <QTime>
#include <cstdio>

namespace nuv::demo {

namespace {

nuv::test::Pop3FixtureServer::Script demoScript(const QList<QByteArray>& messages,
                                                const QString& user, const QString& password)
{
    nuv::test::Pop3FixtureServer::Script script;
    script.greeting = "+OK Nuv demo mailbox ready";
    script.user = user.toUtf8();
    script.password = password.toUtf8();
    script.messages = messages;
    return script;
}

void logLine(const QString& text)
{
    std::fprintf(stderr, "%s %s\n", qPrintable(QTime::currentTime().toString(Qt::ISODate)),
                 qPrintable(text));
    std::fflush(stderr);
}

// Any local program can connect: what it sends reaches the log only as short printable text.
QString shownCommand(const QByteArray& line)
{
    // The comparison ignores case, so "pass abc" is masked too, and the fixed number of stars does
    // not reveal the password's length.
    if (line.left(5).toUpper() == "PASS ")
        return QStringLiteral("PASS ********");
    // A line of 100 bytes is logged as its first 80 followed by "...", while one of exactly 80
    // gets no dots.
    QByteArray shown = line.left(80);
    // Control characters and bytes above 0x7e become '?'. Where char is signed, bytes from 0x80 up
    // are negative and are caught by the first test instead.
    for (char& c : shown)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return QString::fromLatin1(shown) +
           (line.size() > shown.size() ? QStringLiteral("...") : QString());
}

} // namespace

DemoMailbox::DemoMailbox(const QList<QByteArray>& messages, const QString& user,
                         const QString& password, QObject* parent)
    : Pop3FixtureServer(demoScript(messages, user, password), parent)
{
    connect(this, &Pop3FixtureServer::commandReceived, this,
            [](int connection, const QByteArray& line) {
                // The command is inserted by the last arg(), so a "%1" typed by a client is logged
                // as it is and not replaced.
                logLine(QStringLiteral("session %1: %2").arg(connection).arg(shownCommand(line)));
            });
    connect(this, &Pop3FixtureServer::connectionClosed, this,
            [](int connection) { logLine(QStringLiteral("session %1 closed").arg(connection)); });
}

bool DemoMailbox::listenOnLoopback(quint16 preferredPort)
{
    // The base class already listens at a free port.
    if (preferredPort == 0 || preferredPort == serverPort())
        return isListening();
    // A QTcpServer that is already listening refuses another listen(), so the first port has to be
    // given up before trying the preferred one.
    close();
    // If the preferred port is taken, port 0 lets the system pick a free one. True therefore does
    // not mean the preferred port was obtained; serverPort() tells which one is in use.
    return listen(QHostAddress::LocalHost, preferredPort) || listen(QHostAddress::LocalHost, 0);
}

void DemoMailbox::incomingConnection(qintptr descriptor)
{
    // The base class handles the descriptor first, so the count logged below is read after that.
    Pop3FixtureServer::incomingConnection(descriptor);
    logLine(QStringLiteral("session %1 opened").arg(connectionCount()));
}

} // namespace nuv::demo
