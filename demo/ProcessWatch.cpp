// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/ProcessWatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace nuv::demo {

// Watches the process through a pidfd or, failing that, a timer; each path ends in reportEnd,
// which emits at most once.
ProcessWatch::ProcessWatch(pid_t pid, QObject* parent) : QObject(parent), m_pid(pid)
{
    // Through syscall: glibc 2.36 declares pidfd_open without C linkage for C++.
    m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (m_pidfd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_pidfd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &ProcessWatch::reportEnd);
        return;
    }
    if (errno == ESRCH) {
        // Deferred to the event loop, so the creator can connect to ended first.
        QTimer::singleShot(0, this, &ProcessWatch::reportEnd);
        return;
    }
    // Kernels before 5.3 and some sandboxes refuse pidfd_open.
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        // Signal 0 only tests for existence; other errors, such as EPERM, do not mean the process
        // is gone.
        if (::kill(m_pid, 0) != 0 && errno == ESRCH)
            reportEnd();
    });
    m_poll.start();
}

ProcessWatch::~ProcessWatch()
{
    // The notifier must go before its descriptor is closed.
    m_notifier.reset();
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

void ProcessWatch::reportEnd()
{
    if (m_reported)
        return;
    m_reported = true;
    // A pidfd stays readable after the exit, so the notifier would keep firing.
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_poll.stop();
    Q_EMIT ended();
}

} // namespace nuv::demo
