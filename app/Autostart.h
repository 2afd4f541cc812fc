// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"

namespace nuv {

// nuv --autostart on|off (the words after --autostart given here): copies the desktop entry
// of the program's install, <prefix>/share/applications/nuv.desktop beside the program's
// bin folder, into the user's XDG autostart folder, or removes that copy. The entry's
// TryExec keeps a desktop from starting it once the program is gone.
EarlyExit autostartCommand(const QStringList& words, const QString& programDir,
                           const QProcessEnvironment& environment);

} // namespace nuv
