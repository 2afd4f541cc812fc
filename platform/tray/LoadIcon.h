// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace nuv {

// The icon resource of that name: its 32 x 32 and 16 x 16 images, ":/icons/<name>-32.xpm"
// and ":/icons/<name>-16.xpm". A null icon when neither exists.
QIcon LoadIconA(const QString& name);

} // namespace nuv
