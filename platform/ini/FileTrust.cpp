// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/FileTrust.h"

#include <QFile>
#include <QFileInfo>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {

namespace {

// The group of the user's own name with no one else in it, as user private groups are.
bool isPrivateGroup(gid_t gid)
{
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_gid != gid)
        return false;
    // Held as a QByteArray so that the comparisons below match text; two plain char pointers would
    // compare addresses.
    const QByteArray userName = user->pw_name;
    const group* entry = ::getgrgid(gid);
    if (entry == nullptr || userName != entry->gr_name)
        return false;
    // An empty member list passes, and so does one that names only the user.
    for (char** member = entry->gr_mem; *member != nullptr; ++member)
        if (userName != *member)
            return false;
    return true;
}

bool trustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

bool othersMayWrite(const struct stat& status)
{
    // Mode 0664 counts only when the group is not private, 0666 always; the account lookups run
    // only for a group-writable entry.
    return (status.st_mode & S_IWOTH) != 0 ||
           ((status.st_mode & S_IWGRP) != 0 && !isPrivateGroup(status.st_gid));
}

// Whether others could rename or remove the entry of a file owned by fileOwner in folder.
bool folderOpenToOthers(const QString& folder, uid_t fileOwner)
{
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    // Comes before the sticky bit, which does not restrain the folder's own owner.
    if (!trustedOwner(status.st_uid))
        return true;
    const bool sticky = (status.st_mode & S_ISVTX) != 0;
    // In a folder of root's with mode 1777, the user's own file gives false, but one owned by root
    // gives true.
    return othersMayWrite(status) && !(sticky && fileOwner == ::geteuid());
}

QString openFolderReason(const QString& path, const QString& folder)
{
    return QStringLiteral("Other users can replace %1: its folder %2 is open to them.")
        .arg(path, folder);
}

} // namespace

std::optional<QString> whyOthersCanChange(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat entry;
    // Not followed if it is a link: renaming or removing a link in a sticky folder depends on the
    // link's owner, not its target's.
    if (::lstat(native.constData(), &entry) != 0)
        return std::nullopt;
    const QFileInfo info(path);
    if (folderOpenToOthers(info.absolutePath(), entry.st_uid))
        return openFolderReason(path, info.absolutePath());

    struct stat file;
    // Follows links, so owner and mode are those of the file itself; a dangling link ends here
    // with nullopt.
    if (::stat(native.constData(), &file) != 0)
        return std::nullopt;
    if (!trustedOwner(file.st_uid))
        return QStringLiteral("%1 belongs to another user.").arg(path);
    if (othersMayWrite(file))
        return QStringLiteral("Other users can change %1.").arg(path);
    // The target can also be replaced in its own folder, so that folder is checked with the
    // target's owner.
    if (S_ISLNK(entry.st_mode)) {
        const QFileInfo target(info.canonicalFilePath());
        if (folderOpenToOthers(target.absolutePath(), file.st_uid))
            return openFolderReason(target.absoluteFilePath(), target.absolutePath());
    }
    return std::nullopt;
}

} // namespace nuv
