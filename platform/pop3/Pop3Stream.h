// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Pop3Errors.h"
#include "platform/pop3/ServerName.h"

#include <QObject>

namespace nuv::pop3 {

// The byte stream a POP3 session runs over: Pop3Connection on real sockets, or a scripted
// stream where a test or a fuzzer plays the server.
class Pop3Stream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Pop3Stream() override = default;

    // Time bounds in milliseconds: each address's connection, and each TLS handshake.
    virtual void open(const ServerName& server, int connectMs, int handshakeMs) = 0;
    // Moves the open stream to TLS; secured() follows.
    virtual void startTls() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Sends what is written now rather than on the next turn of the loop.
    virtual void flush() = 0;
    virtual void close() = 0;
    // While off, nothing is read, so the server's bytes wait.
    virtual void setReading(bool reading) = 0;

    virtual bool isOpen() const = 0;
    virtual bool isEncrypted() const = 0;
    virtual bool peerIsLoopback() const = 0;

Q_SIGNALS:
    void hostResolved();
    // Connected, and encrypted where TLS starts with the first byte: the greeting comes next.
    void ready();
    void secured();
    void received(const QByteArray& bytes);
    void closedByPeer();
    void failed(nuv::pop3::Pop3Error error, const QStringList& reasons,
                nuv::pop3::ErrorCause cause);
};

} // namespace nuv::pop3
