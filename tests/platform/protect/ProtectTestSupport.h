// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/protect/KeyFileStore.h"
#include "platform/protect/PasswordSealer.h"

#include <QFile>
#include <QString>
#include <memory>
#include <sys/stat.h>
#include <vector>

// Builds password sealers for tests, over stores or over one key-file directory, and reads file
// permissions. The sealer takes over the stores in argument order.
template <typename... Stores> nuv::PasswordSealer sealerOver(std::unique_ptr<Stores>... stores)
{
    std::vector<std::unique_ptr<nuv::KeyStore>> list;
    (list.push_back(std::move(stores)), ...);
    return nuv::PasswordSealer(std::move(list));
}

inline nuv::PasswordSealer keyFileSealer(const QString& directory)
{
    return sealerOver(std::make_unique<nuv::KeyFileStore>(directory));
}

// Gives 0 when stat fails, so a missing file never matches a nonzero mode such as 0600.
inline mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
