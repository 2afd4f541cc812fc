// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/TPOP.h"

#include <QCryptographicHash>
#include <QStringList>
#include <functional>

namespace nuv::test {

// Drives a TPOP the way the main window does (authenticate on the authorization state,
// fetch 1..N one at a time, quit after the last, stop after an error other than a cut
// message) and records what the client reports.
class SessionDriver : public QObject
{
public:
    struct Transfer
    {
        QList<short> states;
        QList<pop3::DocHeader> headers;
        QByteArray data; // kept only while keepData is set
        QByteArray sha256;
        qint64 dataSize = 0;
        qint32 bytesTransferred = 0;
        QString uniqueIdAtBegin; // UniqueId of the requested number at the begin event
        QString uniqueIdAtEnd;   // and at the end event
    };

    struct Error
    {
        short number = 0;
        QString description;
        short protocolState = 0; // as read inside the handler
        QStringList entries;
    };

    explicit SessionDriver(pop3::TPOP& pop);

    // Starts a check and runs the event loop until State 6 is reported; false once the
    // client has reported nothing for idleMs, however long the whole session takes.
    bool runCheck(const QString& host, const QString& user = "alice",
                  const QString& password = "secret", int idleMs = 10000);
    // Runs the event loop until done() or for boundMs, counted from the start or, with
    // progress given, from the last change of *progress; returns done().
    static bool waitFor(const std::function<bool()>& done, int boundMs,
                        const qint64* progress = nullptr);

    // Events in order, consecutive data events shown once: "state 1", "protocol 2",
    // "count 3", "doc 3", "error 8".
    QStringList events;
    QList<Transfer> transfers;
    QList<Error> errors;
    bool eventDuringCall = false;
    bool keepData = true;
    bool manual = false; // authenticates, then leaves the session to the test
    std::function<void(pop3::ErrorEvent&)> onError;

private:
    void record(const QString& event);
    void call(const std::function<void()>& operation);
    void requestNext();

    pop3::TPOP& m_pop;
    bool m_inCall = false;
    bool m_errorSeen = false;
    bool m_disconnected = false;
    int m_messagesLeft = 0;
    int m_nextMessage = 1;
    quint16 m_requested = 0;
    qint64 m_reports = 0; // every event of the client, data included
    std::unique_ptr<QCryptographicHash> m_hash;
};

} // namespace nuv::test
