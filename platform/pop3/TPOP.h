// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/ErrorList.h"
#include "platform/pop3/HeaderCache.h"
#include "platform/pop3/Ipopct.h"
#include "platform/pop3/PinnedCertificates.h"
#include "platform/pop3/Pop3Session.h"

#include <deque>
#include <functional>
#include <variant>

namespace nuv::pop3 {

// A POP3 client behind the control interface: the facade over a session (Pop3Session), its
// command pipeline and its connection. It reads the mailbox and never changes it. Where the
// server offers TOP, a message request fetches the headers alone (TOP n 0) and reports no
// data; where it offers UIDL, one listing after the count gives every message's unique id,
// and headers fetched before in this run are handed over again without asking the server.
// A message whose headers pass their bound is cut, and the session goes on: its headers read
// so far, then OnError with ErrorMessageCut, then its end.
//
// A certificate that no authority the system trusts vouches for is refused, and reported
// after its error for the user to trust; one the user trusted is then accepted for its server
// alone, and another one there refused as changed.
//
// Properties that the caller's own operation changes (Busy, State on Connect) change at
// once; everything the session reports changes when its event is delivered, so a handler
// reads the properties as they were at the moment of its event.
class TPOP final : public Ipopct, private SessionEvents
{
    Q_OBJECT
public:
    using TimeBounds = SessionTimeBounds;
    using SizeBounds = SessionSizeBounds;

    explicit TPOP(QObject* parent = nullptr);
    // A client whose sessions run over the given stream, where a test or a fuzzer plays the
    // server.
    explicit TPOP(std::unique_ptr<Pop3Stream> stream, QObject* parent = nullptr);
    ~TPOP() override;

    QString RemoteHost() const override { return m_remoteHost; }
    void setRemoteHost(const QString& host) override { m_remoteHost = host; }
    QString UserId() const override { return m_userId; }
    void setUserId(const QString& user) override { m_userId = user; }
    QString Password() const override { return m_password; }
    void setPassword(const QString& password) override { m_password = password; }
    AccessTokenSource* TokenSource() const override { return m_tokenSource; }
    void setTokenSource(AccessTokenSource* source) override { m_tokenSource = source; }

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

    void setTimeBounds(const TimeBounds& bounds) { m_session.setTimeBounds(bounds); }
    void setSizeBounds(const SizeBounds& bounds) { m_session.setSizeBounds(bounds); }
    // Where the certificates the user trusts are kept; the user's data directory unless set.
    void setCertificateStore(const PinnedCertificates& store)
    {
        m_session.setCertificateStore(store);
    }

    // Test-only: certificates trusted in addition to the system's store, for private servers
    // with self-signed certificates. Host names are still verified.
    void trustCertificatesForTesting(const QList<QSslCertificate>& certificates)
    {
        m_session.setExtraTrust(certificates);
    }
    // Test-only: treat a loopback peer like a server elsewhere, so that the rule against
    // sending the password unencrypted can be exercised on this machine.
    void treatLoopbackAsRemoteForTesting(bool remote) { m_session.setLoopbackIsRemote(remote); }
    // Test-only: RETR even where the server offers TOP, so that tests and benchmarks reach the
    // whole-message path, and compare both, on one server.
    void retrieveWholeMessagesForTesting(bool whole) { m_session.setWholeMessages(whole); }

private:
    // A DocOutput event waiting for its turn, held by value: a check hands over thousands, and
    // a closure holding its headers and data would cost an allocation for each.
    struct PendingDoc
    {
        short state;
        std::shared_ptr<const HeaderCollection> headers;
        qint32 bytes;
        QByteArray data;
    };
    using Pending = std::variant<PendingDoc, std::function<void()>>;

    // Event delivery through the event loop.
    void post(Pending delivery);
    void scheduleDelivery();
    void deliverPending();
    void deliverDoc(PendingDoc& doc);

    // SessionEvents: each becomes an event posted for the next turn of the loop.
    void sessionState(short state) override;
    void sessionProtocolState(short state) override;
    void sessionCount(qint64 count, QList<QByteArray> uniqueIds) override;
    void sessionDocOutput(short state, std::shared_ptr<const HeaderCollection> headers,
                          qint64 bytes, QByteArray data) override;
    void sessionError(Pop3Error error, const QStringList& reasons, ErrorCause cause) override;

    QString m_remoteHost;
    QString m_userId;
    QString m_password;
    AccessTokenSource* m_tokenSource = nullptr;

    short m_shownState = StateDisconnected;
    short m_shownProtocolState = 0;
    bool m_shownBusy = false;
    ErrorList m_shownErrors;
    QList<QByteArray> m_shownUniqueIds; // message n at n - 1
    std::deque<Pending> m_pending;
    bool m_deliveryScheduled = false;

    HeaderCache m_cache; // for the whole run, across sessions
    Pop3Session m_session;
};

} // namespace nuv::pop3
