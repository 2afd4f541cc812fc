// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/WaitWithMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace nuv {

void WaitWithMessages(quint16 seconds, int milliseconds)
{
    const QDateTime deadline =
        QDateTime::currentDateTime().addMSecs(qint64(seconds) * 1000 + milliseconds);
    // Wakes the wait at the deadline when nothing else arrives. The clock is tested again
    // after every wake, so a wall clock set back lengthens the pause by as much.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (QDateTime now = QDateTime::currentDateTime(); now < deadline;
         now = QDateTime::currentDateTime()) {
        wake.start(int(qMax<qint64>(1, now.msecsTo(deadline))));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace nuv
