// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace nuv {

// Tells when the machine has woken from sleep, from logind's announcement on the system bus.
// Without a system bus or logind it never does.
class SleepWatch : public QObject
{
    Q_OBJECT
public:
    explicit SleepWatch(QObject* parent = nullptr);

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);
};

} // namespace nuv
