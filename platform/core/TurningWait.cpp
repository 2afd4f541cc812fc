// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/TurningWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

namespace nuv {

namespace detail {

void runTurning(const std::function<void()>& work)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        work();
        return;
    }

    QEventLoop loop;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    {
        // Joined on every way out of this block, an exception from a handler in the loop
        // included: work refers to the caller's frame.
        const std::jthread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true, std::memory_order_release);
            // Posted, so that it also ends a loop that has not started turning yet; the event
            // wakes the thread in the loop below as well.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // QCoreApplication::exit() ends every running loop and makes each new one return at
        // once until the application's own exec() has returned, so the loop may have ended
        // before work did: events are then handled one turn at a time until it has.
        while (!done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace detail

} // namespace nuv
