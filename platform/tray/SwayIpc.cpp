// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <cstring>

namespace nuv::SwayIpc {

namespace {

// Sends a command line to sway over its local socket and reads back whether it worked. A call
// opens its own connection, writes a header and the command, then reads the reply's header and as
// many bytes as that announces. The time limit holds for each single wait, not for the whole call,
// and the calling thread blocks meanwhile.
constexpr int timeoutMs = 1000;
const QByteArray magic = QByteArrayLiteral("i3-ipc");
constexpr quint32 runCommandType = 0;
constexpr int headerSize = 6 + 4 + 4;

QByteArray socketPath()
{
    return qgetenv("SWAYSOCK");
}

bool readExactly(QLocalSocket& socket, qint64 size, QByteArray& into)
{
    while (into.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return false;
        // Reading no more than is missing leaves the bytes after the header in the socket for the
        // second call.
        into += socket.read(size - into.size());
    }
    return true;
}

} // namespace

bool isAvailable()
{
    return !socketPath().isEmpty();
}

bool runCommand(const QByteArray& command)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(socketPath()));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message = magic;
    message += QByteArray(8, '\0');
    // Lengths and types in the host's own byte order, as sway reads them.
    const quint32 length = quint32(command.size());
    // The length fills bytes 6 to 9 and the type bytes 10 to 13, right after the magic.
    std::memcpy(message.data() + 6, &length, 4);
    std::memcpy(message.data() + 10, &runCommandType, 4);
    message += command;
    socket.write(message);
    socket.flush();
    QByteArray header;
    if (!readExactly(socket, headerSize, header) || !header.startsWith(magic))
        return false;
    quint32 replyLength = 0;
    std::memcpy(&replyLength, header.constData() + 6, 4);
    QByteArray reply;
    if (!readExactly(socket, replyLength, reply))
        return false;
    // One result for each command of the line, each with its "success".
    const QJsonArray results = QJsonDocument::fromJson(reply).array();
    // A reply that is not a JSON array also ends up empty here and counts as failure.
    if (results.isEmpty())
        return false;
    for (const auto& result : results)
        if (!result.toObject().value(QStringLiteral("success")).toBool())
            return false;
    return true;
}

} // namespace nuv::SwayIpc
