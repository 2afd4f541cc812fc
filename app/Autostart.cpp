// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Autostart.h"

#include "app/SettingsPath.h"
#include "platform/ini/AtomicReplace.h"

#include <QDir>
#include <QFile>

namespace nuv {

EarlyExit autostartCommand(const QStringList& words, const QString& programDir,
                           const QProcessEnvironment& environment)
{
    const QString usage = QStringLiteral("usage: nuv --autostart on|off\n");
    if (words.size() != 1 || (words[0] != QLatin1String("on") && words[0] != QLatin1String("off")))
        return {2, {}, usage};
    const QString folder = configHome(environment) + QStringLiteral("/autostart");
    const QString autostart = folder + QStringLiteral("/nuv.desktop");
    if (words[0] == QLatin1String("off")) {
        if (QFile::exists(autostart) && !QFile::remove(autostart))
            return {1, {}, QStringLiteral("nuv: cannot remove %1\n").arg(autostart)};
        return {0, QStringLiteral("Nuv will not start when you log in.\n"), {}};
    }

    const QString entryPath =
        QDir::cleanPath(programDir + QStringLiteral("/../share/applications/nuv.desktop"));
    QFile entry(entryPath);
    if (!entry.open(QIODevice::ReadOnly))
        return {1,
                {},
                QStringLiteral("nuv: --autostart is for an installed Nuv, and %1 cannot be read: "
                               "%2\n")
                    .arg(entryPath, entry.errorString())};
    if (!QDir().mkpath(folder) || !replaceFileContents(autostart, entry.readAll(), 0644))
        return {1, {}, QStringLiteral("nuv: cannot write %1\n").arg(autostart)};
    return {0, QStringLiteral("Nuv will start when you log in: %1\n").arg(autostart), {}};
}

} // namespace nuv
