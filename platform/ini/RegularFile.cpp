// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

// Opens a path once, then checks and reads through that one descriptor, so a rename in between
// cannot change which file is judged. Each outcome comes back in a RegularFile: a fault ends the
// work early with contents left empty, and only a complete read fills them. The Descriptor's
// destructor closes the file on every return path. The text functions turn the fault, type and
// errno into words.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

RegularFile unreadable(int error)
{
    RegularFile file;
    file.fault = FileFault::Unreadable;
    file.error = error;
    return file;
}

// What stands at path when the open failed: a link (where none is allowed) or nothing.
RegularFile openFailed(const QByteArray& path, int error)
{
    // ENOTDIR means that a parent in the path is no directory. A followed link whose target is
    // gone gives ENOENT, so it counts as Missing too.
    if (error == ENOENT || error == ENOTDIR) {
        RegularFile file;
        file.fault = FileFault::Missing;
        return file;
    }
    struct stat entry;
    // ELOOP can also come from links looping among the parent directories, so lstat confirms that
    // the last name itself is a link.
    if (error == ELOOP && ::lstat(path.constData(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        RegularFile file;
        file.fault = FileFault::Link;
        file.type = S_IFLNK;
        return file;
    }
    return unreadable(error);
}

} // namespace

RegularFile readRegularFile(const QString& path, bool followLinks, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW concerns the last name only: links among the parent directories are followed
    // either way.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    const Descriptor fd(::open(native.constData(), flags));
    if (fd.get() < 0)
        return openFailed(native, errno);
    struct stat status;
    // errno is copied into the result before the descriptor's close could change it.
    if (::fstat(fd.get(), &status) != 0)
        return unreadable(errno);
    RegularFile file;
    // Set ahead of the checks, so that a file refused as NotRegular or TooLarge still carries
    // them.
    file.type = status.st_mode & S_IFMT;
    file.owner = status.st_uid;
    file.mode = status.st_mode & 07777;
    if (!S_ISREG(status.st_mode)) {
        file.fault = FileFault::NotRegular;
        return file;
    }
    if (status.st_size > maxBytes) {
        file.fault = FileFault::TooLarge;
        return file;
    }
    // Room for the size fstat gave and one byte more, which tells a file that grew since;
    // such a file gets more room, up to one byte past the bound.
    QByteArray contents(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // Full means the file may have grown. With 10 bytes at fstat and a bound of 15, the buffer
        // starts at 11; an 11th byte enlarges it to min(22, 16) = 16, and a 16th ends the loop as
        // too large.
        if (filled == contents.size()) {
            if (filled > maxBytes)
                break;
            contents.resize(qsizetype(std::min(qint64(filled) * 2, maxBytes + 1)));
        }
        const ssize_t got =
            ::read(fd.get(), contents.data() + filled, size_t(contents.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(errno);
        // Only a read of 0 marks the end; a short read just goes round again.
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes) {
        file.fault = FileFault::TooLarge;
        return file;
    }
    contents.truncate(filled);
    file.contents = std::move(contents);
    return file;
}

QString fileTypeName(mode_t type)
{
    switch (type & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("a folder");
    case S_IFIFO:
        return QStringLiteral("a named pipe (FIFO)");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("a device");
    case S_IFSOCK:
        return QStringLiteral("a socket");
    case S_IFLNK:
        return QStringLiteral("a symbolic link");
    default:
        return QStringLiteral("not a regular file");
    }
}

QString fileFaultText(const RegularFile& file)
{
    switch (file.fault) {
    case FileFault::None:
        return {};
    case FileFault::Missing:
        return QStringLiteral("does not exist");
    case FileFault::Link:
        return QStringLiteral("is a symbolic link, not a regular file");
    case FileFault::NotRegular:
        return QStringLiteral("is %1, not a regular file").arg(fileTypeName(file.type));
    case FileFault::Unreadable:
        return QStringLiteral("cannot be read: %1").arg(errorText(file.error));
    case FileFault::TooLarge:
        return QStringLiteral("is too large");
    }
    return {};
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace nuv
