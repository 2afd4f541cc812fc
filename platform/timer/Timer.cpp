// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/timer/Timer.h"

namespace nuv {

Timer::Timer(bool enabled, int interval, QObject* parent)
    : QObject(parent), m_enabled(enabled), m_interval(interval)
{
    // Minute-long check periods do not need millisecond precision; coarse timers let the
    // system batch wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::OnTimer);
    if (m_enabled)
        m_timer.start(m_interval);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabled)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void Timer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    if (m_enabled)
        m_timer.start(m_interval);
}

} // namespace nuv
