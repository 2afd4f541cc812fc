// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace nuv {

// What the mail checks need to know of the machine's network: whether it is up, and when the
// machine has woken from sleep.
class NetworkState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool online() const = 0;

Q_SIGNALS:
    void onlineChanged(bool online);
    void woke();
};

} // namespace nuv
