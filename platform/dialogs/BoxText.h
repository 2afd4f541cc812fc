// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// The text as a message box shows it, bounded so that the box fits a 1024 x 768 screen
// whatever a server sent: at most maxBoxTextLength UTF-16 units (a tab counting as eight,
// for the room it takes) and maxBoxTextLines lines, cut between two characters and ended
// with an ellipsis; a zero-width space after every maxBoxTextRun characters of a run that
// the label could not otherwise break, since its word wrap breaks only where the text
// allows it. A text within the bounds and without such long runs comes back unchanged.
inline constexpr qsizetype maxBoxTextLength = 500;
inline constexpr int maxBoxTextLines = 15;
inline constexpr int maxBoxTextRun = 30;
QString boundedBoxText(const QString& text);

} // namespace nuv
