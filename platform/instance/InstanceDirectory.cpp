// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/InstanceDirectory.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

// Names tried under the temporary directory before the instance gives up on a socket.
constexpr int namesToTry = 100;

// Why the directory at path is not one of the user's own that only they can reach; empty
// when it is. Not followed through a link: in a shared directory such as /tmp anyone can
// plant one.
QString whyNotPrivate(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot be made");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is not a directory");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    if ((info.st_mode & 0777) != 0700)
        return QStringLiteral("has mode %1, not 0700")
            .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

QString nameToTry(int attempt)
{
    const QString own = QStringLiteral("nuv-%1").arg(::geteuid());
    return attempt == 0 ? own : own + u'.' + QString::number(attempt);
}

void addProblem(QString& problem, const QString& more)
{
    problem += (problem.isEmpty() ? QString() : QStringLiteral("; ")) + more;
}

} // namespace

InstanceDirectory instanceDirectory(const QString& runtimeDirectory,
                                    const QString& temporaryDirectory)
{
    InstanceDirectory result;
    if (!runtimeDirectory.isEmpty()) {
        if (QDir::isAbsolutePath(runtimeDirectory) && whyNotPrivate(runtimeDirectory).isEmpty()) {
            result.path = runtimeDirectory;
            return result;
        }
        result.problem = QStringLiteral("XDG_RUNTIME_DIR (%1) is not a directory of yours that "
                                        "only you can reach")
                             .arg(runtimeDirectory);
    }
    // Every start walks the same names and takes the first that is the user's own and private
    // (or that it can make so), so that two starts meet in the same one; one in the way is
    // never used, nor changed.
    QString inTheWay;
    for (int attempt = 0; attempt < namesToTry; ++attempt) {
        const QString candidate = QDir(temporaryDirectory).filePath(nameToTry(attempt));
        ::mkdir(QFile::encodeName(candidate).constData(), 0700);
        const QString why = whyNotPrivate(candidate);
        if (why.isEmpty()) {
            result.path = candidate;
            if (!inTheWay.isEmpty())
                addProblem(result.problem, inTheWay + QStringLiteral("; using %1").arg(candidate));
            else if (!result.problem.isEmpty())
                result.problem += QStringLiteral("; using %1").arg(candidate);
            return result;
        }
        if (inTheWay.isEmpty())
            inTheWay = QStringLiteral("%1 %2, so it is not used").arg(candidate, why);
    }
    addProblem(result.problem,
               inTheWay + QStringLiteral("; no other directory of yours that only you can reach "
                                         "could be made in %1 either, so a second start cannot "
                                         "reach this one")
                              .arg(temporaryDirectory));
    return result;
}

} // namespace nuv
