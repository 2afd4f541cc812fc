// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace nuv::test {

using namespace nuv::pop3;

// Runs POP3 sessions on a TPOP by answering its signals with the next call: authorization leads to
// Authenticate, the message count to the first RetrieveMessage, the end of each message to the
// next one, and the last to Quit. On the way it records events, transfers and errors for the test
// to inspect. runCheck clears that record, connects and turns the event loop until the
// disconnected state is reported. With manual set, the test makes the requests after login itself.
SessionDriver::SessionDriver(TPOP& pop) : m_pop(pop)
{
    connect(&pop, &Ipopct::OnStateChanged, this, [this](short state) {
        record(QStringLiteral("state %1").arg(state));
        if (state == StateDisconnected)
            m_disconnected = true;
    });
    connect(&pop, &Ipopct::OnProtocolStateChanged, this, [this](short state) {
        record(QStringLiteral("protocol %1").arg(state));
        if (state == ProtocolAuthorization)
            call([this] { m_pop.Authenticate(m_pop.UserId(), m_pop.Password()); });
    });
    connect(&pop, &Ipopct::OnRefreshMessageCount, this, [this](qint32 count) {
        record(QStringLiteral("count %1").arg(count));
        if (manual)
            return;
        // For a count of 2, the first request leaves 1 and the second 0, so the end of the second
        // message leads to Quit.
        m_messagesLeft = count;
        m_nextMessage = 1;
        if (count <= 0)
            call([this] { m_pop.Quit(); });
        else
            requestNext();
    });
    connect(&pop, &Ipopct::OnDocOutput, this, [this](DocOutput& doc) {
        ++m_reports;
        const QString event = QStringLiteral("doc %1").arg(doc.State());
        // A run of data reports is kept as a single event, since their number depends on how the
        // bytes arrive; the others still count as progress and still mark a report made during a
        // call.
        if (events.isEmpty() || events.last() != event || doc.State() != DocStateData)
            record(event);
        else if (m_inCall)
            eventDuringCall = true;
        if (doc.State() == DocStateBegin) {
            transfers.append(Transfer());
            transfers.last().uniqueIdAtBegin = m_pop.UniqueId(m_requested);
            m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
        }
        // A report that comes before any begin still gets an entry, so last() below is valid.
        if (transfers.isEmpty())
            transfers.append(Transfer());
        Transfer& transfer = transfers.last();
        transfer.states.append(doc.State());
        transfer.bytesTransferred = doc.BytesTransferred();
        if (doc.State() == DocStateHeaders) {
            for (int i = 1; i <= doc.Headers().Count(); ++i)
                transfer.headers.append(doc.Headers().Item(i));
        } else if (doc.State() == DocStateData) {
            const QByteArray chunk = doc.GetData();
            transfer.dataSize += chunk.size();
            if (m_hash)
                m_hash->addData(chunk);
            if (keepData)
                transfer.data += chunk;
        } else if (doc.State() == DocStateEnd) {
            // The id is read at both ends of the transfer so that a test can compare them.
            transfer.uniqueIdAtEnd = m_pop.UniqueId(m_requested);
            if (m_hash)
                transfer.sha256 = m_hash->result();
            // After an error other than a cut message nothing more is requested, and no Quit is
            // sent from here.
            if (m_errorSeen || manual)
                return;
            if (m_messagesLeft > 0)
                requestNext();
            else if (m_pop.State() == StateConnected)
                call([this] { m_pop.Quit(); });
        }
    });
    connect(&pop, &Ipopct::OnError, this, [this](ErrorEvent& event) {
        record(QStringLiteral("error %1").arg(event.Number));
        // A cut message costs only itself: the session goes on, as the window lets it.
        if (event.Number != ErrorMessageCut)
            m_errorSeen = true;
        // Copies the error list as it stands now, before onError can act on the session.
        Error error{event.Number, event.Description, m_pop.ProtocolState(), {}};
        for (int i = 1; i <= m_pop.Errors().Count(); ++i)
            error.entries.append(m_pop.Errors().Item(i).Description);
        errors.append(error);
        if (onError)
            onError(event);
    });
}

void SessionDriver::record(const QString& event)
{
    ++m_reports;
    if (m_inCall)
        eventDuringCall = true;
    events.append(event);
}

// Marks the time spent inside an operation, so that a signal raised before it returns sets
// eventDuringCall.
void SessionDriver::call(const std::function<void()>& operation)
{
    m_inCall = true;
    operation();
    m_inCall = false;
}

void SessionDriver::requestNext()
{
    // The counters move before the call, so a report raised inside it already finds them up to
    // date.
    const auto number = quint16(m_nextMessage);
    m_requested = number;
    --m_messagesLeft;
    ++m_nextMessage;
    call([this, number] { m_pop.RetrieveMessage(number); });
}

bool SessionDriver::runCheck(const QString& host, const QString& user, const QString& password,
                             int idleMs)
{
    events.clear();
    transfers.clear();
    errors.clear();
    eventDuringCall = false;
    m_errorSeen = false;
    m_disconnected = false;
    m_pop.setRemoteHost(host);
    m_pop.setUserId(user);
    m_pop.setPassword(password);
    call([this] { m_pop.Connect(); });
    // Passing m_reports makes idleMs a limit on silence, not on the whole session: each report
    // starts the time anew.
    return waitFor([this] { return m_disconnected; }, idleMs, &m_reports);
}

bool SessionDriver::waitFor(const std::function<bool()>& done, int boundMs, const qint64* progress)
{
    qint64 seen = progress ? *progress : 0;
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // so that a wait for more events cannot outlast the bound
    wake.start(10);
    while (!done() && clock.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (progress && *progress != seen) {
            seen = *progress;
            clock.restart();
        }
    }
    // Asked once more, so a condition met in the last turn counts even when the time is up.
    return done();
}

} // namespace nuv::test
