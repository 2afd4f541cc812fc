#include "platform/protect/KeyFileStore.h"

#include "platform/ini/AtomicReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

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

} // namespace

KeyFileStore::KeyFileStore(const QString& directory) : m_directory(directory) {}

QString KeyFileStore::userDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/nuv");
}

QString KeyFileStore::filePath() const
{
    return m_directory + QStringLiteral("/seal.key");
}

std::optional<SealKey> KeyFileStore::loadKey()
{
    // Read straight into guarded memory, so that the key never passes through a Qt buffer.
    const int fd = ::open(QFile::encodeName(filePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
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
    const bool exactSize = filled == SealKey::Size && ::read(fd, &extra, 1) == 0;
    ::close(fd);
    if (!exactSize)
        return std::nullopt;
    return key;
}

bool KeyFileStore::storeKey(const SealKey& key)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(key.data()), SealKey::Size);
    return makeOwnerOnlyDirectories(m_directory) && replaceFileContents(filePath(), bytes, 0600);
}

} // namespace nuv
