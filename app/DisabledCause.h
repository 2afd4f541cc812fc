// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv {

// Why checking is disabled. A save of settings good enough to check with ends a disabled
// state that missing settings forced, never one the user chose.
class DisabledCause
{
public:
    void chosenByUser(bool disabled)
    {
        m_disabled = disabled;
        m_forced = false;
    }
    void forcedByMissingSettings()
    {
        m_disabled = true;
        m_forced = true;
        m_forcedInRead = true;
    }
    bool isForcedByMissingSettings() const { return m_disabled && m_forced; }

    // Around one read of the settings: whether it forced the disabled state itself.
    void readStarts() { m_forcedInRead = false; }
    bool forcedInRead() const { return m_forcedInRead; }

private:
    bool m_disabled = false;
    bool m_forced = false;
    bool m_forcedInRead = false;
};

} // namespace nuv
