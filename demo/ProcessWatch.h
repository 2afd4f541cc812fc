// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;

namespace nuv::demo {

// Tells when one process, not necessarily a child of this one, has ended: through a pidfd,
// which becomes readable at the process's exit, or, where the kernel offers none, by asking
// once a second whether the process id still exists.
class ProcessWatch : public QObject
{
    Q_OBJECT
public:
    explicit ProcessWatch(pid_t pid, QObject* parent = nullptr);
    ~ProcessWatch() override;

Q_SIGNALS:
    // Emitted once, from the event loop; also when the process had ended before the watch.
    void ended();

private:
    void reportEnd();

    pid_t m_pid;
    int m_pidfd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_poll;
    bool m_reported = false;
};

} // namespace nuv::demo
