// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

namespace nuv {

namespace {

const QByteArray showRequest = "show\n";
const QByteArray shownReply = "shown\n";
// A request is one short line; a client that sends more is not one of ours.
constexpr qint64 longestRequest = 64;
constexpr int connectMs = 2000;
// The running instance answers from its event loop, which a busy moment may hold up.
constexpr int replyMs = 10000;
// Held only while a start decides whether it is the first, so two starts at once cannot
// both take the socket.
constexpr int lockMs = 15000;

} // namespace

SingleInstance::SingleInstance(const QString& directory, const QString& key, QObject* parent)
    : QObject(parent), m_directory(directory)
{
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    m_socketPath = QDir(directory).filePath(QStringLiteral("nuv-%1").arg(QLatin1String(hash)));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server.nextPendingConnection())
            serve(client);
    });
}

SingleInstance::Start SingleInstance::start()
{
    if (m_directory.isEmpty()) {
        m_problem = QStringLiteral("no private directory for the instance socket");
        return Start::Alone;
    }
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(lockMs)) {
        m_problem = QStringLiteral("cannot lock %1").arg(lock.fileName());
        return Start::Alone;
    }
    if (const std::optional<Start> asked = askRunningInstance())
        return *asked;
    return listen();
}

// Nothing when no instance listens on the socket.
std::optional<SingleInstance::Start> SingleInstance::askRunningInstance()
{
    QLocalSocket running;
    running.connectToServer(m_socketPath);
    if (!running.waitForConnected(connectMs))
        return std::nullopt;
    running.write(showRequest);
    QByteArray reply;
    while (!reply.endsWith('\n') && reply.size() < longestRequest &&
           running.waitForReadyRead(replyMs))
        reply += running.readAll();
    if (reply == shownReply)
        return Start::HandedOver;
    m_problem = QStringLiteral("the instance on %1 did not answer").arg(m_socketPath);
    return Start::Unanswered;
}

SingleInstance::Start SingleInstance::listen()
{
    // Owner-only, Qt binds the socket in a new directory beside the name and renames it onto
    // the name: a socket that nobody answered on, left by an instance that has ended, is
    // replaced.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_socketPath))
        return Start::Running;
    m_problem = QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server.errorString());
    return Start::Alone;
}

void SingleInstance::serve(QLocalSocket* client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (!client->canReadLine()) {
            if (client->bytesAvailable() > longestRequest) {
                client->abort();
                client->deleteLater();
            }
            return;
        }
        const QByteArray request = client->readLine(longestRequest + 1);
        if (request == showRequest)
            client->write(shownReply);
        client->disconnectFromServer();
        if (request == showRequest)
            Q_EMIT showRequested();
    });
}

} // namespace nuv
