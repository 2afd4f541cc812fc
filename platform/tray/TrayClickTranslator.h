// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSystemTrayIcon>
#include <QtGlobal>
#include <optional>

namespace nuv {

// Turns Qt's tray activations into the mouse messages of the tray callback, the same on
// both kinds of Linux tray. An XEmbed tray reports a double click as Trigger then
// DoubleClick; a StatusNotifierItem tray reports it as two Triggers and never sends
// DoubleClick. So a Trigger soon after another counts as the double click, and a
// DoubleClick ends the pair, so that no click counts twice.
class TrayClickTranslator
{
public:
    explicit TrayClickTranslator(int doubleClickIntervalMs)
        : m_doubleClickIntervalMs(doubleClickIntervalMs)
    {}

    // The mouse message for an activation at the given time (milliseconds, monotonic).
    quint32 mouseMessage(QSystemTrayIcon::ActivationReason reason, qint64 atMs);

private:
    int m_doubleClickIntervalMs;
    std::optional<qint64> m_lastSingleTriggerMs;
};

} // namespace nuv
