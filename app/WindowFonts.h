#pragma once

namespace nuv {

// Makes the window's 8-point face available where the desktop lacks it: a face with its
// widths keeps every caption inside the box the layout gives it. Without the font file
// the desktop's sans font stands in.
void loadWindowFonts();

} // namespace nuv
