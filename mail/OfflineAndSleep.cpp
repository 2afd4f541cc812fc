// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/NetworkGate.h"
#include "platform/core/Guard.h"

namespace nuv {

// Only the timer checks by itself: with it disabled, neither the network's return nor a wake
// checks anything.
void TfrmPOP3::connectNetworkGate()
{
    connect(m_networkGate.get(), &NetworkGate::returnedAfterHeldTick, this, [this] {
        if (Timer1->Enabled())
            guarded([this] { btnCheckClick(Timer1); });
    });
    connect(m_networkGate.get(), &NetworkGate::wakeCheckDue, this, [this] {
        if (Timer1->Enabled())
            guarded([this] { Timer1Timer(Timer1); });
    });
}

} // namespace nuv
