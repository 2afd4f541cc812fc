// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedPop3.h"

#include "platform/core/FrameworkError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace nuv::test {

namespace {

// Plays a POP3 session from a scripted mailbox by queueing steps on the event loop. Connect,
// Authenticate, RetrieveMessage and Quit record themselves and, with autoRun on, post the events
// that follow; these arrive in the order they were posted, not from within the call. The state
// members change inside the step that emits the signal, so a handler reads the value that belongs
// to its event. ScriptedHeaders and ScriptedDoc are short-lived views that a step hands to the
// handlers.
class ScriptedHeaders : public pop3::DocHeaders
{
public:
    explicit ScriptedHeaders(const std::vector<pop3::DocHeader>& headers) : m_headers(headers) {}
    int Count() const override { return int(m_headers.size()); }
    // Counts from 1: Item(1) is the first header, while 0 or Count() + 1 makes at() throw.
    const pop3::DocHeader& Item(int i) const override { return m_headers.at(i - 1); }

private:
    // A reference, so the vector must outlive this object.
    const std::vector<pop3::DocHeader>& m_headers;
};

class ScriptedDoc : public pop3::DocOutput
{
public:
    ScriptedDoc(short state, const ScriptedHeaders& headers, qint32 bytes)
        : m_state(state), m_headers(headers), m_bytes(bytes)
    {}
    short State() const override { return m_state; }
    const pop3::DocHeaders& Headers() const override { return m_headers; }
    qint32 BytesTransferred() const override { return m_bytes; }
    // 100 bytes per data event, in step with the running total of chunk * 100.
    QByteArray GetData() override { return QByteArray(100, 'x'); }

private:
    short m_state;
    const ScriptedHeaders& m_headers;
    qint32 m_bytes;
};

} // namespace

void drainEvents()
{
    // Makes a fixed number of passes instead of testing for an empty queue. A pass does not wait,
    // so a timer that is not yet due is not waited for.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ScriptedPop3::post(std::function<void()> step)
{
    // Queued even on the same thread. With this as the context object, steps still pending when
    // the client is destroyed are dropped.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void ScriptedPop3::setState(short state)
{
    post([this, state] {
        m_state = state;
        Q_EMIT OnStateChanged(state);
    });
}

void ScriptedPop3::setProtocolState(short state)
{
    post([this, state] {
        m_protocolState = state;
        Q_EMIT OnProtocolStateChanged(state);
    });
}

void ScriptedPop3::reportCount(qint32 count)
{
    post([this, count] { Q_EMIT OnRefreshMessageCount(count); });
}

void ScriptedPop3::deliverMessage(const Message& message)
{
    // Holds a copy, so the mailbox may change before the step runs. The whole message is one step:
    // with two chunks the events report 0, 0, 100, 200 and 200 bytes.
    post([this, message] {
        m_busy = true;
        const ScriptedHeaders headers(message.headers);
        ScriptedDoc begin(pop3::DocStateBegin, headers, 0);
        Q_EMIT OnDocOutput(begin);
        ScriptedDoc head(pop3::DocStateHeaders, headers, 0);
        Q_EMIT OnDocOutput(head);
        for (int chunk = 1; chunk <= message.bodyChunks; ++chunk) {
            ScriptedDoc data(pop3::DocStateData, headers, chunk * 100);
            Q_EMIT OnDocOutput(data);
        }
        // Cleared before the end event, so a handler that asks for the next message there finds
        // the client idle.
        m_busy = false;
        ScriptedDoc end(pop3::DocStateEnd, headers, message.bodyChunks * 100);
        Q_EMIT OnDocOutput(end);
    });
}

void ScriptedPop3::reportError(short number, const QString& description, const QStringList& entries)
{
    post([this, number, description, entries] {
        // Filled before the signal, so Errors() is current inside the handler; the entries stay
        // until the next error.
        m_errors.entries.clear();
        for (const QString& entry : entries)
            m_errors.entries.push_back({entry});
        pop3::ErrorEvent event;
        event.Number = number;
        event.Description = description;
        Q_EMIT OnError(event);
    });
}

QString ScriptedPop3::UniqueId(quint16 n) const
{
    return n >= 1 && n <= mailbox.size() ? mailbox[n - 1].uniqueId : QString();
}

void ScriptedPop3::Connect()
{
    calls << QStringLiteral("Connect");
    // Thrown after the call is recorded and before any state is posted.
    if (refuseConnect)
        throw FrameworkError(QStringLiteral("Connect refused"));
    if (!autoRun)
        return;
    setState(pop3::StateConnecting);
    setState(pop3::StateResolvingHost);
    setState(pop3::StateHostResolved);
    setState(pop3::StateConnected);
    setProtocolState(pop3::ProtocolAuthorization);
}

void ScriptedPop3::Authenticate(const QString& user, const QString& password)
{
    calls << QStringLiteral("Authenticate(%1,%2)").arg(user, password);
    if (!autoRun)
        return;
    if (refuseLogin) {
        // Like the real client, it ends a refused session itself.
        reportError(-1, QStringLiteral("Log-in refused"), {QStringLiteral("-ERR wrong")});
        // Posted after the error, so the error's handler still reads the protocol state from
        // before the disconnect.
        post([this] {
            m_protocolState = 0;
            m_state = pop3::StateDisconnected;
            Q_EMIT OnStateChanged(pop3::StateDisconnected);
        });
        return;
    }
    setProtocolState(pop3::ProtocolTransaction);
    // The count may differ from the mailbox: with two messages and a reportedCount of 5, the
    // client reports 5.
    reportCount(reportedCount >= 0 ? reportedCount : qint32(mailbox.size()));
}

void ScriptedPop3::RetrieveMessage(quint16 n)
{
    calls << QStringLiteral("RetrieveMessage(%1)").arg(n);
    if (!autoRun)
        return;
    // A number outside the mailbox plays an empty message: no headers, but still one chunk of 100
    // bytes.
    const Message message = n >= 1 && n <= mailbox.size() ? mailbox[n - 1] : Message{};
    if (errorInMessage == n) {
        post([this, message] {
            m_busy = true;
            const ScriptedHeaders headers(message.headers);
            ScriptedDoc begin(pop3::DocStateBegin, headers, 0);
            Q_EMIT OnDocOutput(begin);
        });
        // Runs between the begin and end steps, so Busy() is still true in the error handler; the
        // end event then reports 0 bytes.
        reportError(12, QStringLiteral("Connection lost"), {});
        post([this, message] {
            m_busy = false;
            const ScriptedHeaders headers(message.headers);
            ScriptedDoc end(pop3::DocStateEnd, headers, 0);
            Q_EMIT OnDocOutput(end);
        });
        return;
    }
    deliverMessage(message);
}

void ScriptedPop3::Quit()
{
    calls << QStringLiteral("Quit");
    if (!autoRun)
        return;
    post([this] {
        m_protocolState = 0;
        m_state = pop3::StateDisconnected;
        Q_EMIT OnStateChanged(pop3::StateDisconnected);
    });
}

} // namespace nuv::test
