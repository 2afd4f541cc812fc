// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv {

// A check that an action calls for at once: an Update that changes the server, the user or
// the password, a certificate the user trusts, checking enabled again. It starts at once when
// no session is open, else as soon as the open one has ended; the timer's next tick then
// counts from its start.
class CheckAtOnce
{
public:
    void request() { m_pending = true; }
    // A check starts, or none can: true when it is the one that was called for.
    bool take()
    {
        const bool pending = m_pending;
        m_pending = false;
        return pending;
    }
    bool pending() const { return m_pending; }

private:
    bool m_pending = false;
};

} // namespace nuv
