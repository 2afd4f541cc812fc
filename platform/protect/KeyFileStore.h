// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/protect/KeyStore.h"

#include <QString>

namespace nuv {

// The key as a file "seal.key" of its 32 bytes, readable by its owner only, in a directory
// that is created readable by its owner only. Replaced atomically when stored.
//
// Only a private key file is used: a regular file of this user in a directory of this user.
// Where others have access to either, it is narrowed to the owner (file 0600, directory 0700)
// before use; a file or directory of another user, a key file that is not a regular file
// (a symbolic link, a pipe, a directory) or one that cannot be narrowed is neither read nor
// replaced, and refusal() says why.
class KeyFileStore : public KeyStore
{
public:
    explicit KeyFileStore(const QString& directory);

    // The user's data directory for Nuv (normally ~/.local/share/nuv).
    static QString userDirectory();

    QString filePath() const;
    std::optional<SealKey> loadKey() override;
    bool storeKey(const SealKey& key) override;
    QString refusal() const override;

private:
    QString m_directory;
    QString m_refusal;
};

} // namespace nuv
