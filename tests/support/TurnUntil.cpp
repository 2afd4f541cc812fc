// SPDX-License-Identifier: GPL-3.0-or-later
#include "TurnUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace nuv::test {

// Tests done() before the time and gives timers and sockets a fresh event loop for up to 10 ms
// between two tests.
bool turnUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace nuv::test
