// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/protect/PasswordSealer.h"

#include "platform/core/FrameworkError.h"
#include "platform/protect/KeyCreationLock.h"
#include "platform/protect/KeyFileStore.h"
#include "platform/protect/SecretServiceKeyStore.h"

#include <QByteArray>
#include <cstring>
#include <sodium.h>
#include <string>

namespace nuv {

namespace {

constexpr std::size_t NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int Base64Variant = sodium_base64_VARIANT_ORIGINAL;
// Key data is handed to libsodium as a bare pointer without a length, so a differing size must
// stop the build.
static_assert(SealKey::Size == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// The prefix is bound into the ciphertext, so a value cannot be passed off as another
// version of the form.
const unsigned char* associatedData()
{
    return reinterpret_cast<const unsigned char*>(PasswordSealer::SealedPrefix);
}
// Counts the prefix without its terminating zero. Sealing and opening must pass the same bytes, or
// the tag does not match.
constexpr std::size_t AssociatedDataSize =
    std::char_traits<char>::length(PasswordSealer::SealedPrefix);

// Plain text of a password leaves no copy behind in memory that is freed.
class WipedBytes : public QByteArray
{
public:
    using QByteArray::QByteArray;
    // Takes over the buffer of a fresh array, such as the result of toUtf8(), without a copy.
    explicit WipedBytes(QByteArray&& bytes) : QByteArray(std::move(bytes)) {}
    // A plain memset just before the memory is freed could be optimized away; sodium_memzero is
    // not.
    ~WipedBytes() { sodium_memzero(data(), size()); }
};

std::optional<QByteArray> decodeBase64(const QString& text)
{
    const QByteArray encoded = text.toLatin1();
    // Base64 turns four characters into three bytes at most, so the encoded length is always room
    // enough.
    QByteArray decoded(encoded.size(), Qt::Uninitialized);
    std::size_t decodedSize = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium reports success even when it stops at a character it cannot
    // decode. Comparing the pointer with the end of the input is what rejects trailing characters.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          encoded.constData(), encoded.size(), nullptr, &decodedSize, &end,
                          Base64Variant) != 0 ||
        end != encoded.constData() + encoded.size())
        return std::nullopt;
    decoded.truncate(static_cast<qsizetype>(decodedSize));
    return decoded;
}

// Expects the nonce, then the ciphertext with its tag. The caller must have checked that sealed
// holds at least NonceSize + TagSize bytes, since the unsigned subtractions below would wrap on
// less. With a 24-byte nonce and a 16-byte tag, 50 sealed bytes leave 26 of ciphertext and 10 of
// plain text.
std::optional<QString> openWith(const SealKey& key, const QByteArray& sealed)
{
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const auto* ciphertext = nonce + NonceSize;
    const std::size_t ciphertextSize = static_cast<std::size_t>(sealed.size()) - NonceSize;
    WipedBytes plain(static_cast<qsizetype>(ciphertextSize - TagSize), Qt::Uninitialized);
    // Fails when the tag does not match, as with another key or changed bytes, so no partly
    // decrypted text is returned.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), nullptr, nullptr, ciphertext,
            ciphertextSize, associatedData(), AssociatedDataSize, nonce, key.data()) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace

PasswordSealer::PasswordSealer(std::vector<std::unique_ptr<KeyStore>> stores)
    : m_stores(std::move(stores))
{}

PasswordSealer PasswordSealer::forCurrentUser()
{
    return PasswordSealer(currentUserKeyStores());
}

std::vector<std::unique_ptr<KeyStore>> currentUserKeyStores()
{
    std::vector<std::unique_ptr<KeyStore>> stores;
    // The order is the order of preference: the first store that has a key, or accepts a new one,
    // is used for sealing, and the key file is the fallback.
    stores.push_back(std::make_unique<SecretServiceKeyStore>());
    stores.push_back(std::make_unique<KeyFileStore>(KeyFileStore::userDirectory()));
    return stores;
}

QString PasswordSealer::lastRefusal() const
{
    return m_refusals.join(QLatin1Char('\n'));
}

std::optional<SealKey> PasswordSealer::loadedKey(KeyStore& store)
{
    // The refusal describes the store's last call, so it is picked up straight after loading,
    // whether or not a key came back.
    std::optional<SealKey> key = store.loadKey();
    noteRefusal(store);
    return key;
}

// Sealing asks a store twice when it finds no key; its refusal is told once.
void PasswordSealer::noteRefusal(const KeyStore& store)
{
    const QString refusal = store.refusal();
    if (!refusal.isEmpty() && !m_refusals.contains(refusal))
        m_refusals.append(refusal);
}

std::optional<SealKey> PasswordSealer::storedKey()
{
    for (const auto& store : m_stores)
        if (std::optional<SealKey> key = loadedKey(*store))
            return key;
    return std::nullopt;
}

std::optional<SealKey> PasswordSealer::newStoredKey()
{
    // The same key is offered to one store after another until one keeps it. It is returned only
    // once stored, as a value sealed with an unsaved key could not be opened later.
    SealKey created = SealKey::random();
    for (const auto& store : m_stores) {
        if (store->storeKey(created))
            return created;
        noteRefusal(*store);
    }
    return std::nullopt;
}

QString PasswordSealer::seal(const QString& password)
{
    m_refusals.clear();
    std::optional<SealKey> key = storedKey();
    if (!key) {
        // Held to the end of this block, so it covers both the second look and the storing. The
        // usual case, a key already there, takes no lock.
        const KeyCreationLock lock;
        // Another program may have made the key while this one waited for the lock.
        key = storedKey();
        if (!key)
            key = newStoredKey();
    }
    if (!key)
        throw FrameworkError(
            m_refusals.isEmpty()
                ? QStringLiteral("No place could keep the key that protects the password")
                : lastRefusal());

    const WipedBytes plain(password.toUtf8());
    // An 8-byte password takes 24 + 8 + 16 = 48 bytes, which become 64 Base64 characters after the
    // prefix.
    QByteArray sealed(static_cast<qsizetype>(NonceSize + plain.size() + TagSize),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call keeps one key usable for many passwords, and makes the same
    // password seal to a different text each time.
    randombytes_buf(nonce, NonceSize);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + NonceSize, nullptr, reinterpret_cast<const unsigned char*>(plain.constData()),
        static_cast<std::size_t>(plain.size()), associatedData(), AssociatedDataSize, nullptr,
        nonce, key->data());
    return QLatin1String(SealedPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> PasswordSealer::unseal(const QString& text)
{
    // Cleared before the prefix is checked, so that lastRefusal() tells nothing of an earlier
    // call.
    m_refusals.clear();
    if (!isSealedText(text))
        return std::nullopt;
    const std::optional<QByteArray> sealed =
        decodeBase64(text.mid(qsizetype(std::strlen(SealedPrefix))));
    // Exactly NonceSize + TagSize is allowed: that is an empty password.
    if (!sealed || static_cast<std::size_t>(sealed->size()) < NonceSize + TagSize)
        return std::nullopt;
    // Unlike sealing, this does not stop at the first key found. The value may have been sealed
    // with a key from a later store, so a key that fails to open it only moves the search on.
    for (const auto& store : m_stores) {
        const std::optional<SealKey> key = loadedKey(*store);
        if (!key)
            continue;
        if (std::optional<QString> password = openWith(*key, *sealed))
            return password;
    }
    return std::nullopt;
}

// Looks at the prefix alone; a text that passes may still fail to unseal.
bool isSealedText(const QString& text)
{
    return text.startsWith(QLatin1String(PasswordSealer::SealedPrefix));
}

QString sealPassword(const QString& password)
{
    return PasswordSealer::forCurrentUser().seal(password);
}

std::optional<QString> unsealPassword(const QString& text)
{
    // The sealer lives for this call only, and its refusals go with it. A caller that wants
    // lastRefusal() needs a PasswordSealer of its own.
    return PasswordSealer::forCurrentUser().unseal(text);
}

} // namespace nuv
