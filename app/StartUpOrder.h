// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv {

// The check timer runs from the window's creation, as laid out, but a box that start-up
// opens before the settings are read (the settings' trust, the password prompt, a keyring
// that is slow to answer) keeps the event loop going, and with it the timer. Its ticks are
// held until start-up has read the settings and decided whether to trust them.
class StartUpOrder
{
public:
    // The settings are read and their trust decided.
    void settingsSettled() { m_settled = true; }
    bool holdsTicks() const { return !m_settled; }

private:
    bool m_settled = false;
};

} // namespace nuv
