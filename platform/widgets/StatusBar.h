// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>
#include <QTimer>

namespace nuv {

// The window's status line. QStatusBar paints a new text at once, and a check changes the
// text three times for every message, so with the window on screen every message cost
// paints and trips to the X server that nobody could read. Here a new text is painted with
// the next update, and the line is painted at most once every 40 ms, the last text always
// showing; the texts, currentMessage() and messageChanged() are QStatusBar's.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    void showMessage(const QString& text, int timeout = 0);

private:
    void paintSoon();

    QTimer m_paintPause;
    bool m_paintWaiting = false;
};

} // namespace nuv
