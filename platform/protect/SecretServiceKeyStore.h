// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/protect/KeyStore.h"

#include <QString>
#include <chrono>

namespace nuv {

// The key as an item of the desktop keyring's default collection, reached through the
// Secret Service, under the schema "org.nuv.Nuv.SealKey" with the attribute name=itemName.
// Every call gives up after timeout, so that a keyring that is missing, locked or hung
// cannot stop the program; the caller then falls back to another store. After a call ran
// out of time the keyring is not asked again for RetryAfter. Called on the application's
// thread, a call waits with the event loop turning, so the window and the tray icon still
// answer meanwhile.
class SecretServiceKeyStore : public KeyStore
{
public:
    static constexpr const char* SchemaName = "org.nuv.Nuv.SealKey";
    static constexpr const char* DefaultItemName = "password-seal-key";
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};
    static constexpr std::chrono::minutes RetryAfter{10};

    explicit SecretServiceKeyStore(const QString& itemName = DefaultItemName,
                                   std::chrono::milliseconds timeout = DefaultTimeout);

    std::optional<SealKey> loadKey() override;
    bool storeKey(const SealKey& key) override;

private:
    QByteArray m_itemName;
    std::chrono::milliseconds m_timeout;
};

} // namespace nuv
