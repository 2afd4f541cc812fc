// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/ErrorList.h"
#include "platform/pop3/HeaderBlockParser.h"
#include "platform/pop3/Ipopct.h"
#include "platform/pop3/PinnedCertificates.h"
#include "platform/pop3/Pop3Errors.h"
#include "platform/pop3/ResponseReader.h"
#include "platform/pop3/ServerName.h"
#include "platform/pop3/UniqueIdList.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSslSocket;
class QTcpSocket;

namespace nuv::pop3 {

class HeaderCollection;

// A POP3 client on QTcpSocket, and QSslSocket once the session is to be encrypted. It reads the
// mailbox and never changes it: the only commands it sends are CAPA, STLS, USER, PASS, STAT, UIDL,
// TOP, RETR and QUIT. Where the server offers TOP, a message request fetches the headers alone
// (TOP n 0) and reports no data; where it offers UIDL, one listing after the count gives every
// message's unique id.
//
// A certificate that no authority the system trusts vouches for is refused, and reported
// after its error for the user to trust; one the user trusted is then accepted for its server
// alone, and another one there refused as changed.
//
// Properties that the caller's own operation changes (Busy, State on Connect) change at
// once; everything the session reports changes when its event is delivered, so a handler
// reads the properties as they were at the moment of its event.
class TPOP final : public Ipopct
{
    Q_OBJECT
public:
    // Time without progress, in milliseconds, after which the session ends with an error
    // (the quit bound ends it silently).
    struct TimeBounds
    {
        int connect = 30000;  // resolving and connecting to one address
        int response = 60000; // each response, restarted by every byte received
        int quit = 2000;      // the answer to QUIT
    };

    // Bounds on what the server controls.
    struct SizeBounds
    {
        qsizetype maxResponseLine = 8192;
        HeaderBlockParser::Limits headerBlock;
    };

    explicit TPOP(QObject* parent = nullptr);
    ~TPOP() override;

    QString RemoteHost() const override { return m_remoteHost; }
    void setRemoteHost(const QString& host) override { m_remoteHost = host; }
    QString UserId() const override { return m_userId; }
    void setUserId(const QString& user) override { m_userId = user; }
    QString Password() const override { return m_password; }
    void setPassword(const QString& password) override { m_password = password; }

    short State() const override { return m_shownState; }
    short ProtocolState() const override { return m_shownProtocolState; }
    bool Busy() const override { return m_shownBusy; }
    const ErrorCollection& Errors() const override { return m_shownErrors; }
    // Known from the count event of a session until the next Connect.
    QString UniqueId(quint16 n) const override;

    void Connect() override;
    void Authenticate(const QString& user, const QString& password) override;
    void RetrieveMessage(quint16 n) override;
    void Quit() override;

    void setTimeBounds(const TimeBounds& bounds) { m_timeBounds = bounds; }
    void setSizeBounds(const SizeBounds& bounds) { m_sizeBounds = bounds; }
    // Where the certificates the user trusts are kept; the user's data directory unless set.
    void setCertificateStore(const PinnedCertificates& store) { m_pinned = store; }

    // Test-only: certificates trusted in addition to the system's store, for private servers
    // with self-signed certificates. Host names are still verified.
    void trustCertificatesForTesting(const QList<QSslCertificate>& certificates);
    // Test-only: treat a loopback peer like a server elsewhere, so that the rule against
    // sending the password unencrypted can be exercised on this machine.
    void treatLoopbackAsRemoteForTesting(bool remote) { m_loopbackIsRemote = remote; }
    // Test-only: RETR even where the server offers TOP, so that tests and benchmarks reach the
    // whole-message path, and compare both, on one server.
    void retrieveWholeMessagesForTesting(bool whole) { m_wholeMessages = whole; }

private:
    enum class Phase
    {
        Closed,
        Resolving,
        Connecting,
        TlsHandshake, // TLS from the first byte
        Greeting,
        CapaStatus,
        CapaList,
        Stls,
        StlsHandshake,
        AwaitingAuthenticate,
        User,
        Pass,
        Stat,
        UidlStatus,
        UidlList,
        Idle, // transaction state, no request under way
        RetrStatus,
        RetrHeaders,
        RetrBody,
        Quitting,
    };

    // How a failing session ends: with a polite QUIT when the stream is still in step.
    enum class Ending
    {
        SendQuit,
        Abort,
    };

    // Event delivery through the event loop.
    void post(std::function<void()> delivery);
    void scheduleDelivery();
    void deliverPending();
    void postState(short state);
    void postProtocolState(short state);
    void postDocOutput(short state, QByteArray data = {});
    void postError(Pop3Error error, const QStringList& reasons, ErrorCause cause);

    // The session.
    void hostLookedUp(const QHostInfo& info);
    void connectToNextAddress();
    void watchSocket(QTcpSocket* socket);
    QSslSocket* newTlsSocket();
    void certificateFaults(QSslSocket* socket, const QList<QSslError>& errors);
    void dropSocket();
    void startTls();
    void socketConnected();
    void socketEncrypted();
    void socketReadyRead();
    void socketErrorOccurred();
    void socketDisconnected();
    void timedOut();
    void processInput();
    bool processLine(const QByteArray& line);
    bool processMessage();
    bool processUidlListing();
    void askCapabilities();
    void noteCapability(const QByteArray& name);
    void afterCapabilities();
    void reportCount(qint64 count, QList<QByteArray> uniqueIds);
    void requestMessage();
    void sessionReady();
    void sendCommand(const QByteArray& command, const QString& waitingFor);
    void finishMessage();
    void fail(Pop3Error error, const QStringList& reasons, Ending ending,
              ErrorCause cause = ErrorCause::General);
    void startQuit();
    void closeSession();
    bool plainTextAllowed() const;
    void restartTimer(int milliseconds);
    bool encrypted() const;

    QString m_remoteHost;
    QString m_userId;
    QString m_password;

    short m_shownState = StateDisconnected;
    short m_shownProtocolState = 0;
    bool m_shownBusy = false;
    ErrorList m_shownErrors;
    QList<QByteArray> m_shownUniqueIds; // message n at n - 1
    std::deque<std::function<void()>> m_pending;
    bool m_deliveryScheduled = false;

    TimeBounds m_timeBounds;
    SizeBounds m_sizeBounds;
    QList<QSslCertificate> m_extraTrust;
    PinnedCertificates m_pinned;
    bool m_loopbackIsRemote = false;
    bool m_wholeMessages = false;

    Phase m_phase = Phase::Closed;
    ServerName m_server;
    int m_lookupId = -1;
    QList<QHostAddress> m_addresses;
    qsizetype m_addressIndex = 0;
    QStringList m_connectReasons;
    qsizetype m_refusedAddresses = 0; // those that refused the connection
    QTcpSocket* m_socket = nullptr;   // a QSslSocket from the moment TLS is needed
    ResponseReader m_reader;
    QTimer m_timer;
    QString m_waitingFor;
    QStringList m_tlsReasons;
    ErrorCause m_tlsCause = ErrorCause::General;
    // The one the user may trust, when the handshake failed for it. Optional, as even an empty
    // QSslCertificate loads the TLS library, which a plain session never needs.
    std::optional<QSslCertificate> m_untrusted;
    // What the last CAPA answer offered; TOP stays in use until the server refuses it.
    bool m_stlsOffered = false;
    bool m_topOffered = false;
    bool m_uidlOffered = false;
    qint64 m_messageCount = 0;
    std::optional<UniqueIdList> m_uidlListing;
    QByteArray m_password8; // kept from Authenticate until PASS is sent

    bool m_messageOpen = false; // an accepted RetrieveMessage has not had its end yet
    quint16 m_messageNumber = 0;
    bool m_headersOnly = false; // the request under way is TOP n 0
    std::optional<HeaderBlockParser> m_headerParser;
    std::shared_ptr<const HeaderCollection> m_messageHeaders;
    qint64 m_messageBytes = 0;
};

} // namespace nuv::pop3
