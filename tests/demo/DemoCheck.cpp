/*
 * Runs one POP3 session and collects what it delivers, blocking the caller in a local event loop
 * until the session disconnects or twenty seconds pass. Signals carry it forward: the
 * authorization state sends the credentials, the message count starts the first retrieval, and the
 * end of each message asks for the next one or quits.
 */
#include "tests/demo/DemoCheck.h"

#include "platform/pop3/TPOP.h"

#include <QEventLoop>
#include <QTimer>

namespace nuv::test {

using namespace nuv::pop3;

DemoCheckResult checkMailbox(const QString& server, const QString& user, const QString& password)
{
    DemoCheckResult result;
    TPOP pop;
    QEventLoop loop;
    int next = 1;
    // Message numbers start at 1: a count of 2 fetches 1 and 2, then quits, and a count of 0 quits
    // at once.
    const auto retrieveNextOrQuit = [&] {
        if (next <= result.count)
            pop.RetrieveMessage(quint16(next++));
        else
            pop.Quit();
    };
    QObject::connect(&pop, &Ipopct::OnProtocolStateChanged, &loop, [&](short state) {
        if (state == ProtocolAuthorization)
            pop.Authenticate(user, password);
    });
    QObject::connect(&pop, &Ipopct::OnRefreshMessageCount, &loop, [&](qint32 count) {
        result.count = count;
        retrieveNextOrQuit();
    });
    QObject::connect(&pop, &Ipopct::OnDocOutput, &loop, [&](DocOutput& doc) {
        if (doc.State() == DocStateHeaders) {
            QMap<QString, QString> headers;
            // Items count from 1. A header name that occurs twice keeps its last value.
            for (int i = 1; i <= doc.Headers().Count(); ++i)
                headers.insert(doc.Headers().Item(i).Name, doc.Headers().Item(i).Value);
            result.headers.append(headers);
        } else if (doc.State() == DocStateData) {
            doc.GetData();
        } else if (doc.State() == DocStateEnd) {
            retrieveNextOrQuit();
        }
    });
    QObject::connect(&pop, &Ipopct::OnError, &loop,
                     [&](ErrorEvent& event) { result.errors.append(event.Number); });
    QObject::connect(&pop, &Ipopct::OnStateChanged, &loop, [&](short state) {
        if (state == StateDisconnected) {
            result.finished = true;
            loop.quit();
        }
    });
    pop.setRemoteHost(server);
    pop.setUserId(user);
    pop.setPassword(password);
    // On this way out finished stays false, which tells a timeout from a completed session.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    pop.Connect();
    loop.exec();
    return result;
}

} // namespace nuv::test
