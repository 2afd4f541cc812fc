// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <optional>

namespace nuv {

// One running instance per key (such as a settings file) and user: the first start listens
// on a local socket named from a hash of the key in a private directory; a later start
// connects and asks it to show itself. A socket left by an instance that was killed
// answers no connection, and is replaced.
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

    SingleInstance(const QString& directory, const QString& key, QObject* parent = nullptr);

    Start start();
    // Why the start was not Running or HandedOver, in one line.
    QString problem() const { return m_problem; }
    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // A later start asked this instance to show itself.
    void showRequested();

private:
    std::optional<Start> askRunningInstance();
    Start listen();
    void serve(class QLocalSocket* client);

    QString m_directory;
    QString m_socketPath;
    QString m_problem;
    QLocalServer m_server;
};

} // namespace nuv
