// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace nuv {

class NetworkState;

// The timer's checks and the network: a tick while the network is down could only fail, so it
// is held back; the network's return after a held tick, and a wake from sleep once the
// network has had a moment to come back, each call for one check.
class NetworkGate : public QObject
{
    Q_OBJECT
public:
    NetworkGate(NetworkState& network, std::chrono::milliseconds wakeDelay);

    // Whether a tick of the timer is to be held back.
    bool holdTick();

Q_SIGNALS:
    // The network is back after at least one held tick: one check makes up for all of them.
    void returnedAfterHeldTick();
    // A wake from sleep is wakeDelay ago.
    void wakeCheckDue();

private:
    void onlineChanged(bool online);

    NetworkState& m_network;
    bool m_tickHeld = false;
    QTimer m_wakeCheck;
};

} // namespace nuv
