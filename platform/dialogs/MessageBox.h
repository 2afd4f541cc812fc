// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace nuv {

// The standard error box: the given title, the error icon, one OK button, the text shown
// as plain text (server texts are never rendered as markup) and bounded by boundedBoxText.
// A top-level window in the middle of the screen that blocks the dialog owner's window;
// its nested event loop keeps timers, sockets and tray clicks going while it is open.
// While a box with the same title and text is open, no second one opens.
void showErrorBox(const QString& title, const QString& text);

// Test seam: while a recorder is set, boxes are handed to it instead of being shown.
using ErrorBoxRecorder = std::function<void(const QString& title, const QString& text)>;
void setErrorBoxRecorder(ErrorBoxRecorder recorder);

} // namespace nuv
