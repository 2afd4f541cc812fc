// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopServices.h"

#include "platform/desktop/DesktopNotification.h"
#include "platform/network/SystemNetworkState.h"
#include "platform/protect/PasswordSealer.h"

#include <QImage>

namespace nuv {

// Takes over the client and hands it on inside the returned struct, which owns the notifier and
// network objects made here as well. A new service is added here for the real program, while the
// window itself only sees WindowServices.
WindowServices desktopServices(std::unique_ptr<pop3::Ipopct> client)
{
    WindowServices services;
    services.client = std::move(client);
    services.notifier = std::make_unique<DesktopNotification>(DesktopNotification::Sender{
        QStringLiteral("Nuv"), QStringLiteral("nuv"), QStringLiteral("nuv"),
        QImage(QStringLiteral(":/icons/MAINICON-32.xpm"))});
    services.network = std::make_unique<SystemNetworkState>();
    services.keyStores = currentUserKeyStores();
    return services;
}

} // namespace nuv
