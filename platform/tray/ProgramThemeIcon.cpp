// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/ProgramThemeIcon.h"

#include "platform/tray/LoadIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <algorithm>

namespace nuv {

namespace {

// Each theme icon's name and the icon resource whose picture it stands for.
const struct
{
    const char* name;
    const char* resource;
} themeIcons[] = {
    {"nuv", "MAINICON"},
    {"nuv-error", "ICONERROR"},
};

// Whether the folder of icon themes holds the named icon in hicolor, at any size.
bool holdsIcon(const QString& iconsDir, const QString& name)
{
    const QDir hicolor(iconsDir + QStringLiteral("/hicolor"));
    const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(sizes.cbegin(), sizes.cend(), [&](const QString& size) {
        return QFileInfo::exists(
            hicolor.filePath(size + QStringLiteral("/apps/") + name + QStringLiteral(".png")));
    });
}

// QImages of different formats compare unequal even when their colours match, so both sides of the
// comparison are converted.
QImage comparable(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

ProgramThemeIcon::ProgramThemeIcon(const QString& programDir)
{
    const QString ownIcons = QDir::cleanPath(programDir + QStringLiteral("/../share/icons"));
    for (const auto& icon : themeIcons) {
        const QString name = QString::fromLatin1(icon.name);
        const bool besideProgram = holdsIcon(ownIcons, name);
        if (!besideProgram && !QIcon::hasThemeIcon(name))
            continue;
        // The install puts them all in one place.
        if (besideProgram)
            m_themePath = ownIcons;
        ThemeIcon known{name, {}};
        const QIcon picture = LoadIconA(QString::fromLatin1(icon.resource));
        for (const QSize& size : picture.availableSizes())
            known.images << comparable(picture.pixmap(size).toImage());
        m_icons << known;
    }
}

QString ProgramThemeIcon::nameFor(const QIcon& picture) const
{
    for (const ThemeIcon& icon : m_icons) {
        const bool same =
            std::all_of(icon.images.cbegin(), icon.images.cend(), [&](const QImage& image) {
                return comparable(picture.pixmap(image.size()).toImage()) == image;
            });
        if (same && !icon.images.isEmpty())
            return icon.name;
    }
    return {};
}

} // namespace nuv
