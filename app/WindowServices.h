// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/DesktopNotifier.h"
#include "platform/network/NetworkState.h"
#include "platform/pop3/Ipopct.h"
#include "platform/protect/KeyStore.h"

#include <chrono>
#include <memory>
#include <vector>

namespace nuv {

// What the main window works with beyond its own controls: the program's entry hands in the
// real ones, a test its fakes.
struct WindowServices
{
    std::unique_ptr<pop3::Ipopct> client;
    // Where new mail is told to the desktop.
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<NetworkState> network;
    // The places that keep the password's sealing key, in the order they are asked.
    std::vector<std::unique_ptr<KeyStore>> keyStores;
    // After a wake the network needs a moment to come back; a check at once would only fail.
    std::chrono::milliseconds wakeCheckDelay = std::chrono::seconds(5);
};

} // namespace nuv
