// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv {

enum class TrayKind
{
    None,
    StatusNotifier,
    XEmbed,
};

// The tray there is to take an icon now: a StatusNotifierItem host (preferred, where both
// run), an XEmbed tray on X11, or none. It looks afresh each time, so that a tray that
// starts after the program is found.
TrayKind availableTray();

} // namespace nuv
