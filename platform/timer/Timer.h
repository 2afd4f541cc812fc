// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

namespace nuv {

// A timer with the framework's semantics: enabling a running timer or disabling a stopped
// one changes nothing; enabling a stopped one starts a full new period; a changed interval
// restarts the period of a running timer, an unchanged one leaves it alone.
class Timer : public QObject
{
    Q_OBJECT
public:
    // As laid out: running or stopped, with its interval.
    Timer(bool enabled, int interval, QObject* parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void setInterval(int milliseconds);
    // Time left in the current period, for tests; -1 when stopped.
    int remainingTime() const { return m_timer.remainingTime(); }

Q_SIGNALS:
    void OnTimer();

private:
    QTimer m_timer;
    bool m_enabled;
    int m_interval;
};

} // namespace nuv
