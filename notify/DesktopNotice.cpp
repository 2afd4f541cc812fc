// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/Guard.h"

namespace nuv {

// From a D-Bus signal: an error in a handler is reported, never thrown through Qt.
void TfrmPOP3::connectDesktopNotifier()
{
    connect(m_services.notifier.get(), &DesktopNotifier::defaultActionInvoked, this,
            [this] { guarded([this] { showOnPage(tabHeaders); }); });
    connect(m_services.notifier.get(), &DesktopNotifier::launchMailInvoked, this,
            [this] { guarded([this] { popTaskLaunchMailClick(popTaskLaunchMail); }); });
}

} // namespace nuv
