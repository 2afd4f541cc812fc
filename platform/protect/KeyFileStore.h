#pragma once

#include "platform/protect/KeyStore.h"

#include <QString>

namespace nuv {

// The key as a file "seal.key" of its 32 bytes, readable by its owner only, in a directory
// that is created readable by its owner only. Replaced atomically when stored.
class KeyFileStore : public KeyStore
{
public:
    explicit KeyFileStore(const QString& directory);

    // The user's data directory for Nuv (normally ~/.local/share/nuv).
    static QString userDirectory();

    QString filePath() const;
    std::optional<SealKey> loadKey() override;
    bool storeKey(const SealKey& key) override;

private:
    QString m_directory;
};

} // namespace nuv
