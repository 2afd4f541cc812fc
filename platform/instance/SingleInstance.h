// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>

namespace nuv {

// One running instance per key (such as a settings file) and user: the first start listens
// on a local socket named from a hash of the key in a private directory; a later start
// connects and asks it to show itself. A socket left by an instance that was killed
// answers no connection, and is replaced.
//
// Only the user's own processes are served (the peer's credentials are checked), at most
// a few at a time: a new connection beyond that ends the oldest, and one that sends no
// request within a few seconds is ended, so that idle connections can neither use up the
// descriptors nor keep a later start out.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start
    {
        Running,    // this is the one instance now, and takes the requests of later starts
        HandedOver, // the running instance has been asked to show itself and has said so
        Unanswered, // an instance holds the socket but did not answer in time
        Alone,      // no socket could be had: this one runs, and later starts cannot find it
    };

    SingleInstance(const QString& directory, const QString& key, QObject* parent = nullptr,
                   std::chrono::milliseconds idleTimeout = std::chrono::seconds(5));

    Start start();
    // Why the start was not Running or HandedOver, in one line.
    QString problem() const { return m_problem; }
    QString socketPath() const { return m_socketPath; }

    // Connections being served now, for tests.
    std::size_t clientCount() const { return m_clients.size(); }

Q_SIGNALS:
    // A later start asked this instance to show itself. A request that comes before anything
    // is connected here (while the window is still being made) is kept and delivered once
    // something is.
    void showRequested();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    std::optional<Start> askRunningInstance();
    Start listen();
    void serve(QLocalSocket* client);
    void answer(QLocalSocket* client);
    // Stops serving the client; false when it was not served.
    bool forget(QLocalSocket* client);
    // Ends the connection of a client being served.
    void drop(QLocalSocket* client);
    void requestShown();

    QString m_directory;
    QString m_socketPath;
    QString m_problem;
    QLocalServer m_server;
    std::chrono::milliseconds m_idleTimeout;
    // Oldest first.
    std::deque<QLocalSocket*> m_clients;
    bool m_requestHeld = false;
};

} // namespace nuv
