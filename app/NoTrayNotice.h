// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <ostream>

namespace nuv {

class DesktopNotifier;
class TrayIconHost;

// Without a tray the program shows nothing at all. When the program's tray icon is in no tray
// a while after start, this says so once, on the error stream and in a desktop notification,
// with the way to open the window; the icon goes on waiting for a tray meanwhile.
class NoTrayNotice : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDelay = std::chrono::seconds(10);

    NoTrayNotice(const TrayIconHost& tray, DesktopNotifier& desktop, std::ostream& errors,
                 std::chrono::milliseconds delay = defaultDelay);

private:
    void look();

    const TrayIconHost& m_tray;
    DesktopNotifier& m_desktop;
    std::ostream& m_errors;
    QTimer m_timer;
};

} // namespace nuv
