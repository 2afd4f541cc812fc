// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/network/ConnectivityWatch.h"
#include "platform/network/NetworkState.h"
#include "platform/network/SleepWatch.h"

namespace nuv {

// The network as NetworkManager sees it and the wakes logind announces, on the system bus.
// Without either service the network counts as up and no wake is told.
class SystemNetworkState : public NetworkState
{
    Q_OBJECT
public:
    explicit SystemNetworkState(QObject* parent = nullptr);

    bool online() const override { return m_connectivity.online(); }

private:
    ConnectivityWatch m_connectivity;
    SleepWatch m_sleep;
};

} // namespace nuv
