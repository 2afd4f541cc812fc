// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace nuv {

// Makes the window's 8-point face available where the desktop lacks it: a face with its
// widths keeps every caption inside the box the layout gives it. Without the font file
// the desktop's sans font stands in. Call once the application object exists.
void loadWindowFonts();

// Fits the window's face to the layout where a scalable face stands in for the bitmap one.
void fitWindowFont(QWidget* window);

} // namespace nuv
