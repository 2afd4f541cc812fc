// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace nuv {

// The contrast ratio of two colours as the web's accessibility guidelines define it, from
// 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The blue of the option pages' headings on a page of the given colour: pure blue wherever
// it reads at 4.5:1 or better, which is every light page; otherwise the first blue, lighter
// on a dark page and darker on a middling one, that does.
QColor readableBlue(const QColor& page);

} // namespace nuv
