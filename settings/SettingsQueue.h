// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <deque>
#include <functional>

namespace nuv {

// An access to the settings can wait in a nested event loop (the password prompt, a keyring
// slow to answer), and meanwhile the user can ask for another: an Update, closing the window.
// That one runs once the first is done, in the order asked, so that no save puts back over a
// later one the values it took before.
//
// Whether the settings are trusted goes with them: false from a start-up that found a file
// others can change until a save makes it the user's alone.
class SettingsQueue : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs access now when no other runs, else once those asked before have run.
    void inTurn(std::function<void()> access);

    bool trusted() const { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

private:
    void takeTurn();

    // The running access first, then those waiting for it.
    std::deque<std::function<void()>> m_turns;
    bool m_trusted = true;
};

} // namespace nuv
