// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QScopeGuard>
#include <functional>
#include <vector>

namespace nuv {

// The boxes of timed checks wait while the user works in a dialog (the password prompt, the
// certificate question, a file dialog): they would come up over it and bring the main window
// up with them. They open, in order, once the last dialog has closed.
class HeldBoxes : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A dialog is open until the returned guard goes.
    [[nodiscard]] QScopeGuard<std::function<void()>> dialogOpen();
    bool isDialogOpen() const { return m_dialogs > 0; }

    // Shows the boxes now when no dialog is open, else once none is.
    void showWhenNoDialog(std::function<void()> boxes);
    // Boxes still waiting are not shown: what they would say is over.
    void drop() { m_waiting.clear(); }

private:
    void dialogClosed();
    void showWaiting();

    int m_dialogs = 0;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace nuv
