// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaMethod>
#include <QTimer>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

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
// A later start sends its request at once; a few at a time are more than enough.
constexpr std::size_t mostClients = 8;

// Whether the process at the other end of the local socket is this user's (or root's, who
// can reach the socket anyway).
bool peerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof peer)
        return false;
    return peer.uid == ::geteuid() || peer.uid == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& directory, const QString& key, QObject* parent,
                               std::chrono::milliseconds idleTimeout)
    : QObject(parent), m_directory(directory), m_idleTimeout(idleTimeout)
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
    if (!peerIsThisUser(running.socketDescriptor())) {
        m_problem = QStringLiteral("the socket %1 is another user's").arg(m_socketPath);
        return Start::Unanswered;
    }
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
    if (!peerIsThisUser(client->socketDescriptor())) {
        client->abort();
        return;
    }
    if (m_clients.size() >= mostClients)
        drop(m_clients.front());
    m_clients.push_back(client);
    connect(client, &QLocalSocket::disconnected, this, [this, client] { forget(client); });
    connect(client, &QLocalSocket::readyRead, this, [this, client] { answer(client); });
    // The timer goes with the client.
    QTimer::singleShot(m_idleTimeout, client, [this, client] { drop(client); });
}

bool SingleInstance::forget(QLocalSocket* client)
{
    const auto served = std::find(m_clients.begin(), m_clients.end(), client);
    if (served == m_clients.end())
        return false;
    m_clients.erase(served);
    client->disconnect(this);
    return true;
}

void SingleInstance::drop(QLocalSocket* client)
{
    if (forget(client))
        client->abort();
}

void SingleInstance::answer(QLocalSocket* client)
{
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > longestRequest)
            drop(client);
        return;
    }
    forget(client);
    const QByteArray request = client->readLine(longestRequest + 1);
    if (request == showRequest)
        client->write(shownReply);
    // After the reply has gone out.
    client->disconnectFromServer();
    if (request == showRequest)
        requestShown();
}

void SingleInstance::requestShown()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::showRequested)))
        Q_EMIT showRequested();
    else
        m_requestHeld = true;
}

void SingleInstance::connectNotify(const QMetaMethod& signal)
{
    if (signal != QMetaMethod::fromSignal(&SingleInstance::showRequested) || !m_requestHeld)
        return;
    m_requestHeld = false;
    // From the event loop: the connection being made now is complete only after this returns.
    QMetaObject::invokeMethod(this, &SingleInstance::showRequested, Qt::QueuedConnection);
}

} // namespace nuv
