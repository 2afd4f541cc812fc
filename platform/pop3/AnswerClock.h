// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace nuv::pop3 {

// The rule every answer of the server is held to. An answer fails when no byte of it arrives
// for the silence bound, or when, from its first byte on, it moves slower than the floor
// averaged over each window of the given length; a trickle of bytes cannot keep a dead link
// alive, and a slow link above the floor is never cut. Times are milliseconds on one clock.
class AnswerClock
{
public:
    struct Bounds
    {
        int silenceMs = 60000;
        int floorBytesPerSecond = 1024;
        int floorWindowMs = 60000;
    };

    enum class Verdict
    {
        Running,
        Silent,  // no byte within the silence bound
        TooSlow, // fewer bytes in a window than the floor asks for
    };

    void start(const Bounds& bounds, qint64 now);
    void received(qint64 bytes, qint64 now);
    // The verdict at now; once failed it stays failed.
    Verdict check(qint64 now);
    // When the verdict may next change, on the same clock.
    qint64 nextCheckAt() const;
    const Bounds& bounds() const { return m_bounds; }

private:
    void closeWindowsBefore(qint64 now);

    Bounds m_bounds;
    qint64 m_lastByte = 0;     // or the start, before the first byte
    qint64 m_windowStart = -1; // from the first byte on
    qint64 m_windowBytes = 0;
    Verdict m_verdict = Verdict::Running;
};

} // namespace nuv::pop3
