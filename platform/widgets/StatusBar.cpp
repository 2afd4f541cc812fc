// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StatusBar.h"

namespace nuv {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    m_paintPause.setSingleShot(true);
    m_paintPause.setInterval(40);
    connect(&m_paintPause, &QTimer::timeout, this, [this] {
        if (m_paintWaiting)
            paintSoon();
    });
}

void StatusBar::showMessage(const QString& text, int timeout)
{
    if (timeout <= 0 && text == currentMessage())
        return;
    // With updates off, QStatusBar's own immediate repaint does nothing. Updates turned off
    // from above (the window's setUpdatesEnabled) stay off.
    const bool updatesWereOff = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QStatusBar::showMessage(text, timeout);
    if (!updatesWereOff)
        setAttribute(Qt::WA_UpdatesDisabled, false);
    if (m_paintPause.isActive())
        m_paintWaiting = true;
    else
        paintSoon();
}

void StatusBar::paintSoon()
{
    m_paintWaiting = false;
    update();
    m_paintPause.start();
}

} // namespace nuv
