// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace nuv {

// The height of a header line in the layout.
inline constexpr int headerLineHeight = 13;

// The height a line of text needs in the faces that draw it: 0 when the font has every
// character (the list's own height was made for it), else the height of the line as laid out,
// with the faces that stand in for the characters it lacks.
int lineHeightFor(const QFont& font, const QString& text);

} // namespace nuv
