// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/AtomicReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

constexpr qsizetype RandomPartLength = 6;
constexpr char NameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray temporaryPrefix(const QFileInfo& info)
{
    return "." + QFile::encodeName(info.fileName()) + ".";
}

QByteArray randomTemporaryPath(const QByteArray& directory, const QByteArray& prefix)
{
    QByteArray path = directory + "/" + prefix;
    for (qsizetype i = 0; i < RandomPartLength; ++i)
        path += NameCharacters[QRandomGenerator::system()->bounded(int(sizeof NameCharacters - 1))];
    return path;
}

bool isTemporaryName(const QByteArray& name, const QByteArray& prefix)
{
    if (name.size() != prefix.size() + RandomPartLength || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!QByteArrayView(NameCharacters).contains(name[i]))
            return false;
    return true;
}

bool writeAll(int fd, QByteArrayView contents)
{
    const char* data = contents.data();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool fill(int fd, QByteArrayView contents, mode_t mode)
{
    return writeAll(fd, contents) && ::fchmod(fd, mode & 07777) == 0 && ::fsync(fd) == 0;
}

// The rename is durable only once the directory entry itself has reached the disk. The new
// file is already in place when this runs, so a failure here does not undo the write.
void syncDirectory(const QByteArray& directory)
{
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file, locked by this process from the moment it exists, so that a start-up
// clean-up never takes it for one left behind.
struct Temporary
{
    int fd = -1;
    QByteArray path; // empty while the file has no name
};

// The data in a file without a name, which vanishes with the process that writes it; named
// only once complete. False when the file system or /proc cannot do that.
bool writeUnnamed(Temporary& temporary, const QByteArray& directory, const QByteArray& prefix,
                  QByteArrayView contents, mode_t mode)
{
    temporary.fd = ::open(directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (temporary.fd < 0)
        return false;
    if (::flock(temporary.fd, LOCK_EX) != 0 || !fill(temporary.fd, contents, mode))
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = randomTemporaryPath(directory, prefix);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            temporary.path = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool writeNamed(Temporary& temporary, const QByteArray& directory, const QByteArray& prefix,
                QByteArrayView contents, mode_t mode)
{
    QByteArray path = directory + "/" + prefix + QByteArray(RandomPartLength, 'X');
    temporary.fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (temporary.fd < 0)
        return false;
    temporary.path = path;
    return ::flock(temporary.fd, LOCK_EX) == 0 && fill(temporary.fd, contents, mode);
}

// Keeps errno as the failed step left it, for the caller to tell.
void discard(Temporary& temporary)
{
    const int error = errno;
    if (!temporary.path.isEmpty())
        ::unlink(temporary.path.constData());
    if (temporary.fd >= 0)
        ::close(temporary.fd);
    temporary = {};
    errno = error;
}

} // namespace

bool replaceFileContents(const QString& path, QByteArrayView contents, mode_t mode)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray directory = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = temporaryPrefix(info);

    Temporary temporary;
    if (!writeUnnamed(temporary, directory, prefix, contents, mode)) {
        discard(temporary);
        // A full disk or a read-only one fails the same way without a name; what the second
        // try says is what the caller tells.
        if (!writeNamed(temporary, directory, prefix, contents, mode)) {
            discard(temporary);
            return false;
        }
    }
    if (::rename(temporary.path.constData(), target.constData()) != 0) {
        discard(temporary);
        return false;
    }
    // Closing releases the lock, which now covers the file in place.
    ::close(temporary.fd);
    syncDirectory(directory);
    return true;
}

QString writeErrorAdvice(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Free some space on its disk, then try again.");
    case EROFS:
        return QStringLiteral("Its file system is read-only: make it writable, or move Nuv to a "
                              "folder you can write, then try again.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Give yourself write access to its folder, then try again.");
    default:
        return QStringLiteral("Check the disk and the folder, then try again.");
    }
}

void removeLeftoverReplacements(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray prefix = temporaryPrefix(info);
    const QDir directory(info.absolutePath());
    const QStringList candidates =
        directory.entryList({QFile::decodeName(prefix) + QStringLiteral("*")},
                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& candidate : candidates) {
        const QByteArray name = QFile::encodeName(candidate);
        if (!isTemporaryName(name, prefix))
            continue;
        const QByteArray file = QFile::encodeName(directory.absolutePath()) + "/" + name;
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        // Only this user's own files, and none that a living writer holds.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(file.constData());
        ::close(fd);
    }
}

} // namespace nuv
