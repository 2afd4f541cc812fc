// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QDialog;

namespace nuv {

// The window that the message boxes and the password prompt block while one of them is
// open: it takes no clicks or keys then, while timers, the tray icon and the POP3 client
// go on. Held weakly, so a destroyed window blocks nothing; with none set, the boxes block
// nothing either.
void setDialogOwner(QWidget* window);
QWidget* dialogOwner();

// Makes a box, created with dialogOwner() as its parent, block that window while it runs
// and stay in front of it.
void blockOwnerWhileOpen(QDialog& box);

} // namespace nuv
