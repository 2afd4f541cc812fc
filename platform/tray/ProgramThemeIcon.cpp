// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/ProgramThemeIcon.h"

#include "platform/tray/LoadIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <algorithm>

namespace nuv {

namespace {

const QString themeIconName = QStringLiteral("nuv");

// Whether the folder of icon themes holds the program's icon in hicolor, at any size.
bool holdsProgramIcon(const QString& iconsDir)
{
    const QDir hicolor(iconsDir + QStringLiteral("/hicolor"));
    const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(sizes.cbegin(), sizes.cend(), [&](const QString& size) {
        return QFileInfo::exists(hicolor.filePath(size + QStringLiteral("/apps/") + themeIconName +
                                                  QStringLiteral(".png")));
    });
}

QImage comparable(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

ProgramThemeIcon::ProgramThemeIcon(const QString& programDir)
{
    const QString ownIcons = QDir::cleanPath(programDir + QStringLiteral("/../share/icons"));
    if (holdsProgramIcon(ownIcons)) {
        m_name = themeIconName;
        m_themePath = ownIcons;
    } else if (QIcon::hasThemeIcon(themeIconName)) {
        m_name = themeIconName;
    } else {
        return;
    }
    const QIcon program = LoadIconA(QStringLiteral("MAINICON"));
    for (const QSize& size : program.availableSizes())
        m_programImages << comparable(program.pixmap(size).toImage());
}

QString ProgramThemeIcon::nameFor(const QIcon& picture) const
{
    if (m_programImages.isEmpty())
        return {};
    for (const QImage& image : m_programImages)
        if (comparable(picture.pixmap(image.size()).toImage()) != image)
            return {};
    return m_name;
}

} // namespace nuv
