// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/LoadIcon.h"

#include <QPixmap>

namespace nuv {

// Builds an icon from the 32 and 16 pixel pictures in the resources, skipping one that does not
// load.
QIcon LoadIconA(const QString& name)
{
    QIcon icon;
    for (const int size : {32, 16}) {
        const QPixmap image(QStringLiteral(":/icons/%1-%2.xpm").arg(name).arg(size));
        if (!image.isNull())
            icon.addPixmap(image);
    }
    return icon;
}

} // namespace nuv
