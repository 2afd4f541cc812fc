// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/AnswerClock.h"

#include <algorithm>

namespace nuv::pop3 {

void AnswerClock::start(const Bounds& bounds, qint64 now)
{
    m_bounds = bounds;
    m_lastByte = now;
    m_windowStart = -1;
    m_windowBytes = 0;
    m_verdict = Verdict::Running;
}

void AnswerClock::closeWindowsBefore(qint64 now)
{
    if (m_windowStart < 0 || m_bounds.floorWindowMs <= 0)
        return;
    // Widened before multiplying. At 1024 bytes a second over 60000 ms a window needs 61440 bytes.
    const qint64 floor = qint64(m_bounds.floorBytesPerSecond) * m_bounds.floorWindowMs / 1000;
    // Closes each window that has fully passed; one in which nothing came counts zero bytes. The
    // first failure stands.
    while (now >= m_windowStart + m_bounds.floorWindowMs) {
        if (m_windowBytes < floor && m_verdict == Verdict::Running)
            m_verdict = Verdict::TooSlow;
        m_windowStart += m_bounds.floorWindowMs;
        m_windowBytes = 0;
    }
}

void AnswerClock::received(qint64 bytes, qint64 now)
{
    if (bytes <= 0)
        return;
    // Judged before the bytes count, so late bytes cannot rescue an answer that was already silent
    // too long.
    if (now - m_lastByte >= m_bounds.silenceMs && m_verdict == Verdict::Running)
        m_verdict = Verdict::Silent;
    // Old windows close first: with a window from 1000 to 61000, bytes at 61000 belong to the next
    // one.
    closeWindowsBefore(now);
    if (m_windowStart < 0)
        m_windowStart = now;
    m_windowBytes += bytes;
    m_lastByte = now;
}

AnswerClock::Verdict AnswerClock::check(qint64 now)
{
    // Silence is tested before the floor, so it is the verdict when both bounds run out together.
    if (now - m_lastByte >= m_bounds.silenceMs && m_verdict == Verdict::Running)
        m_verdict = Verdict::Silent;
    closeWindowsBefore(now);
    return m_verdict;
}

qint64 AnswerClock::nextCheckAt() const
{
    const qint64 silence = m_lastByte + m_bounds.silenceMs;
    if (m_windowStart < 0 || m_bounds.floorWindowMs <= 0)
        return silence;
    return std::min(silence, m_windowStart + m_bounds.floorWindowMs);
}

} // namespace nuv::pop3
