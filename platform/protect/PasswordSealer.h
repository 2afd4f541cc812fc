// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/protect/KeyStore.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace nuv {

// Seals a password for the current user with libsodium's authenticated encryption
// (XChaCha20-Poly1305, a fresh random nonce each time) under a random 256-bit key per user.
//
// The text form is SealedPrefix followed by base64 of nonce and ciphertext; it never equals
// ".not_saved" and a reader tells it from a plain value by the prefix.
//
// Where the key lives: the stores are asked in order. Sealing uses the key of the first store
// that holds one; when none does, a new key goes to the first store that takes it, made by
// one program of the user at a time (KeyCreationLock). Unsealing tries the key of every
// store that holds one and never makes a key, so a value sealed while one store was out of
// reach still unseals when both can be reached again.
class PasswordSealer
{
public:
    static constexpr const char* SealedPrefix = "nuv-sealed:1:";

    explicit PasswordSealer(std::vector<std::unique_ptr<KeyStore>> stores);

    // The keyring through the Secret Service, then the key file in the user's data directory.
    static PasswordSealer forCurrentUser();

    // Raises FrameworkError when no store keeps a key; its message is the refusal when a store
    // was there but refused (a key file that others can read).
    QString seal(const QString& password);
    // nullopt when text is not sealed, is damaged, or was sealed under a key no store holds.
    std::optional<QString> unseal(const QString& text);

    // Why the last seal or unseal did not use a store that was there, for the user: a line
    // for each store refused; empty when none was.
    QString lastRefusal() const;

private:
    std::optional<SealKey> loadedKey(KeyStore& store);
    void noteRefusal(const KeyStore& store);
    std::optional<SealKey> storedKey();
    std::optional<SealKey> newStoredKey();

    std::vector<std::unique_ptr<KeyStore>> m_stores;
    QStringList m_refusals;
};

bool isSealedText(const QString& text);

// The keyring through the Secret Service, then the key file in the user's data directory.
std::vector<std::unique_ptr<KeyStore>> currentUserKeyStores();

// PasswordSealer::forCurrentUser(), one use each.
QString sealPassword(const QString& password);
std::optional<QString> unsealPassword(const QString& text);

} // namespace nuv
