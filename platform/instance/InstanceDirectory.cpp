// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/InstanceDirectory.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

// Not followed through a link: in a shared directory such as /tmp anyone can plant one.
bool isPrivateDirectory(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

InstanceDirectory instanceDirectory(const QString& runtimeDirectory,
                                    const QString& temporaryDirectory)
{
    InstanceDirectory result;
    if (!runtimeDirectory.isEmpty()) {
        if (QDir::isAbsolutePath(runtimeDirectory) && isPrivateDirectory(runtimeDirectory)) {
            result.path = runtimeDirectory;
            return result;
        }
        result.problem = QStringLiteral("XDG_RUNTIME_DIR (%1) is not a directory of yours that "
                                        "only you can reach")
                             .arg(runtimeDirectory);
    }
    const QString own =
        QDir(temporaryDirectory).filePath(QStringLiteral("nuv-%1").arg(::geteuid()));
    // An existing one is taken only when it passes the same check as a made one.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateDirectory(own)) {
        result.path = own;
        if (!result.problem.isEmpty())
            result.problem += QStringLiteral("; using %1").arg(own);
        return result;
    }
    const QString none =
        QStringLiteral("%1 is not a directory of yours that only you can reach either, so a "
                       "second start cannot reach this one")
            .arg(own);
    result.problem = result.problem.isEmpty() ? none : result.problem + QStringLiteral("; ") + none;
    return result;
}

} // namespace nuv
