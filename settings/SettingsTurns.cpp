// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/Guard.h"

#include <QScopeGuard>
#include <QTimer>

namespace nuv {

// An access to the settings can wait in a nested event loop (the password prompt, a keyring
// slow to answer), and meanwhile the user can ask for another: an Update, closing the window.
// That one runs once the first is done, in the order asked, so that no save puts back over a
// later one the values it took before.
void TfrmPOP3::inSettingsTurn(std::function<void()> access)
{
    m_settingsTurns.push_back(std::move(access));
    if (m_settingsTurns.size() == 1)
        takeSettingsTurn();
}

void TfrmPOP3::takeSettingsTurn()
{
    const auto next = qScopeGuard([this] {
        m_settingsTurns.pop_front();
        // From the event loop, so that a waiting turn never runs inside the one that ended.
        if (!m_settingsTurns.empty())
            QTimer::singleShot(0, this, [this] { guarded([this] { takeSettingsTurn(); }); });
    });
    m_settingsTurns.front()();
}

} // namespace nuv
