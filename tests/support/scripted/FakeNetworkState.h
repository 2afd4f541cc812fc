// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/network/NetworkState.h"

namespace nuv::test {

// A network that a test takes down and brings back, and a machine it wakes, at once.
class FakeNetworkState : public NetworkState
{
    Q_OBJECT

public:
    bool online() const override { return m_online; }

    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        Q_EMIT onlineChanged(online);
    }
    void wake() { Q_EMIT woke(); }

private:
    bool m_online = true;
};

} // namespace nuv::test
