#pragma once

#include <QString>
#include <functional>

namespace nuv {

// The standard error box: the given title, the error icon, one OK button, the text shown
// as plain text (server texts are never rendered as markup) and bounded by boundedBoxText.
// Modal, with a nested event loop, so timers, sockets and tray clicks go on while it is open.
void showErrorBox(const QString& title, const QString& text);

// Test seam: while a recorder is set, boxes are handed to it instead of being shown.
using ErrorBoxRecorder = std::function<void(const QString& title, const QString& text)>;
void setErrorBoxRecorder(ErrorBoxRecorder recorder);

} // namespace nuv
