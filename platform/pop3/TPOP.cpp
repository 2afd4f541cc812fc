// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/TPOP.h"

#include "platform/core/FrameworkError.h"

#include <QElapsedTimer>
#include <limits>

namespace nuv::pop3 {

namespace {

constexpr short noProtocolState = 0;
// How long one turn of the loop delivers events before the loop runs again.
constexpr qint64 maxDeliveryMs = 5;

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
        if (const QString refusal = m_store.keep(m_host, m_port, m_certificate); !refusal.isEmpty())
            throw FrameworkError(refusal);
    }

private:
    PinnedCertificates m_store;
    QString m_host;
    quint16 m_port;
    QSslCertificate m_certificate;
};

} // namespace

TPOP::TPOP(QObject* parent) : TPOP(nullptr, parent) {}

TPOP::TPOP(std::unique_ptr<Pop3Stream> stream, QObject* parent)
    : Ipopct(parent), m_session(*this, m_cache, std::move(stream))
{}

TPOP::~TPOP() = default;

// Message numbers start at 1 and the list at 0: with three ids, 3 reads index 2 and 4 gives an
// empty string. The list is filled when the count event is delivered and emptied by the next
// Connect, so it outlives the disconnection.
QString TPOP::UniqueId(quint16 n) const
{
    if (n < 1 || n > m_shownUniqueIds.size())
        return {};
    return QString::fromLatin1(m_shownUniqueIds[n - 1]);
}

// --- Operations ------------------------------------------------------------------------

void TPOP::Connect()
{
    if (!m_session.closed() || m_shownState != StateDisconnected)
        throw FrameworkError(QStringLiteral("The POP3 session is already open"));
    m_shownState = StateConnecting;
    m_shownBusy = true;
    m_shownProtocolState = noProtocolState;
    m_shownUniqueIds.clear();
    m_session.open(m_remoteHost);
}

void TPOP::Authenticate(const QString& user, const QString& password)
{
    if (m_shownState != StateConnected || m_shownProtocolState != ProtocolAuthorization ||
        m_shownBusy)
        throw FrameworkError(QStringLiteral("The POP3 session is not waiting for a log-in"));
    m_shownBusy = true;
    m_session.authenticate(user, password, m_tokenSource);
}

void TPOP::RetrieveMessage(quint16 n)
{
    if (m_shownState != StateConnected || m_shownProtocolState != ProtocolTransaction ||
        m_shownBusy)
        throw FrameworkError(QStringLiteral("The POP3 session is not ready for a message request"));
    m_shownBusy = true;
    m_session.retrieve(n);
}

void TPOP::Quit()
{
    if (m_session.quit())
        m_shownBusy = true;
}

// --- Event delivery --------------------------------------------------------------------

void TPOP::post(Pending delivery)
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
    // An event a handler's call causes comes once that handler has returned, never inside the
    // call: here, after it, while this turn of the loop has time left, so that messages that
    // have arrived cost no turn each; then the loop runs (timers, input) before the rest.
    QElapsedTimer turn;
    turn.start();
    while (!m_pending.empty()) {
        if (turn.elapsed() >= maxDeliveryMs) {
            if (!m_deliveryScheduled)
                scheduleDelivery();
            return;
        }
        Pending delivery = std::move(m_pending.front());
        m_pending.pop_front();
        // A handler may run a nested loop (a modal box). A call posted now, while this one
        // runs, is one that the nested loop delivers, so the events keep coming there.
        if (!m_pending.empty() && !m_deliveryScheduled)
            scheduleDelivery();
        if (auto* doc = std::get_if<PendingDoc>(&delivery))
            deliverDoc(*doc);
        else
            std::get<std::function<void()>>(delivery)();
    }
}

void TPOP::deliverDoc(PendingDoc& doc)
{
    if (doc.state == DocStateEnd)
        m_shownBusy = false;
    DocOutputEvent event(doc.state, std::move(doc.headers), doc.bytes, std::move(doc.data));
    Q_EMIT OnDocOutput(event);
}

void TPOP::sessionState(short state)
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

void TPOP::sessionProtocolState(short state)
{
    post([this, state] {
        m_shownProtocolState = state;
        // Waiting for Authenticate is idle; after log-in the count ends the request.
        if (state == ProtocolAuthorization)
            m_shownBusy = false;
        Q_EMIT OnProtocolStateChanged(state);
    });
}

void TPOP::sessionCount(qint64 count, QList<QByteArray> uniqueIds)
{
    post([this, count, ids = std::move(uniqueIds)] {
        m_shownUniqueIds = ids;
        m_shownBusy = false;
        Q_EMIT OnRefreshMessageCount(qint32(count));
    });
}

void TPOP::sessionDocOutput(short state, std::shared_ptr<const HeaderCollection> headers,
                            qint64 bytes, QByteArray data)
{
    const auto shownBytes = qint32(std::min<qint64>(bytes, std::numeric_limits<qint32>::max()));
    post(PendingDoc{state, std::move(headers), shownBytes, std::move(data)});
}

void TPOP::sessionError(Pop3Error error, const QStringList& reasons, ErrorCause cause)
{
    const ServerName& server = m_session.server();
    const QString name =
        server.port == 110 ? hostForName(server.host) : hostAndPort(server.host, server.port);
    std::shared_ptr<CertificateQuestion> question;
    const Pop3Connection* connection = m_session.connection();
    const auto untrusted = connection ? connection->untrustedCertificate() : std::nullopt;
    if (cause == ErrorCause::UntrustedCertificate && untrusted && !untrusted->isNull())
        question = std::make_shared<CertificateQuestion>(connection->pinned(), server.host,
                                                         server.port, *untrusted);
    post([this, error, reasons, description = errorDescription(error, cause, name), question] {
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

} // namespace nuv::pop3
