// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/TrayClickTranslator.h"

#include "platform/tray/NotifyIconData.h"

#include <utility>

namespace nuv {

// Maps each activation to one mouse message, keeping only the time of an unpaired Trigger between
// calls.
quint32 TrayClickTranslator::mouseMessage(QSystemTrayIcon::ActivationReason reason, qint64 atMs)
{
    // Emptied whatever the reason, so a right or middle click between two Triggers stops them
    // pairing.
    const std::optional<qint64> lastTrigger = std::exchange(m_lastSingleTriggerMs, std::nullopt);
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // With an interval of 400, Triggers at 1000 and 1399 pair, but 1000 and 1400 do not.
        if (lastTrigger && atMs - *lastTrigger < m_doubleClickIntervalMs)
            return WM_LBUTTONDBLCLK;
        m_lastSingleTriggerMs = atMs;
        return WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONDOWN;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return WM_MOUSEMOVE;
}

} // namespace nuv
