// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace nuv {

// Why users other than the current one (and root) could change the file at path, or put
// another in its place, in a sentence that names the file; nullopt when only this user
// can, or when there is no such file. Write access for a group counts unless the group is
// the user's own private group. A folder with the sticky bit lets others replace only
// their own files, so it counts only when the file is not the user's.
std::optional<QString> whyOthersCanChange(const QString& path);

} // namespace nuv
