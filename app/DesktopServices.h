// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/WindowServices.h"

namespace nuv {

// The real services around client: the session's notification service, the network and
// sleep as the system bus tells them, the keyring and the key file.
WindowServices desktopServices(std::unique_ptr<pop3::Ipopct> client);

} // namespace nuv
