// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/NetworkGate.h"

#include "platform/network/NetworkState.h"

namespace nuv {

// Held ticks collapse into one flag, signalled once when the network returns; a wake goes through
// a delay timer instead.
NetworkGate::NetworkGate(NetworkState& network, std::chrono::milliseconds wakeDelay)
    : m_network(network)
{
    m_wakeCheck.setSingleShot(true);
    m_wakeCheck.setInterval(wakeDelay);
    connect(&m_wakeCheck, &QTimer::timeout, this, &NetworkGate::wakeCheckDue);
    // Another wake within the delay restarts the timer, so both end in one wakeCheckDue.
    connect(&network, &NetworkState::woke, &m_wakeCheck, qOverload<>(&QTimer::start));
    connect(&network, &NetworkState::onlineChanged, this, &NetworkGate::onlineChanged);
}

bool NetworkGate::holdTick()
{
    if (m_network.online())
        return false;
    m_tickHeld = true;
    return true;
}

void NetworkGate::onlineChanged(bool online)
{
    if (!online || !m_tickHeld)
        return;
    // Cleared before the signal, so a tick held while it is handled stays recorded.
    m_tickHeld = false;
    Q_EMIT returnedAfterHeldTick();
}

} // namespace nuv
