// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace nuv {

// The single-line input box used for the password prompt: the caption, the prompt, an
// entry that starts empty and shows "*" for every character, OK and Cancel; centred on
// the screen, blocking the dialog owner's window, with a nested event loop. Returns the
// text on OK, "" on Cancel.
QString InputBox(const QString& caption, const QString& prompt);

// Test seam: while set, InputBox asks the answerer instead of showing a box. It returns
// the typed text, or nothing for Cancel.
using InputBoxAnswerer =
    std::function<std::optional<QString>(const QString& caption, const QString& prompt)>;
void setInputBoxAnswerer(InputBoxAnswerer answerer);

} // namespace nuv
