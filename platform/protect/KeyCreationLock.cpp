// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/protect/KeyCreationLock.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nuv {

KeyCreationLock::KeyCreationLock(const QString& path)
{
    // O_CLOEXEC matters for the lock: a program started meanwhile would otherwise inherit the
    // descriptor and could keep the lock held after this object closes its own.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
    if (m_fd < 0)
        return;
    int locked;
    // A signal can interrupt the wait for another holder; only then is it begun again.
    do
        locked = ::flock(m_fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(m_fd);
        // Keeps the destructor from closing this number a second time.
        m_fd = -1;
    }
}

KeyCreationLock::~KeyCreationLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing releases the lock
}

QString KeyCreationLock::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/nuv-seal-key.lock");
}

} // namespace nuv
