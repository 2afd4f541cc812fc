// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/DialogOwner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace nuv {

namespace {
QPointer<QWidget>& owner()
{
    static QPointer<QWidget> value;
    return value;
}

// Puts the box back above its owner whenever the owner comes to the front: a window manager
// stacks a window shown after the box (the main window opened from the tray) on top of it.
class KeepAboveOwner : public QObject
{
public:
    explicit KeepAboveOwner(QDialog& box) : QObject(&box), m_box(box)
    {
        box.parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the box on top of the others: each open box watches the owner.
        if (event->type() == QEvent::WindowActivate &&
            QApplication::activeModalWidget() == &m_box) {
            m_box.raise();
            m_box.activateWindow();
        }
        return false;
    }

private:
    QDialog& m_box;
};
} // namespace

void setDialogOwner(QWidget* window)
{
    owner() = window;
}

QWidget* dialogOwner()
{
    return owner();
}

void blockOwnerWhileOpen(QDialog& box)
{
    // Modal to its parent alone: application-wide modality would also block the XEmbed
    // tray icon, which is a window of this application.
    box.setWindowModality(Qt::WindowModal);
    if (box.parentWidget())
        new KeepAboveOwner(box);
}

} // namespace nuv
