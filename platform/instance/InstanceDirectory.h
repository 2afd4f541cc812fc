// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// Where the running instance's socket and lock live: a directory that only its user can
// reach, since whoever can connect to the socket can make the program open its window.
struct InstanceDirectory
{
    QString path;    // empty when no private directory could be had
    QString problem; // one line for the user when the runtime directory was refused or none found
};

// The user's runtime directory (runtimeDirectory, from XDG_RUNTIME_DIR) when it is a
// directory of the user's own with mode 0700, not a link; otherwise, or when it is not set,
// "nuv-UID" under temporaryDirectory, made 0700 if it is missing. When that name is taken by
// something that does not pass the same check (another user's, a link, the user's own but
// open to others), it is left alone and "nuv-UID.1", "nuv-UID.2", … are tried in turn.
InstanceDirectory instanceDirectory(const QString& runtimeDirectory,
                                    const QString& temporaryDirectory);

} // namespace nuv
