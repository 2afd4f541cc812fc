// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nuv::test {

// Makes a named pipe at path; false when it cannot be made.
inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// While it lives, code under test that blocks in opening the named pipe at path (or in
// reading it) is freed after timeout by the opening of the pipe's other ends, so that a test
// of a program that would freeze fails instead of hanging; fired() then says that someone
// had the pipe open for reading.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString& path,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5))
        : m_path(QFile::encodeName(path)), m_thread([this, timeout] { watch(timeout); })
    {}
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    ~FifoWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    bool fired() const
    {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    void watch(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, timeout, [this] { return m_done; }))
            return;
        // Again and again until the end, for whoever opens the pipe later.
        do {
            // Opening the writing end without waiting succeeds only while someone has the
            // pipe open for reading: that one waited.
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            m_fired = m_fired || writer >= 0;
            const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            for (const int fd : {writer, reader})
                if (fd >= 0)
                    ::close(fd);
        } while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }));
    }

    QByteArray m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

// Whether call, which may open the named pipe at fifo, ends without waiting on it.
inline bool endsWithoutWaitingOnFifo(const std::function<void()>& call, const QString& fifo)
{
    const FifoWatchdog watchdog(fifo);
    call();
    return !watchdog.fired();
}

} // namespace nuv::test
