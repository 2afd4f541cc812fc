// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/PinnedCertificates.h"
#include "platform/pop3/Pop3Stream.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <optional>

class QSslSocket;
class QTcpSocket;

namespace nuv::pop3 {

// The byte stream to one POP3 server: resolving its name, connecting to each of its addresses
// in turn, TLS from the first byte or handed over after STLS, and the check of the server's
// certificate against the system's authorities and the ones the user trusted. It knows nothing
// of commands: what arrives is handed on as it comes.
class Pop3Connection final : public Pop3Stream
{
    Q_OBJECT
public:
    explicit Pop3Connection(QObject* parent = nullptr);
    ~Pop3Connection() override;

    void open(const ServerName& server, int connectMs, int handshakeMs) override;
    void startTls() override;
    void write(const QByteArray& bytes) override;
    void flush() override;
    void close() override;
    // While off, nothing is read from the socket, so the server's bytes wait in the kernel.
    void setReading(bool reading) override;

    bool isOpen() const override;
    bool isEncrypted() const override;
    bool peerIsLoopback() const override;
    // The certificate the last handshake failed for for want of an authority, if any.
    const std::optional<QSslCertificate>& untrustedCertificate() const { return m_untrusted; }

    void setExtraTrust(const QList<QSslCertificate>& certificates) { m_extraTrust = certificates; }
    void setPinned(const PinnedCertificates& pinned) { m_pinned = pinned; }
    const PinnedCertificates& pinned() const { return m_pinned; }

private:
    void hostLookedUp(const QHostInfo& info);
    void connectToNextAddress();
    void watchSocket(QTcpSocket* socket);
    QSslSocket* newTlsSocket();
    void certificateFaults(QSslSocket* socket, const QList<QSslError>& errors);
    void dropSocket();
    void beginHandshake(QSslSocket* socket);
    void socketConnected();
    void socketEncrypted();
    void readAvailable();
    void socketErrorOccurred();
    void socketDisconnected();
    void timedOut();
    void fail(Pop3Error error, const QStringList& reasons, ErrorCause cause = ErrorCause::General);

    enum class Step
    {
        Closed,
        Resolving,
        Connecting,
        Handshake,
        Open,
    };

    Step m_step = Step::Closed;
    ServerName m_server;
    int m_connectMs = 30000;
    int m_handshakeMs = 60000;
    int m_lookupId = -1;
    QList<QHostAddress> m_addresses;
    qsizetype m_addressIndex = 0;
    QStringList m_connectReasons;
    qsizetype m_refusedAddresses = 0; // those that refused the connection
    QTcpSocket* m_socket = nullptr;   // a QSslSocket from the moment TLS is needed
    QTimer m_timer;
    QString m_waitingFor;
    bool m_reading = true;
    bool m_firstHandshake = false; // the handshake of TLS from the first byte
    QList<QSslCertificate> m_extraTrust;
    PinnedCertificates m_pinned;
    QStringList m_tlsReasons;
    ErrorCause m_tlsCause = ErrorCause::General;
    // Optional, as even an empty QSslCertificate loads the TLS library, which a plain session
    // never needs.
    std::optional<QSslCertificate> m_untrusted;
};

} // namespace nuv::pop3
