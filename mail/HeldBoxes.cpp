// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/HeldBoxes.h"

#include "platform/core/Guard.h"

#include <QTimer>
#include <utility>

namespace nuv {

QScopeGuard<std::function<void()>> HeldBoxes::dialogOpen()
{
    ++m_dialogs;
    return QScopeGuard<std::function<void()>>([this] { dialogClosed(); });
}

void HeldBoxes::showWhenNoDialog(std::function<void()> boxes)
{
    if (!isDialogOpen()) {
        boxes();
        return;
    }
    m_waiting.push_back(std::move(boxes));
}

void HeldBoxes::dialogClosed()
{
    // From the event loop: not inside the code that closed the dialog.
    if (--m_dialogs == 0 && !m_waiting.empty())
        QTimer::singleShot(0, this, [this] { showWaiting(); });
}

void HeldBoxes::showWaiting()
{
    // A dialog opened from one of these boxes' loops holds back those after it again.
    while (!m_waiting.empty() && !isDialogOpen()) {
        const std::function<void()> boxes = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        guarded(boxes);
    }
}

} // namespace nuv
