// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoTrayNotice.h"

#include "platform/core/Guard.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/tray/TrayIconHost.h"

namespace nuv {

// Keeps references only, so the tray, the notifier and the stream must outlive this object.
NoTrayNotice::NoTrayNotice(const TrayIconHost& tray, DesktopNotifier& desktop, std::ostream& errors,
                           std::chrono::milliseconds delay)
    : m_tray(tray), m_desktop(desktop), m_errors(errors)
{
    // One shot, so look() runs once at most.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { look(); }); });
    m_timer.start(delay);
}

void NoTrayNotice::look()
{
    // A tray that came up during the delay ends the matter silently.
    if (m_tray.isInTray())
        return;
    // std::endl flushes, so the line appears now although the program runs on.
    m_errors << "nuv: no system tray found; start nuv again to open its window." << std::endl;
    m_desktop.show(
        QStringLiteral("Nuv is running without a tray icon"),
        QStringLiteral("No system tray was found, so Nuv's icon cannot be shown. Start Nuv "
                       "again to open its window."));
}

} // namespace nuv
