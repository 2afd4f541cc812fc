// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// Some panels' notification popups are narrow (LXQt's are 300 pixels wide, and may be set
// narrower) and word-wrap the body themselves: a word wider than the popup is cut at the
// right, and LXQt sizes the popup for less wrapping than it then does, which cuts the last
// lines at the bottom. To such a service the body goes out in lines that its popup shows
// whole (LXQt's at its width, in its face, without wrapping them): a line longer than
// NotificationLineLength characters breaks at its last space within that length, and a longer
// word breaks after its last '@', '.', '/', '-' or '_' within it, or else after
// NotificationLineLength characters. Nothing but the line breaks changes: a space at a break
// becomes the line break itself.
inline constexpr qsizetype NotificationLineLength = 26;

// The body (as notificationBody made it) in such lines. With markup, an entity ("&lt;")
// counts as one character and is never split. A break inside a word adds a character; none
// is added that would make the body longer than limit, so a bound the body kept still holds.
QString notificationLines(const QString& body, bool markup, qsizetype limit);

} // namespace nuv
