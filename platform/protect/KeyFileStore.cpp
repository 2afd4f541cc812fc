// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/protect/KeyFileStore.h"

#include "platform/ini/AtomicReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nuv {

namespace {

constexpr char FileName[] = "seal.key";
constexpr mode_t OthersAccess = S_IRWXG | S_IRWXO;

enum class Fault
{
    None,
    Unreadable, // not a refusal: there is no key to be had, as with a missing file
    Link,
    NotRegular,
    FileOfAnother,
    FileOpenToOthers,
    DirectoryOfAnother,
    DirectoryOpenToOthers,
};

QString refusalText(Fault fault, const QString& directory, const QString& file)
{
    switch (fault) {
    case Fault::None:
    case Fault::Unreadable:
        return {};
    case Fault::Link:
        return QStringLiteral("The key file %1 is a symbolic link and is not used. Put the file "
                              "itself in its place, or remove the link.")
            .arg(file);
    case Fault::NotRegular:
        return QStringLiteral("The key file %1 is not a regular file and is not used. Remove it.")
            .arg(file);
    case Fault::FileOfAnother:
        return QStringLiteral("The key file %1 belongs to another user and is not used. Remove "
                              "it, or make it yours and readable by you only (chmod 600).")
            .arg(file);
    case Fault::FileOpenToOthers:
        return QStringLiteral("The key file %1 can be read or changed by other users and is not "
                              "used. Make it readable by you only (chmod 600).")
            .arg(file);
    case Fault::DirectoryOfAnother:
        return QStringLiteral("The key folder %1 belongs to another user, so its key file is not "
                              "used. Make it yours and open to you only (chmod 700).")
            .arg(directory);
    case Fault::DirectoryOpenToOthers:
        return QStringLiteral("The key folder %1 can be changed by other users, so its key file "
                              "is not used. Make it open to you only (chmod 700).")
            .arg(directory);
    }
    return {};
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool makeOwnerOnlyDirectories(const QString& directory)
{
    const QFileInfo info(directory);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makeOwnerOnlyDirectories(parent))
        return false;
    return ::mkdir(QFile::encodeName(directory).constData(), 0700) == 0 || errno == EEXIST;
}

Fault judgeEntry(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return Fault::Link;
    if (!S_ISREG(status.st_mode))
        return Fault::NotRegular;
    if (status.st_uid != ::geteuid())
        return Fault::FileOfAnother;
    return Fault::None;
}

// The directory, narrowed to its owner when others have any access to it. Closed when it
// cannot be opened, or when it is another user's or stays writable by others (fault says so).
Descriptor openPrivateDirectory(const QString& directory, Fault& fault)
{
    const QByteArray path = QFile::encodeName(directory);
    Descriptor fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (!fd.isOpen())
        // Nothing of it is used, so its owner only tells why.
        fault = ::stat(path.constData(), &status) == 0 && status.st_uid != ::geteuid()
                    ? Fault::DirectoryOfAnother
                    : Fault::Unreadable;
    else if (::fstat(fd.get(), &status) != 0)
        fault = Fault::Unreadable;
    else if (status.st_uid != ::geteuid())
        fault = Fault::DirectoryOfAnother;
    // A failed narrowing matters only where others may write: those who may only look in
    // cannot swap the key file.
    else if ((status.st_mode & OthersAccess) != 0 && ::fchmod(fd.get(), 0700) != 0 &&
             (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        fault = Fault::DirectoryOpenToOthers;
    else
        fault = Fault::None;
    return fault == Fault::None ? std::move(fd) : Descriptor();
}

// What is in the directory under the key file's name, looked at without following a link:
// None for nothing there or a regular file of this user.
Fault judgeNamedEntry(int directory)
{
    struct stat status;
    if (::fstatat(directory, FileName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Fault::None : Fault::Unreadable;
    return judgeEntry(status);
}

// The key file, narrowed to its owner when others have any access to it. The checks are on
// what was opened, never on the name again, so the file cannot be swapped in between; the
// open neither follows a link nor waits for a writer to a pipe.
Descriptor openPrivateKeyFile(int directory, Fault& fault)
{
    Descriptor fd(::openat(directory, FileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen()) {
        // A link, a socket, another user's file: the name tells why; missing or unreadable
        // as a file of this user, there is simply no key.
        fault = judgeNamedEntry(directory);
        if (fault == Fault::None)
            fault = Fault::Unreadable;
        return fd;
    }
    struct stat status;
    fault = ::fstat(fd.get(), &status) == 0 ? judgeEntry(status) : Fault::Unreadable;
    if (fault == Fault::None && (status.st_mode & OthersAccess) != 0 &&
        ::fchmod(fd.get(), 0600) != 0)
        fault = Fault::FileOpenToOthers;
    return fault == Fault::None ? std::move(fd) : Descriptor();
}

// Read straight into guarded memory, so that the key never passes through a Qt buffer.
std::optional<SealKey> readKey(int fd)
{
    SealKey key;
    std::size_t filled = 0;
    ssize_t got = 0;
    while (filled < SealKey::Size &&
           (got = ::read(fd, key.data() + filled, SealKey::Size - filled)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    unsigned char extra = 0;
    if (filled != SealKey::Size || ::read(fd, &extra, 1) != 0)
        return std::nullopt;
    return key;
}

} // namespace

KeyFileStore::KeyFileStore(const QString& directory) : m_directory(directory) {}

QString KeyFileStore::userDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/nuv");
}

QString KeyFileStore::filePath() const
{
    return m_directory + QLatin1Char('/') + QLatin1String(FileName);
}

QString KeyFileStore::refusal() const
{
    return m_refusal;
}

std::optional<SealKey> KeyFileStore::loadKey()
{
    Fault fault = Fault::None;
    const Descriptor directory = openPrivateDirectory(m_directory, fault);
    const Descriptor file =
        directory.isOpen() ? openPrivateKeyFile(directory.get(), fault) : Descriptor();
    m_refusal = refusalText(fault, m_directory, filePath());
    if (!file.isOpen())
        return std::nullopt;
    return readKey(file.get());
}

bool KeyFileStore::storeKey(const SealKey& key)
{
    m_refusal.clear();
    if (!makeOwnerOnlyDirectories(m_directory))
        return false;
    Fault fault = Fault::None;
    const Descriptor directory = openPrivateDirectory(m_directory, fault);
    // The directory is private by now: no one else can change what is under the name.
    if (directory.isOpen())
        fault = judgeNamedEntry(directory.get());
    m_refusal = refusalText(fault, m_directory, filePath());
    if (fault != Fault::None)
        return false;
    const QByteArrayView bytes(reinterpret_cast<const char*>(key.data()), SealKey::Size);
    return replaceFileContents(filePath(), bytes, 0600);
}

} // namespace nuv
