// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QWidget;

namespace nuv {

// The colour the page control shows behind a control on one of its pages. The style draws
// the page control's pane itself, often lighter than the palette's window colour, so it is
// read from the pane as drawn.
QColor pageColourBehind(QWidget* pageControl, const QWidget* control);

} // namespace nuv
