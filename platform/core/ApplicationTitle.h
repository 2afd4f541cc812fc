// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// The application object's title: the caption of the default error report, and the way
// the new-mail caption reaches the main window. Kept apart from Qt's display name, which
// some platforms append to every window title.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace nuv
