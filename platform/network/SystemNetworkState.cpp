// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemNetworkState.h"

namespace nuv {

// Passes the signals of both member watches on as the base class's own, connecting signal to
// signal.
SystemNetworkState::SystemNetworkState(QObject* parent) : NetworkState(parent)
{
    connect(&m_connectivity, &ConnectivityWatch::onlineChanged, this, &NetworkState::onlineChanged);
    connect(&m_sleep, &SleepWatch::woke, this, &NetworkState::woke);
}

} // namespace nuv
