// SPDX-License-Identifier: GPL-3.0-or-later
#include "SleepWatch.h"

#include <QDBusConnection>

namespace nuv {

SleepWatch::SleepWatch(QObject* parent) : QObject(parent)
{
    // Subscribing needs no logind yet: one that starts later is heard as well.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
}

void SleepWatch::prepareForSleep(bool sleeping)
{
    // The same signal comes before sleep with true and after the wake with false.
    if (!sleeping)
        Q_EMIT woke();
}

} // namespace nuv
