// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/Pop3Connection.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nuv::pop3 {

namespace {

// Bounds the socket's own buffer, so a fast server cannot make the client hold a large part
// of a message; each read becomes at most one data chunk. Chunks of this size stay below the
// allocator's threshold for mapping fresh pages, so a long transfer reuses the same memory.
constexpr qint64 readBufferSize = qint64{64} * 1024;

// Divides by 1000.0 so that a fraction survives: 30000 gives "30" and 1500 gives "1.5".
QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0);
}

} // namespace

Pop3Connection::Pop3Connection(QObject* parent) : Pop3Stream(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Pop3Connection::timedOut);
}

// Goes through close(), which disconnects the socket from this object before aborting it, so no
// handler runs during destruction.
Pop3Connection::~Pop3Connection()
{
    close();
}

// Drops any earlier connection and its results, then reports through signals. For a literal
// address hostResolved() is emitted before open() returns, so listeners must be connected
// beforehand.
void Pop3Connection::open(const ServerName& server, int connectMs, int handshakeMs)
{
    close();
    m_server = server;
    m_connectMs = connectMs;
    m_handshakeMs = handshakeMs;
    m_connectReasons.clear();
    m_refusedAddresses = 0;
    m_addressIndex = 0;
    m_tlsReasons.clear();
    m_tlsCause = ErrorCause::General;
    m_untrusted.reset();
    // A pause left over from an earlier connection must not hold back the new one.
    m_reading = true;
    m_firstHandshake = false;
    QHostAddress literal;
    if (literal.setAddress(m_server.host)) {
        // An address needs no lookup (and QHostInfo would look up its name instead).
        m_addresses = {literal};
        Q_EMIT hostResolved();
        connectToNextAddress();
        return;
    }
    m_addresses.clear();
    m_step = Step::Resolving;
    m_waitingFor = QStringLiteral("the host name %1 to resolve").arg(m_server.host);
    m_timer.start(m_connectMs);
    m_lookupId = QHostInfo::lookupHost(m_server.host, this, &Pop3Connection::hostLookedUp);
}

void Pop3Connection::hostLookedUp(const QHostInfo& info)
{
    // A result already on its way when its lookup was given up could otherwise steer a newer
    // connection.
    if (info.lookupId() != m_lookupId || m_step != Step::Resolving)
        return;
    // The lookup is over, so the close() inside fail() has nothing to abort.
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        fail(ErrorHostNotFound, {m_server.host + QStringLiteral(": ") + info.errorString()});
        return;
    }
    m_addresses = info.addresses();
    Q_EMIT hostResolved();
    connectToNextAddress();
}

// Takes the next untried address, or fails with the reasons gathered from all of them. The index
// moves on as an address is taken, so the one in progress is at m_addressIndex - 1.
void Pop3Connection::connectToNextAddress()
{
    dropSocket();
    if (m_addressIndex >= m_addresses.size()) {
        // With three addresses, two refusals and one timeout count 2 of 3, so the cause stays
        // General.
        const bool allRefused = m_refusedAddresses == m_addresses.size();
        fail(ErrorConnectFailed, m_connectReasons,
             allRefused ? ErrorCause::ConnectionRefused : ErrorCause::General);
        return;
    }
    // A plain socket until TLS is needed: creating the first QSslSocket loads the TLS
    // library, which a session without TLS never needs.
    if (m_server.implicitTls) {
        m_socket = newTlsSocket();
    } else {
        m_socket = new QTcpSocket(this);
        watchSocket(m_socket);
    }
    // Connected only here, not in watchSocket(): the socket startTls() makes takes over a
    // connection that is already up.
    connect(m_socket, &QTcpSocket::connected, this, &Pop3Connection::socketConnected);

    const QHostAddress& address = m_addresses[m_addressIndex++];
    m_step = Step::Connecting;
    m_waitingFor = QStringLiteral("the connection to %1").arg(address.toString());
    // The limit starts again for each address, so three silent ones at 30000 ms take up to 90
    // seconds.
    m_timer.start(m_connectMs);
    m_socket->connectToHost(address, m_server.port);
}

void Pop3Connection::watchSocket(QTcpSocket* socket)
{
    socket->setReadBufferSize(readBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &Pop3Connection::readAvailable);
    connect(socket, &QTcpSocket::errorOccurred, this, &Pop3Connection::socketErrorOccurred);
    connect(socket, &QTcpSocket::disconnected, this, &Pop3Connection::socketDisconnected);
}

QSslSocket* Pop3Connection::newTlsSocket()
{
    auto* socket = new QSslSocket(this);
    watchSocket(socket);
    // The socket connects to an address, so the name the certificate must match has to be given
    // separately.
    socket->setPeerVerifyName(m_server.host);
    connect(socket, &QSslSocket::encrypted, this, &Pop3Connection::socketEncrypted);
    connect(socket, &QSslSocket::sslErrors, this,
            [this, socket](const QList<QSslError>& errors) { certificateFaults(socket, errors); });
    return socket;
}

// Runs within the handshake. Only ignoreSslErrors() lets it go on; in every other case it fails,
// and socketErrorOccurred() reports the cause and reasons stored here.
void Pop3Connection::certificateFaults(QSslSocket* socket, const QList<QSslError>& errors)
{
    const QSslCertificate presented = socket->peerCertificate();
    const KeptCertificate kept = m_pinned.find(m_server.host, m_server.port);
    switch (judgeCertificate(errors, presented, kept)) {
    case CertificateVerdict::Accept:
        // Ignoring all errors is bounded by the verdict: each one concerns the missing authority,
        // and the certificate has the same SHA-256 as the kept one.
        socket->ignoreSslErrors();
        return;
    case CertificateVerdict::Ask:
        m_tlsCause = ErrorCause::UntrustedCertificate;
        m_untrusted = presented;
        break;
    case CertificateVerdict::Changed:
        m_tlsCause = ErrorCause::ChangedCertificate;
        m_tlsReasons.append(
            QStringLiteral("The server's certificate has the SHA-256 fingerprint %1, not that of "
                           "the one kept in %2")
                .arg(certificateFingerprint(presented),
                     m_pinned.filePath(m_server.host, m_server.port)));
        return;
    case CertificateVerdict::Unusable:
        m_tlsCause = ErrorCause::UnusableCertificate;
        m_tlsReasons.append(kept.unusable);
        return;
    case CertificateVerdict::Refuse:
        // A wrong name decides the cause even beside other faults: an expired certificate for
        // another name gives HostNameMismatch, with both faults listed as reasons.
        for (const QSslError& error : errors) {
            if (error.error() == QSslError::HostNameMismatch)
                m_tlsCause = ErrorCause::HostNameMismatch;
        }
        break;
    }
    for (const QSslError& error : errors)
        m_tlsReasons.append(error.errorString());
}

void Pop3Connection::dropSocket()
{
    if (!m_socket)
        return;
    // Disconnected first, as abort() can emit disconnected() and re-enter socketDisconnected().
    // Deletion is deferred because this may run inside one of the socket's own signals.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

// Starts TLS on the connection in use, so it must be called while a socket is held. A QSslSocket
// is used as it is; a plain one is replaced first.
void Pop3Connection::startTls()
{
    auto* socket = qobject_cast<QSslSocket*>(m_socket);
    if (!socket) {
        // After STLS: the connection moves to a QSslSocket. Closing the plain socket's
        // descriptor leaves the connection open through the duplicate.
        const int descriptor = fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            fail(ErrorSecureConnection, {QString::fromLocal8Bit(std::strerror(errno))});
            return;
        }
        // Must come after the duplication, or the connection would end here. Bytes still buffered
        // in the plain socket are discarded with it.
        dropSocket();
        socket = newTlsSocket();
        m_socket = socket;
        // On success the socket owns the duplicate; on failure it is still ours to close.
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            fail(ErrorSecureConnection, {socket->errorString()});
            return;
        }
    }
    beginHandshake(socket);
}

void Pop3Connection::beginHandshake(QSslSocket* socket)
{
    m_step = Step::Handshake;
    m_waitingFor = QStringLiteral("the secure connection");
    // Replaces the connect limit with the handshake's own.
    m_timer.start(m_handshakeMs);
    // Set up only now: a plain session never pays for loading the trust store.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraTrust.isEmpty())
        configuration.addCaCertificates(m_extraTrust);
    socket->setSslConfiguration(configuration);
    // Faults must belong to this handshake alone, so earlier ones are cleared before it starts.
    m_tlsReasons.clear();
    m_tlsCause = ErrorCause::General;
    m_untrusted.reset();
    socket->startClientEncryption();
}

void Pop3Connection::socketConnected()
{
    // Sends short commands at once instead of holding them to be merged with later bytes.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_server.implicitTls) {
        m_firstHandshake = true;
        beginHandshake(qobject_cast<QSslSocket*>(m_socket));
        return;
    }
    m_timer.stop();
    m_step = Step::Open;
    Q_EMIT ready();
}

void Pop3Connection::socketEncrypted()
{
    if (m_step != Step::Handshake)
        return;
    m_timer.stop();
    // Set before the signal, so that a slot already finds isOpen() true and readAvailable()
    // willing to read.
    m_step = Step::Open;
    const QTcpSocket* socket = m_socket;
    // TLS from the first byte is part of connecting: the greeting follows, and may be here.
    if (m_firstHandshake)
        Q_EMIT ready();
    else
        Q_EMIT secured();
    m_firstHandshake = false;
    // A slot may have closed or replaced the socket. Otherwise bytes that arrived while the step
    // was still Handshake are read now, as their readyRead() was passed over.
    if (m_socket == socket)
        readAvailable();
}

void Pop3Connection::readAvailable()
{
    if (!m_socket || !m_reading || m_step != Step::Open)
        return;
    const QTcpSocket* socket = m_socket;
    // Each condition is checked again after every chunk, because a slot of received() may pause
    // reading, close the connection or move it to TLS.
    while (m_socket == socket && m_reading && m_socket->bytesAvailable() > 0) {
        // One allocation of the exact size; readAll() would first grow its result by a chunk.
        const QByteArray bytes = m_socket->read(m_socket->bytesAvailable());
        if (bytes.isEmpty())
            return;
        Q_EMIT received(bytes);
    }
}

void Pop3Connection::setReading(bool reading)
{
    if (m_reading == reading)
        return;
    m_reading = reading;
    // Bytes already buffered raise no new readyRead(), so a read is started here. It is queued so
    // that received() is not emitted inside the caller's own call.
    if (reading && m_socket)
        QMetaObject::invokeMethod(this, &Pop3Connection::readAvailable, Qt::QueuedConnection);
}

// The step decides what an error means: while connecting it costs one address, in the handshake it
// is a TLS failure, and later it ends the connection.
void Pop3Connection::socketErrorOccurred()
{
    if (!m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    const QString reason = m_socket->errorString();
    if (m_step == Step::Connecting) {
        m_connectReasons.append(m_addresses[m_addressIndex - 1].toString() + QStringLiteral(": ") +
                                reason);
        if (error == QAbstractSocket::ConnectionRefusedError)
            ++m_refusedAddresses;
        connectToNextAddress();
        return;
    }
    if (error == QAbstractSocket::SslHandshakeFailedError || m_step == Step::Handshake) {
        // The certificate's faults say more than the socket's general message, which serves only
        // when there are none.
        QStringList reasons = m_tlsReasons;
        if (reasons.isEmpty())
            reasons.append(reason);
        fail(ErrorSecureConnection, reasons, m_tlsCause);
        return;
    }
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The server ending an open connection is reported as closedByPeer(), not as a failure.
        // The socket is dropped on the way, so its own disconnected() cannot report it twice.
        socketDisconnected();
        return;
    }
    fail(ErrorConnectFailed, {reason});
}

void Pop3Connection::socketDisconnected()
{
    if (!m_socket)
        return;
    // What the server sent before it closed still counts, unless reading is held back.
    const QTcpSocket* socket = m_socket;
    if (m_reading)
        readAvailable();
    // Reading may have led a slot to close the connection or open another, which must not be ended
    // here.
    if (m_socket != socket || m_step == Step::Closed)
        return;
    if (m_step == Step::Handshake) {
        QStringList reasons = m_tlsReasons;
        reasons.append(QStringLiteral("The server closed the connection during the handshake"));
        fail(ErrorSecureConnection, reasons, m_tlsCause);
        return;
    }
    // Closed before the signal, so that a slot can call open() at once.
    close();
    Q_EMIT closedByPeer();
}

void Pop3Connection::timedOut()
{
    const QString reason = QStringLiteral("No progress for %1 seconds while waiting for %2")
                               .arg(seconds(m_timer.interval()), m_waitingFor);
    // The index already counts the address being tried: of two, the first times out at index 1 and
    // the second is tried; at index 2 the whole attempt ends with ErrorTimeout.
    if (m_step == Step::Connecting && m_addressIndex < m_addresses.size()) {
        m_connectReasons.append(reason);
        connectToNextAddress();
        return;
    }
    fail(ErrorTimeout, m_connectReasons + QStringList{reason});
}

// Closes first, so a slot of failed() finds the connection closed. close() leaves m_untrusted
// alone, so the certificate can still be fetched there.
void Pop3Connection::fail(Pop3Error error, const QStringList& reasons, ErrorCause cause)
{
    close();
    Q_EMIT failed(error, reasons, cause);
}

void Pop3Connection::write(const QByteArray& bytes)
{
    if (m_socket)
        m_socket->write(bytes);
}

void Pop3Connection::flush()
{
    if (m_socket)
        m_socket->flush();
}

// Emits no signal of this class and can be called in any step, also when already closed.
void Pop3Connection::close()
{
    m_timer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    dropSocket();
    m_step = Step::Closed;
}

bool Pop3Connection::isOpen() const
{
    return m_step == Step::Open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// The cast gives null for a plain socket and for none, so both count as not encrypted.
bool Pop3Connection::isEncrypted() const
{
    const auto* socket = qobject_cast<const QSslSocket*>(m_socket);
    return socket && socket->isEncrypted();
}

// Judged by the address actually connected to, not by the server's name.
bool Pop3Connection::peerIsLoopback() const
{
    return m_socket && m_socket->peerAddress().isLoopback();
}

} // namespace nuv::pop3
