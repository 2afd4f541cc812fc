// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsPath.h"

#include "platform/ini/AtomicReplace.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

const QString fileName = QStringLiteral("pop3c.ini");

QString absoluteOrEmpty(const QString& path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QString homeDirectory(const QProcessEnvironment& environment)
{
    QString home = absoluteOrEmpty(environment.value(QStringLiteral("HOME")));
    if (!home.isEmpty())
        return home;
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QStringLiteral("/");
}

QString dataHome(const QProcessEnvironment& environment)
{
    const QString data = absoluteOrEmpty(environment.value(QStringLiteral("XDG_DATA_HOME")));
    return data.isEmpty() ? homeDirectory(environment) + QStringLiteral("/.local/share") : data;
}

// Installed programs sit in the bin folder of their prefix; a build tree or a folder that
// someone unpacked a program into does not call itself bin.
bool isInstalled(const QString& programDir)
{
    return QFileInfo(programDir).fileName() == QLatin1String("bin");
}

bool isOwnFile(const QString& path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid();
}

// Makes the folder and those above it that are missing, each readable by its owner only;
// the reason when that fails.
std::optional<QString> makePrivateFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir())
        return std::nullopt;
    if (folder.exists() || folder.isSymLink())
        return QStringLiteral("%1 is not a folder").arg(path);
    if (const QString parent = folder.path(); parent != path)
        if (std::optional<QString> why = makePrivateFolder(parent))
            return why;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make %1: %2").arg(path, errorText(errno));
    return std::nullopt;
}

// The settings folder of Nuv's own: made where missing, and closed to others where it is the
// user's and open to them.
std::optional<QString> makeSettingsFolder(const QString& path)
{
    if (std::optional<QString> why = makePrivateFolder(path))
        return why;
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700);
    return std::nullopt;
}

// Moves the file, also to another file system; the reason when it stays where it was.
std::optional<QString> moveFile(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    if (errno != EXDEV)
        return errorText(errno);
    // Checked on what was opened: the name was looked at before, and may have changed since.
    const RegularFile source = readRegularFile(from, false, IniFile::LongestFile);
    if (source.fault != FileFault::None)
        return QStringLiteral("it ") + fileFaultText(source);
    if (!replaceFileContents(to, source.contents, 0600))
        return QStringLiteral("cannot write %1: %2").arg(to, errorText(errno));
    if (::unlink(QFile::encodeName(from).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(to).constData());
        return errorText(error);
    }
    return std::nullopt;
}

// The earlier package's launcher ran a copy of the program from this folder, with a stamp
// of the program it copied beside it. Once its settings are gone from there, so is the copy.
std::optional<QString> removeEarlierProgramCopy(const QString& copyDir)
{
    const QDir dir(copyDir);
    const QString stamp = dir.filePath(QStringLiteral("installed-from"));
    if (!isOwnFile(stamp) || QFileInfo::exists(dir.filePath(fileName)))
        return std::nullopt;
    const QString copy = dir.filePath(QStringLiteral("nuv"));
    const bool removed = isOwnFile(copy) && QFile::remove(copy);
    QFile::remove(stamp);
    QDir().rmdir(copyDir);
    if (!removed)
        return std::nullopt;
    return QStringLiteral("removed the copy of the program that the earlier package ran, %1")
        .arg(copy);
}

} // namespace

QString programDirectory()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QString configHome(const QProcessEnvironment& environment)
{
    const QString config = absoluteOrEmpty(environment.value(QStringLiteral("XDG_CONFIG_HOME")));
    return config.isEmpty() ? homeDirectory(environment) + QStringLiteral("/.config") : config;
}

SettingsLocation locateSettings(const QString& programDir, const QProcessEnvironment& environment)
{
    const QString beside = QDir(programDir).filePath(fileName);
    if (!isInstalled(programDir) || QFileInfo::exists(beside))
        return {beside, {}};

    const QString folder = configHome(environment) + QStringLiteral("/nuv");
    SettingsLocation location{folder + QLatin1Char('/') + fileName, {}};
    const std::optional<QString> folderProblem = makeSettingsFolder(folder);
    const QString copyDir = dataHome(environment) + QStringLiteral("/nuv/program");
    if (!QFileInfo::exists(location.path)) {
        const QStringList earlier = {
            copyDir + QLatin1Char('/') + fileName,
            QDir::cleanPath(programDir + QStringLiteral("/../lib/nuv/") + fileName),
        };
        for (const QString& old : earlier) {
            if (!isOwnFile(old))
                continue;
            std::optional<QString> why = folderProblem;
            if (!why)
                why = moveFile(old, location.path);
            if (!why) {
                location.notes
                    << QStringLiteral("moved your settings from %1 to %2").arg(old, location.path);
            } else if (!QFileInfo::exists(location.path)) {
                location.notes << QStringLiteral("could not move your settings from %1 to %2: "
                                                 "%3; using %1")
                                      .arg(old, location.path, *why);
                location.path = old;
            }
            break;
        }
    }
    if (folderProblem && location.notes.isEmpty())
        location.notes << QStringLiteral("your settings cannot be saved: ") + *folderProblem;
    if (const std::optional<QString> removed = removeEarlierProgramCopy(copyDir))
        location.notes << *removed;
    return location;
}

QString canonicalSettingsFilePath(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists())
        return file.canonicalFilePath();
    const QString directory = QFileInfo(file.path()).canonicalFilePath();
    return QDir(directory.isEmpty() ? file.absolutePath() : directory).filePath(file.fileName());
}

} // namespace nuv
