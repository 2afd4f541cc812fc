// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/Ipopct.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace nuv::test {

// A POP3 client that plays a scripted mailbox. It records every call the main window
// makes and delivers its events through the event loop, as the real client does. With
// autoRun off it only records, and the test drives the events itself.
class ScriptedPop3 : public pop3::Ipopct
{
    Q_OBJECT
public:
    struct Message
    {
        std::vector<pop3::DocHeader> headers;
        int bodyChunks = 1;
        QString uniqueId = {}; // what UniqueId gives for it; empty: the server gave none
    };

    // The mailbox and how the scripted server behaves.
    std::vector<Message> mailbox;
    qint32 reportedCount = -1; // the count reported after log-in; -1: the mailbox's size
    bool autoRun = true;
    bool refuseLogin = false;
    int errorInMessage = 0; // an error event during that message's data phase
    bool refuseConnect = false;

    // Every call, as text: "Connect", "Authenticate(user,password)", "RetrieveMessage(2)",
    // "Quit".
    QStringList calls;

    QString RemoteHost() const override { return m_host; }
    void setRemoteHost(const QString& host) override { m_host = host; }
    QString UserId() const override { return m_user; }
    void setUserId(const QString& user) override { m_user = user; }
    QString Password() const override { return m_password; }
    void setPassword(const QString& password) override { m_password = password; }
    pop3::AccessTokenSource* TokenSource() const override { return m_tokenSource; }
    void setTokenSource(pop3::AccessTokenSource* source) override { m_tokenSource = source; }
    short State() const override { return m_state; }
    short ProtocolState() const override { return m_protocolState; }
    bool Busy() const override { return m_busy; }
    const pop3::ErrorCollection& Errors() const override { return m_errors; }
    // The mailbox's id of message n, as soon as the mailbox is set.
    QString UniqueId(quint16 n) const override;

    void Connect() override;
    void Authenticate(const QString& user, const QString& password) override;
    void RetrieveMessage(quint16 n) override;
    void Quit() override;

    // Driving the events by hand (each is delivered from the event loop).
    void setState(short state);
    void setProtocolState(short state);
    void setBusy(bool busy) { m_busy = busy; }
    void reportCount(qint32 count);
    void deliverMessage(const Message& message);
    void reportError(short number, const QString& description, const QStringList& entries);

private:
    struct ScriptedErrors : pop3::ErrorCollection
    {
        std::vector<pop3::ErrorEntry> entries;
        int Count() const override { return int(entries.size()); }
        const pop3::ErrorEntry& Item(int i) const override { return entries.at(i - 1); }
    };

    void post(std::function<void()> step);

    QString m_host;
    QString m_user;
    QString m_password;
    pop3::AccessTokenSource* m_tokenSource = nullptr;
    short m_state = pop3::StateDisconnected;
    short m_protocolState = 0;
    bool m_busy = false;
    ScriptedErrors m_errors;
};

// Runs the event loop until nothing is pending.
void drainEvents();

} // namespace nuv::test
