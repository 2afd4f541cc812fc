// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Autostart.h"

#include "app/SettingsPath.h"
#include "platform/ini/AtomicReplace.h"
#include "platform/ini/RegularFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>

namespace nuv {

namespace {

// A desktop entry takes a few hundred bytes.
constexpr qint64 longestEntry = qint64{64} * 1024;

} // namespace

// The result's exit code is 2 for wrong words, 1 when a file cannot be read, written or removed,
// and 0 when done. Only a 0 puts its text on standard output.
EarlyExit autostartCommand(const QStringList& words, const QString& programDir,
                           const QProcessEnvironment& environment)
{
    const QString usage = QStringLiteral("usage: nuv --autostart on|off\n");
    // The size is tested first, so words[0] is read only when there is exactly one word; "on off"
    // ends here too.
    if (words.size() != 1 || (words[0] != QLatin1String("on") && words[0] != QLatin1String("off")))
        return {2, {}, usage};
    const QString folder = configHome(environment) + QStringLiteral("/autostart");
    const QString autostart = folder + QStringLiteral("/nuv.desktop");
    if (words[0] == QLatin1String("off")) {
        // A file that is not there counts as removed, so "off" can be given twice and succeeds
        // both times.
        if (QFile::exists(autostart) && !QFile::remove(autostart))
            return {1, {}, QStringLiteral("nuv: cannot remove %1\n").arg(autostart)};
        return {0, QStringLiteral("Nuv will not start when you log in.\n"), {}};
    }

    // The ".." is resolved in the text of the path: /usr/bin gives
    // /usr/share/applications/nuv.desktop.
    const QString entryPath =
        QDir::cleanPath(programDir + QStringLiteral("/../share/applications/nuv.desktop"));
    // Read before anything is written, so a failure here leaves an earlier autostart file as it
    // was.
    const RegularFile entry = readRegularFile(entryPath, true, longestEntry);
    if (entry.fault != FileFault::None)
        return {1,
                {},
                QStringLiteral("nuv: --autostart is for an installed Nuv, and %1 %2\n")
                    .arg(entryPath, fileFaultText(entry))};
    if (!QDir().mkpath(folder) || !replaceFileContents(autostart, entry.contents, 0644))
        return {
            1, {}, QStringLiteral("nuv: cannot write %1: %2\n").arg(autostart, errorText(errno))};
    return {0, QStringLiteral("Nuv will start when you log in: %1\n").arg(autostart), {}};
}

} // namespace nuv
