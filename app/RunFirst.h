// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv {

// Settings that must be made before the application object exists. The program has no
// hidden owner window, and closing its last window does not end it: it lives in the tray
// and ends only through a Close command.
void RunFirst();

} // namespace nuv
