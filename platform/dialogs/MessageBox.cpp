// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/MessageBox.h"

#include "platform/dialogs/BoxText.h"
#include "platform/dialogs/DialogOwner.h"
#include "platform/dialogs/ScreenCentred.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <set>
#include <utility>

namespace nuv {

namespace {
ErrorBoxRecorder& recorder()
{
    static ErrorBoxRecorder value;
    return value;
}

// Title and text of every box open now.
std::set<std::pair<QString, QString>>& openBoxes()
{
    static std::set<std::pair<QString, QString>> value;
    return value;
}
} // namespace

void setErrorBoxRecorder(ErrorBoxRecorder newRecorder)
{
    recorder() = std::move(newRecorder);
}

void showErrorBox(const QString& title, const QString& text)
{
    // Bounded here rather than where texts are made, so that no caller can open a box
    // larger than the screen; the recorder sees what the box would show.
    const QString shown = boundedBoxText(text);
    if (recorder()) {
        recorder()(title, shown);
        return;
    }
    // A box that says what one still open says adds nothing: a server that stays
    // unreachable would otherwise stack up one box per check.
    const auto [open, added] = openBoxes().emplace(title, shown);
    if (!added)
        return;
    const auto closed = qScopeGuard([open = open] { openBoxes().erase(open); });
    ScreenCentred<QMessageBox> box(QMessageBox::Critical, title, shown, QMessageBox::Ok,
                                   dialogOwner());
    box.setTextFormat(Qt::PlainText);
    blockOwnerWhileOpen(box);
    box.exec();
}

} // namespace nuv
