// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/TPOP.h"

#include "platform/core/FrameworkError.h"
#include "platform/pop3/DocOutputEvent.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace nuv::pop3 {

namespace {

constexpr short noProtocolState = 0;
// Bounds the socket's own buffer, so a fast server cannot make the client hold a large part
// of a message; each read becomes at most one data chunk. Chunks of this size stay below the
// allocator's threshold for mapping fresh pages, so a long transfer reuses the same memory.
constexpr qint64 readBufferSize = qint64{64} * 1024;

QString serverText(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0);
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The message count of a STAT answer ("+OK count size"), or -1 when it is not one.
qint64 messageCount(const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 3 || words[1].isEmpty() || words[1].size() > 10)
        return -1;
    for (const QByteArray& word : {words[1], words[2]}) {
        for (char c : word) {
            if (c < '0' || c > '9')
                return -1;
        }
    }
    const qint64 count = words[1].toLongLong();
    return count <= std::numeric_limits<qint32>::max() ? count : -1;
}

// The capability a line of the CAPA answer names, upper case; its arguments do not matter here.
QByteArray capabilityName(const QByteArray& line)
{
    return line.trimmed().split(' ').first().toUpper();
}

// The question a certificate that failed the handshake for want of an authority gives rise to.
class CertificateQuestion final : public UntrustedCertificate
{
public:
    CertificateQuestion(PinnedCertificates store, QString host, quint16 port,
                        const QSslCertificate& certificate)
        : m_store(std::move(store)), m_host(std::move(host)), m_port(port),
          m_certificate(certificate)
    {}

    QString Server() const override { return hostAndPort(m_host, m_port); }
    const QSslCertificate& Certificate() const override { return m_certificate; }
    void Trust() override
    {
        if (!m_store.keep(m_host, m_port, m_certificate))
            throw FrameworkError(QStringLiteral("The certificate could not be kept in %1")
                                     .arg(m_store.filePath(m_host, m_port)));
    }

private:
    PinnedCertificates m_store;
    QString m_host;
    quint16 m_port;
    QSslCertificate m_certificate;
};

} // namespace

TPOP::TPOP(QObject* parent) : Ipopct(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TPOP::timedOut);
}

TPOP::~TPOP()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    dropSocket();
}

QString TPOP::UniqueId(quint16 n) const
{
    if (n < 1 || n > m_shownUniqueIds.size())
        return {};
    return QString::fromLatin1(m_shownUniqueIds[n - 1]);
}

void TPOP::trustCertificatesForTesting(const QList<QSslCertificate>& certificates)
{
    m_extraTrust = certificates;
}

// --- Event delivery --------------------------------------------------------------------

void TPOP::post(std::function<void()> delivery)
{
    m_pending.push_back(std::move(delivery));
    if (!m_deliveryScheduled)
        scheduleDelivery();
}

void TPOP::scheduleDelivery()
{
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &TPOP::deliverPending, Qt::QueuedConnection);
}

void TPOP::deliverPending()
{
    m_deliveryScheduled = false;
    // Only what was posted before this turn of the loop: an event caused by a handler's call
    // waits for the next turn.
    for (auto count = m_pending.size(); count > 0 && !m_pending.empty(); --count) {
        const std::function<void()> delivery = std::move(m_pending.front());
        m_pending.pop_front();
        // A handler may run a nested loop (a modal box). A call posted now, while this one
        // runs, is one that the nested loop delivers, so the events keep coming there.
        if (!m_pending.empty() && !m_deliveryScheduled)
            scheduleDelivery();
        delivery();
    }
}

void TPOP::postState(short state)
{
    post([this, state] {
        m_shownState = state;
        if (state == StateDisconnected) {
            m_shownBusy = false;
            m_shownProtocolState = noProtocolState;
        }
        Q_EMIT OnStateChanged(state);
    });
}

void TPOP::postProtocolState(short state)
{
    post([this, state] {
        m_shownProtocolState = state;
        // Waiting for Authenticate is idle; after log-in the count ends the request.
        if (state == ProtocolAuthorization)
            m_shownBusy = false;
        Q_EMIT OnProtocolStateChanged(state);
    });
}

void TPOP::postDocOutput(short state, QByteArray data)
{
    const auto bytes = qint32(std::min<qint64>(m_messageBytes, std::numeric_limits<qint32>::max()));
    post([this, state, headers = m_messageHeaders, bytes, data = std::move(data)] {
        if (state == DocStateEnd)
            m_shownBusy = false;
        DocOutputEvent event(state, headers, bytes, data);
        Q_EMIT OnDocOutput(event);
    });
}

void TPOP::postError(Pop3Error error, const QStringList& reasons, ErrorCause cause)
{
    const QString server = m_server.port == 110 ? hostForName(m_server.host)
                                                : hostAndPort(m_server.host, m_server.port);
    std::shared_ptr<CertificateQuestion> question;
    if (cause == ErrorCause::UntrustedCertificate && m_untrusted && !m_untrusted->isNull())
        question = std::make_shared<CertificateQuestion>(m_pinned, m_server.host, m_server.port,
                                                         *m_untrusted);
    post([this, error, reasons, description = errorDescription(error, cause, server), question] {
        m_shownErrors = ErrorList(reasons);
        ErrorEvent event;
        event.Number = error;
        event.Description = description;
        event.Source = QStringLiteral("TPOP");
        Q_EMIT OnError(event);
        if (question)
            Q_EMIT OnCertificateUntrusted(*question);
    });
}

// --- Operations ------------------------------------------------------------------------

void TPOP::Connect()
{
    if (m_phase != Phase::Closed || m_shownState != StateDisconnected)
        throw FrameworkError(QStringLiteral("The POP3 session is already open"));
    m_shownState = StateConnecting;
    m_shownBusy = true;
    m_shownProtocolState = noProtocolState;
    m_shownUniqueIds.clear();
    m_tlsReasons.clear();
    m_connectReasons.clear();
    m_refusedAddresses = 0;
    m_addresses.clear();
    m_addressIndex = 0;
    m_messageOpen = false;
    m_phase = Phase::Resolving;
    postState(StateConnecting);

    const auto server = parseServerName(m_remoteHost);
    if (!server) {
        fail(ErrorBadServerName, {m_remoteHost}, Ending::Abort);
        return;
    }
    m_server = *server;
    postState(StateResolvingHost);
    QHostAddress literal;
    if (literal.setAddress(m_server.host)) {
        // An address needs no lookup (and QHostInfo would look up its name instead).
        m_addresses = {literal};
        postState(StateHostResolved);
        connectToNextAddress();
        return;
    }
    m_waitingFor = QStringLiteral("the host name %1 to resolve").arg(m_server.host);
    restartTimer(m_timeBounds.connect);
    m_lookupId = QHostInfo::lookupHost(m_server.host, this, &TPOP::hostLookedUp);
}

void TPOP::Authenticate(const QString& user, const QString& password)
{
    if (m_shownState != StateConnected || m_shownProtocolState != ProtocolAuthorization ||
        m_shownBusy)
        throw FrameworkError(QStringLiteral("The POP3 session is not waiting for a log-in"));
    m_shownBusy = true;
    if (m_phase != Phase::AwaitingAuthenticate)
        return; // the session has ended; its events are on their way
    if (hasLineBreak(user) || hasLineBreak(password)) {
        fail(ErrorInvalidCredentials, {}, Ending::SendQuit);
        return;
    }
    m_password8 = password.toUtf8();
    m_phase = Phase::User;
    sendCommand("USER " + user.toUtf8(), QStringLiteral("the answer to USER"));
}

void TPOP::RetrieveMessage(quint16 n)
{
    if (m_shownState != StateConnected || m_shownProtocolState != ProtocolTransaction ||
        m_shownBusy)
        throw FrameworkError(QStringLiteral("The POP3 session is not ready for a message request"));
    m_shownBusy = true;
    m_messageOpen = true;
    m_messageBytes = 0;
    m_messageHeaders = std::make_shared<const HeaderCollection>();
    if (m_phase != Phase::Idle) {
        // The session has ended and its events are on their way; the request still ends.
        m_messageOpen = false;
        postDocOutput(DocStateEnd);
        return;
    }
    m_messageNumber = n;
    requestMessage();
}

void TPOP::Quit()
{
    switch (m_phase) {
    case Phase::Closed:
    case Phase::Quitting:
        return;
    case Phase::AwaitingAuthenticate:
    case Phase::Idle:
        m_shownBusy = true;
        startQuit();
        return;
    case Phase::RetrStatus:
    case Phase::RetrHeaders:
    case Phase::RetrBody:
        // The stream is inside a response: a QUIT answer would come after the whole message.
        m_shownBusy = true;
        m_messageOpen = false;
        postDocOutput(DocStateEnd);
        closeSession();
        return;
    default:
        m_shownBusy = true;
        closeSession();
        return;
    }
}

// --- The session -----------------------------------------------------------------------

void TPOP::hostLookedUp(const QHostInfo& info)
{
    if (info.lookupId() != m_lookupId || m_phase != Phase::Resolving)
        return;
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        fail(ErrorHostNotFound, {m_server.host + QStringLiteral(": ") + info.errorString()},
             Ending::Abort);
        return;
    }
    m_addresses = info.addresses();
    postState(StateHostResolved);
    connectToNextAddress();
}

void TPOP::connectToNextAddress()
{
    dropSocket();
    if (m_addressIndex >= m_addresses.size()) {
        const bool allRefused = m_refusedAddresses == m_addresses.size();
        fail(ErrorConnectFailed, m_connectReasons, Ending::Abort,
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
    connect(m_socket, &QTcpSocket::connected, this, &TPOP::socketConnected);

    const QHostAddress& address = m_addresses[m_addressIndex++];
    m_phase = Phase::Connecting;
    m_waitingFor = QStringLiteral("the connection to %1").arg(address.toString());
    restartTimer(m_timeBounds.connect);
    m_socket->connectToHost(address, m_server.port);
}

void TPOP::watchSocket(QTcpSocket* socket)
{
    socket->setReadBufferSize(readBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &TPOP::socketReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &TPOP::socketErrorOccurred);
    connect(socket, &QTcpSocket::disconnected, this, &TPOP::socketDisconnected);
}

QSslSocket* TPOP::newTlsSocket()
{
    auto* socket = new QSslSocket(this);
    watchSocket(socket);
    socket->setPeerVerifyName(m_server.host);
    connect(socket, &QSslSocket::encrypted, this, &TPOP::socketEncrypted);
    connect(socket, &QSslSocket::sslErrors, this,
            [this, socket](const QList<QSslError>& errors) { certificateFaults(socket, errors); });
    return socket;
}

void TPOP::certificateFaults(QSslSocket* socket, const QList<QSslError>& errors)
{
    const QSslCertificate presented = socket->peerCertificate();
    const std::optional<QSslCertificate> kept = m_pinned.find(m_server.host, m_server.port);
    switch (judgeCertificate(errors, presented, kept)) {
    case CertificateVerdict::Accept:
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
    case CertificateVerdict::Refuse:
        for (const QSslError& error : errors) {
            if (error.error() == QSslError::HostNameMismatch)
                m_tlsCause = ErrorCause::HostNameMismatch;
        }
        break;
    }
    for (const QSslError& error : errors)
        m_tlsReasons.append(error.errorString());
}

void TPOP::dropSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void TPOP::startTls()
{
    auto* socket = qobject_cast<QSslSocket*>(m_socket);
    if (!socket) {
        // After STLS: the connection moves to a QSslSocket. Closing the plain socket's
        // descriptor leaves the connection open through the duplicate.
        const int descriptor = fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            fail(ErrorSecureConnection, {QString::fromLocal8Bit(std::strerror(errno))},
                 Ending::Abort);
            return;
        }
        dropSocket();
        socket = newTlsSocket();
        m_socket = socket;
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            fail(ErrorSecureConnection, {socket->errorString()}, Ending::Abort);
            return;
        }
    }
    // Set up only now: a plain session never pays for loading the trust store.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraTrust.isEmpty())
        configuration.addCaCertificates(m_extraTrust);
    socket->setSslConfiguration(configuration);
    m_tlsReasons.clear();
    m_tlsCause = ErrorCause::General;
    m_untrusted.reset();
    socket->startClientEncryption();
}

void TPOP::socketConnected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_reader.clear();
    restartTimer(m_timeBounds.response);
    if (m_server.implicitTls) {
        m_phase = Phase::TlsHandshake;
        m_waitingFor = QStringLiteral("the secure connection");
        startTls();
        return;
    }
    m_phase = Phase::Greeting;
    m_waitingFor = QStringLiteral("the greeting");
}

void TPOP::socketEncrypted()
{
    if (m_phase == Phase::TlsHandshake) {
        m_phase = Phase::Greeting;
        m_waitingFor = QStringLiteral("the greeting");
        restartTimer(m_timeBounds.response);
        processInput();
    } else if (m_phase == Phase::StlsHandshake) {
        // What the server offered before the handshake may have been altered on the way.
        askCapabilities();
    }
}

void TPOP::socketReadyRead()
{
    if (!m_socket)
        return;
    // One allocation of the exact size; readAll() would first grow its result by a chunk.
    const QByteArray bytes = m_socket->read(m_socket->bytesAvailable());
    if (bytes.isEmpty())
        return;
    if (m_timer.isActive())
        m_timer.start(); // progress: the bound counts from the last byte received
    m_reader.append(bytes);
    processInput();
}

void TPOP::socketErrorOccurred()
{
    if (!m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    const QString reason = m_socket->errorString();
    if (m_phase == Phase::Connecting) {
        m_connectReasons.append(m_addresses[m_addressIndex - 1].toString() + QStringLiteral(": ") +
                                reason);
        if (error == QAbstractSocket::ConnectionRefusedError)
            ++m_refusedAddresses;
        connectToNextAddress();
        return;
    }
    const bool handshake = m_phase == Phase::TlsHandshake || m_phase == Phase::StlsHandshake;
    if (error == QAbstractSocket::SslHandshakeFailedError || handshake) {
        QStringList reasons = m_tlsReasons;
        if (reasons.isEmpty())
            reasons.append(reason);
        fail(ErrorSecureConnection, reasons, Ending::Abort, m_tlsCause);
        return;
    }
    if (error == QAbstractSocket::RemoteHostClosedError) {
        socketDisconnected();
        return;
    }
    fail(ErrorConnectFailed, {reason}, Ending::Abort);
}

void TPOP::socketDisconnected()
{
    if (!m_socket)
        return;
    // What the server sent before it closed still counts.
    if (m_socket->bytesAvailable() > 0)
        socketReadyRead();
    if (m_phase == Phase::Closed)
        return;
    if (m_phase == Phase::Quitting) {
        closeSession();
        return;
    }
    if (m_phase == Phase::TlsHandshake || m_phase == Phase::StlsHandshake) {
        QStringList reasons = m_tlsReasons;
        reasons.append(QStringLiteral("The server closed the connection during the handshake"));
        fail(ErrorSecureConnection, reasons, Ending::Abort, m_tlsCause);
        return;
    }
    fail(ErrorConnectionClosed, {}, Ending::Abort);
}

void TPOP::timedOut()
{
    if (m_phase == Phase::Quitting) {
        closeSession(); // a server that never answers QUIT is no error
        return;
    }
    const QString reason = QStringLiteral("No progress for %1 seconds while waiting for %2")
                               .arg(seconds(m_timer.interval()), m_waitingFor);
    if (m_phase == Phase::Connecting && m_addressIndex < m_addresses.size()) {
        m_connectReasons.append(reason);
        connectToNextAddress();
        return;
    }
    fail(ErrorTimeout, m_connectReasons + QStringList{reason}, Ending::Abort);
}

void TPOP::processInput()
{
    while (true) {
        switch (m_phase) {
        case Phase::RetrHeaders:
        case Phase::RetrBody:
            if (!processMessage())
                return;
            break;
        case Phase::UidlList:
            if (!processUidlListing())
                return;
            break;
        case Phase::Greeting:
        case Phase::CapaStatus:
        case Phase::Stls:
        case Phase::User:
        case Phase::Pass:
        case Phase::Stat:
        case Phase::UidlStatus:
        case Phase::RetrStatus:
        case Phase::Quitting: {
            QByteArray line;
            const auto result = m_reader.readLine(line, m_sizeBounds.maxResponseLine);
            if (result == ResponseReader::Result::NeedMore)
                return;
            if (result == ResponseReader::Result::TooLong) {
                fail(ErrorLimitExceeded,
                     {QStringLiteral("A response line is longer than %1 bytes")
                          .arg(m_sizeBounds.maxResponseLine)},
                     Ending::Abort);
                return;
            }
            if (!processLine(line))
                return;
            break;
        }
        case Phase::CapaList: {
            QByteArray line;
            const auto result = m_reader.readMultiLineLine(line, m_sizeBounds.maxResponseLine);
            if (result == ResponseReader::Result::NeedMore)
                return;
            if (result == ResponseReader::Result::TooLong) {
                fail(ErrorLimitExceeded,
                     {QStringLiteral("A capability line is longer than %1 bytes")
                          .arg(m_sizeBounds.maxResponseLine)},
                     Ending::Abort);
                return;
            }
            if (result == ResponseReader::Result::End)
                afterCapabilities();
            else
                noteCapability(capabilityName(line));
            break;
        }
        default:
            // Nothing is asked: what the server sends unasked is dropped.
            m_reader.clear();
            return;
        }
    }
}

bool TPOP::processLine(const QByteArray& line)
{
    const bool ok = line.startsWith("+OK");
    const bool refused = line.startsWith("-ERR");
    const QStringList text{serverText(line)};
    if (!ok && !refused && m_phase != Phase::Quitting) {
        fail(ErrorBadResponse, text, Ending::Abort);
        return false;
    }
    switch (m_phase) {
    case Phase::Greeting:
        if (refused) {
            fail(ErrorServerRefused, text, Ending::Abort);
            return false;
        }
        askCapabilities();
        return true;
    case Phase::CapaStatus:
        // A server without CAPA simply has no capabilities to offer.
        if (refused) {
            afterCapabilities();
            return true;
        }
        m_phase = Phase::CapaList;
        m_reader.beginMultiLine();
        return true;
    case Phase::Stls:
        if (refused) {
            fail(ErrorSecureConnection, text, Ending::SendQuit); // never falls back to plain text
            return false;
        }
        if (m_reader.buffered() > 0) {
            // Bytes sent before the handshake would be read as if they came over TLS.
            fail(ErrorSecureConnection,
                 {QStringLiteral("The server sent data before the secure connection was up")},
                 Ending::Abort);
            return false;
        }
        m_phase = Phase::StlsHandshake;
        m_waitingFor = QStringLiteral("the secure connection");
        restartTimer(m_timeBounds.response);
        startTls();
        return false;
    case Phase::User:
        if (refused) {
            m_password8.fill('\0');
            m_password8.clear();
            fail(ErrorLoginRefused, text, Ending::SendQuit);
            return false;
        }
        m_phase = Phase::Pass;
        sendCommand("PASS " + m_password8, QStringLiteral("the answer to PASS"));
        m_password8.fill('\0');
        m_password8.clear();
        return true;
    case Phase::Pass:
        if (refused) {
            fail(ErrorLoginRefused, text, Ending::SendQuit);
            return false;
        }
        postProtocolState(ProtocolTransaction);
        m_phase = Phase::Stat;
        sendCommand("STAT", QStringLiteral("the answer to STAT"));
        return true;
    case Phase::Stat: {
        const qint64 count = refused ? -1 : messageCount(line);
        if (count < 0) {
            fail(refused ? ErrorServerRefused : ErrorBadResponse, text, Ending::SendQuit);
            return false;
        }
        if (!m_uidlOffered || count == 0) {
            reportCount(count, {});
            return true;
        }
        m_messageCount = count;
        m_phase = Phase::UidlStatus;
        sendCommand("UIDL", QStringLiteral("the answer to UIDL"));
        return true;
    }
    case Phase::UidlStatus:
        // Without the ids the check still runs: they are only offered to the caller.
        if (refused) {
            reportCount(m_messageCount, {});
            return true;
        }
        m_phase = Phase::UidlList;
        m_waitingFor = QStringLiteral("the rest of the unique-id listing");
        m_reader.beginMultiLine();
        m_uidlListing.emplace(m_messageCount);
        return true;
    case Phase::RetrStatus:
        if (refused && m_headersOnly) {
            // TOP is optional: a server that refuses it gets RETR from now on.
            m_topOffered = false;
            requestMessage();
            return true;
        }
        if (refused) {
            fail(ErrorServerRefused, text, Ending::SendQuit);
            return false;
        }
        m_phase = Phase::RetrHeaders;
        m_waitingFor = QStringLiteral("the rest of the message");
        m_reader.beginMultiLine();
        m_headerParser.emplace(m_sizeBounds.headerBlock);
        postDocOutput(DocStateBegin);
        return true;
    case Phase::Quitting:
        closeSession();
        return false;
    default:
        return false;
    }
}

bool TPOP::processMessage()
{
    if (m_phase == Phase::RetrHeaders) {
        const auto headersDone = [this] {
            m_messageHeaders = std::make_shared<const HeaderCollection>(m_headerParser->finish());
            m_headerParser.reset();
            postDocOutput(DocStateHeaders);
        };
        const auto tooLarge = [this] {
            fail(ErrorLimitExceeded,
                 {QStringLiteral("The header block is larger than %1 bytes")
                      .arg(m_sizeBounds.headerBlock.maxBlockSize)},
                 Ending::Abort);
        };
        while (true) {
            QByteArray line;
            const auto read =
                m_reader.readMultiLineLine(line, m_sizeBounds.headerBlock.maxBlockSize);
            switch (read) {
            case ResponseReader::Result::NeedMore:
                return false;
            case ResponseReader::Result::TooLong:
                tooLarge();
                return false;
            case ResponseReader::Result::End:
                headersDone();
                finishMessage();
                return true;
            default:
                break;
            }
            m_messageBytes += line.size() + 2;
            switch (m_headerParser->addLine(line)) {
            case HeaderBlockParser::Result::Added:
                continue;
            case HeaderBlockParser::Result::TooLarge:
                tooLarge();
                return false;
            case HeaderBlockParser::Result::TooMany:
                fail(ErrorLimitExceeded,
                     {QStringLiteral("The message has more than %1 header lines")
                          .arg(m_sizeBounds.headerBlock.maxCount)},
                     Ending::Abort);
                return false;
            case HeaderBlockParser::Result::EndOfHeaders:
                headersDone();
                m_phase = Phase::RetrBody;
                return true;
            case HeaderBlockParser::Result::NotAHeader:
                // No empty line before the body: this line is the body's first.
                headersDone();
                m_phase = Phase::RetrBody;
                if (!m_headersOnly)
                    postDocOutput(DocStateData, line + "\r\n");
                return true;
            }
        }
    }
    QByteArray data;
    const auto read = m_reader.readMultiLineData(data);
    m_messageBytes += data.size();
    // A body where only headers were asked for is read to its end and dropped.
    if (!data.isEmpty() && !m_headersOnly)
        postDocOutput(DocStateData, std::move(data));
    if (read == ResponseReader::Result::End) {
        finishMessage();
        return true;
    }
    return false;
}

bool TPOP::processUidlListing()
{
    while (true) {
        QByteArray line;
        switch (m_reader.readMultiLineLine(line, m_sizeBounds.maxResponseLine)) {
        case ResponseReader::Result::NeedMore:
            return false;
        case ResponseReader::Result::TooLong:
            fail(ErrorLimitExceeded,
                 {QStringLiteral("A unique-id line is longer than %1 bytes")
                      .arg(m_sizeBounds.maxResponseLine)},
                 Ending::Abort);
            return false;
        case ResponseReader::Result::End: {
            QList<QByteArray> ids = m_uidlListing->finish();
            m_uidlListing.reset();
            reportCount(m_messageCount, std::move(ids));
            return true;
        }
        default:
            break;
        }
        if (m_uidlListing->addLine(line) == UniqueIdList::Result::TooMany) {
            fail(ErrorLimitExceeded,
                 {QStringLiteral("The unique-id listing has more lines than the %1 messages of "
                                 "the mailbox")
                      .arg(m_messageCount)},
                 Ending::Abort);
            return false;
        }
    }
}

void TPOP::askCapabilities()
{
    m_stlsOffered = false;
    m_topOffered = false;
    m_uidlOffered = false;
    m_phase = Phase::CapaStatus;
    sendCommand("CAPA", QStringLiteral("the answer to CAPA"));
}

void TPOP::noteCapability(const QByteArray& name)
{
    m_stlsOffered = m_stlsOffered || name == "STLS";
    m_topOffered = m_topOffered || name == "TOP";
    m_uidlOffered = m_uidlOffered || name == "UIDL";
}

void TPOP::afterCapabilities()
{
    // A plain session goes over to TLS wherever the server offers it.
    if (!encrypted() && m_stlsOffered) {
        m_phase = Phase::Stls;
        sendCommand("STLS", QStringLiteral("the answer to STLS"));
    } else if (encrypted() || plainTextAllowed()) {
        sessionReady();
    } else {
        fail(ErrorNoEncryption, {m_server.host}, Ending::SendQuit);
    }
}

void TPOP::sessionReady()
{
    m_phase = Phase::AwaitingAuthenticate;
    m_timer.stop();
    postState(StateConnected);
    postProtocolState(ProtocolAuthorization);
}

void TPOP::reportCount(qint64 count, QList<QByteArray> uniqueIds)
{
    m_phase = Phase::Idle;
    m_timer.stop();
    post([this, count, ids = std::move(uniqueIds)] {
        m_shownUniqueIds = ids;
        m_shownBusy = false;
        Q_EMIT OnRefreshMessageCount(qint32(count));
    });
}

void TPOP::requestMessage()
{
    m_phase = Phase::RetrStatus;
    m_headersOnly = m_topOffered && !m_wholeMessages;
    const QByteArray number = QByteArray::number(m_messageNumber);
    if (m_headersOnly)
        sendCommand("TOP " + number + " 0",
                    QStringLiteral("the answer to TOP %1 0").arg(m_messageNumber));
    else
        sendCommand("RETR " + number, QStringLiteral("the answer to RETR %1").arg(m_messageNumber));
}

void TPOP::sendCommand(const QByteArray& command, const QString& waitingFor)
{
    m_socket->write(command + "\r\n");
    // Sent now rather than on the next turn of the loop: the server waits for each command.
    m_socket->flush();
    m_waitingFor = waitingFor;
    restartTimer(m_timeBounds.response);
}

void TPOP::finishMessage()
{
    m_phase = Phase::Idle;
    m_timer.stop();
    m_messageOpen = false;
    postDocOutput(DocStateEnd);
}

void TPOP::fail(Pop3Error error, const QStringList& reasons, Ending ending, ErrorCause cause)
{
    if (m_phase == Phase::Closed)
        return;
    postError(error, reasons, cause);
    if (m_messageOpen) {
        m_messageOpen = false;
        postDocOutput(DocStateEnd);
    }
    m_headerParser.reset();
    m_uidlListing.reset();
    if (ending == Ending::SendQuit && m_socket &&
        m_socket->state() == QAbstractSocket::ConnectedState)
        startQuit();
    else
        closeSession();
}

void TPOP::startQuit()
{
    m_phase = Phase::Quitting;
    m_reader.clear();
    m_socket->write("QUIT\r\n");
    m_socket->flush();
    m_waitingFor = QStringLiteral("the answer to QUIT");
    restartTimer(m_timeBounds.quit);
}

void TPOP::closeSession()
{
    m_timer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    dropSocket();
    m_reader.clear();
    m_headerParser.reset();
    m_uidlListing.reset();
    m_password8.fill('\0');
    m_password8.clear();
    m_phase = Phase::Closed;
    postState(StateDisconnected);
}

bool TPOP::plainTextAllowed() const
{
    if (m_server.plainTextAsked)
        return true;
    return !m_loopbackIsRemote && m_socket->peerAddress().isLoopback();
}

void TPOP::restartTimer(int milliseconds)
{
    m_timer.start(milliseconds);
}

bool TPOP::encrypted() const
{
    const auto* socket = qobject_cast<const QSslSocket*>(m_socket);
    return socket && socket->isEncrypted();
}

} // namespace nuv::pop3
