// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/NotificationIcon.h"

#include <QDBusArgument>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nuv {

// Looks for a named icon file on disk and packs an image's pixels into a D-Bus structure, as two
// independent helpers that keep no state between calls.
bool isThemeIconInstalled(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QStringList files{QStringLiteral("apps/%1.png").arg(name),
                            QStringLiteral("apps/%1.svg").arg(name)};
    for (const QString& dataDir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // A data directory without this theme lists no sizes, so the search just moves on to the
        // next one.
        const QDir theme(dataDir + QStringLiteral("/icons/hicolor"));
        for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& file : files) {
                if (QFileInfo(theme.filePath(size + '/' + file)).isFile())
                    return true;
            }
        }
    }
    return false;
}

QVariant imageDataHint(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument structure;
    structure.beginStructure();
    // Order and types must match (iiibiiay): width, height, bytes per row, alpha flag, bits per
    // sample, channels, pixels. A 48 x 48 image gives 192 bytes per row and 9216 in all;
    // QByteArray copies them, so the hint outlives rgba.
    structure << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
              << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    structure.endStructure();
    return QVariant::fromValue(structure);
}

} // namespace nuv
