// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsQueue.h"

#include "platform/core/Guard.h"

#include <QScopeGuard>
#include <QTimer>

namespace nuv {

void SettingsQueue::inTurn(std::function<void()> access)
{
    m_turns.push_back(std::move(access));
    if (m_turns.size() == 1)
        takeTurn();
}

void SettingsQueue::takeTurn()
{
    const auto next = qScopeGuard([this] {
        m_turns.pop_front();
        // From the event loop, so that a waiting turn never runs inside the one that ended.
        if (!m_turns.empty())
            QTimer::singleShot(0, this, [this] { guarded([this] { takeTurn(); }); });
    });
    m_turns.front()();
}

} // namespace nuv
