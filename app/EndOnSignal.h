// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace nuv {

// While it lives, SIGTERM and SIGINT end the program as its Close command does: the event
// loop ends and the main window goes, taking the tray icon and the desktop notification with
// it, where the signals' own action would leave the notification behind.
class EndOnSignal : public QObject
{
    Q_OBJECT

public:
    EndOnSignal();
    ~EndOnSignal() override;

    // Whether a signal came while start-up ran a nested loop, which it ended: the main loop
    // would not know of it.
    bool ended() const { return m_ended; }

private:
    QSocketNotifier* m_notifier = nullptr;
    bool m_ended = false;
};

} // namespace nuv
