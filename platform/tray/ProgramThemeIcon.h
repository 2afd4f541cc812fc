// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

namespace nuv {

// The program's icons as an icon theme holds them (installed in hicolor as "nuv", and the
// failed check's icon as "nuv-error"), for a tray host to draw at its own size in place of
// the picture that each stands for: the MAINICON resource, which is also the tray's normal
// picture, and ICONERROR. They are looked for in the icon themes of the program's install
// (<prefix>/share/icons beside <prefix>/bin), which the host is then told of, and in the
// desktop's own icon theme.
class ProgramThemeIcon
{
public:
    explicit ProgramThemeIcon(const QString& programDir);

    // The theme icon's name when the picture is one of those icons and a theme holds it;
    // empty otherwise, when the host has only the picture to draw.
    QString nameFor(const QIcon& picture) const;
    // The folder of icon themes, beside the program, that holds them; empty when that is the
    // desktop's own.
    QString themePath() const { return m_themePath; }

private:
    struct ThemeIcon
    {
        QString name;
        QList<QImage> images;
    };

    QString m_themePath;
    QList<ThemeIcon> m_icons;
};

} // namespace nuv
