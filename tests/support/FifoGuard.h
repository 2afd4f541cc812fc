// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::test {

// Makes a named pipe at path; false when it cannot be made.
inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Whether call, which may open the named pipe at fifo, ends within timeout. It runs on a
// thread of its own; one still blocked in open() then is freed by opening the pipe's other
// ends, so that a test of a program that would freeze fails instead of hanging.
inline bool endsWithoutWaitingOnFifo(const std::function<void()>& call, const QString& fifo,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    std::future<void> running = std::async(std::launch::async, call);
    if (running.wait_for(timeout) == std::future_status::ready) {
        running.get();
        return true;
    }
    const QByteArray path = QFile::encodeName(fifo);
    for (const int mode : {O_WRONLY, O_RDONLY}) {
        const int fd = ::open(path.constData(), mode | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    running.wait();
    return false;
}

} // namespace nuv::test
