// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/protect/SecretServiceKeyStore.h"

#include "platform/core/TurningWait.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <libsecret/secret.h>
#include <mutex>
#include <sodium.h>
#include <thread>

namespace nuv {

namespace {

// Keeps the sealing key as base64 text in the desktop keyring through libsecret. Loading and
// storing take the same path: they give up at once while the keyring is marked out of reach, and
// otherwise make the blocking call inside waitTurning, with a CancelAfter that cancels it at the
// timeout. A cancelled call sets outOfReachUntil, which all stores of the process share. A
// missing, damaged or refused item ends as nullopt or false, without a reason.
SecretSchema makeSealKeySchema()
{
    // Zeroed first, because libsecret reads the attributes up to the first entry with a null name.
    SecretSchema schema{};
    schema.name = SecretServiceKeyStore::SchemaName;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

const SecretSchema* sealKeySchema()
{
    static const SecretSchema schema = makeSealKeySchema();
    return &schema;
}

// A keyring that let a call run out of time is most likely waiting on a prompt nobody
// answers; asking it again at once would cost the same wait every time settings are saved.
// Until then every store of this process treats it as out of reach.
std::atomic<std::chrono::steady_clock::rep> outOfReachUntil{0};

bool outOfReach()
{
    return std::chrono::steady_clock::now().time_since_epoch().count() < outOfReachUntil.load();
}

// Call it while the CancelAfter still exists, as its destructor releases the cancellable. Errors
// other than a cancelled call set no mark, so the next call asks the keyring again.
void noteIfOutOfTime(GCancellable* watched)
{
    if (g_cancellable_is_cancelled(watched))
        outOfReachUntil.store((std::chrono::steady_clock::now() + SecretServiceKeyStore::RetryAfter)
                                  .time_since_epoch()
                                  .count());
}

constexpr int Base64Variant = sodium_base64_VARIANT_ORIGINAL;
// 32 key bytes make 44 base64 characters with padding; the closing zero brings the size to 45.
constexpr std::size_t EncodedKeySize = sodium_base64_ENCODED_LEN(SealKey::Size, Base64Variant);

// Cancels the libsecret call it watches once the time is up. The synchronous calls run their
// own loop, so the cancelling comes from a thread of its own.
class CancelAfter
{
public:
    explicit CancelAfter(std::chrono::milliseconds timeout)
        : m_cancellable(g_cancellable_new()), m_thread([this, timeout] {
              std::unique_lock lock(m_mutex);
              // The predicate covers a call that ends before this thread starts to wait: the
              // notification would be missed, and the destructor would sit out the whole timeout.
              if (!m_finished.wait_for(lock, timeout, [this] { return m_done; }))
                  g_cancellable_cancel(m_cancellable);
          })
    {}
    ~CancelAfter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_one();
        // The thread may still be cancelling, so it is joined before the cancellable is released.
        m_thread.join();
        g_object_unref(m_cancellable);
    }
    CancelAfter(const CancelAfter&) = delete;
    CancelAfter& operator=(const CancelAfter&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    // Declared last, so that the mutex, condition and flag exist before the thread that uses them
    // starts.
    std::thread m_thread;
};

} // namespace

SecretServiceKeyStore::SecretServiceKeyStore(const QString& itemName,
                                             std::chrono::milliseconds timeout)
    : m_itemName(itemName.toUtf8()), m_timeout(timeout)
{}

std::optional<SealKey> SecretServiceKeyStore::loadKey()
{
    if (outOfReach())
        return std::nullopt;
    gchar* encoded = waitTurning([this] {
        CancelAfter watchdog(m_timeout);
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(sealKeySchema(), watchdog.cancellable(), &error,
                                                   "name", m_itemName.constData(), nullptr);
        g_clear_error(&error);
        noteIfOutOfTime(watchdog.cancellable());
        return found;
    });
    if (encoded == nullptr)
        return std::nullopt;
    SealKey key;
    std::size_t decodedSize = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_base642bin reports success even when it stops early. The size
    // check refuses a shorter key, say 16 bytes, and the end check refuses text after the key.
    const bool decoded = sodium_base642bin(key.data(), SealKey::Size, encoded, std::strlen(encoded),
                                           nullptr, &decodedSize, &end, Base64Variant) == 0 &&
                         decodedSize == SealKey::Size && *end == '\0';
    secret_password_free(encoded);
    if (!decoded)
        return std::nullopt;
    return key;
}

bool SecretServiceKeyStore::storeKey(const SealKey& key)
{
    if (outOfReach())
        return false;
    char encoded[EncodedKeySize];
    sodium_bin2base64(encoded, sizeof encoded, key.data(), SealKey::Size, Base64Variant);
    const bool stored = waitTurning([this, &encoded] {
        CancelAfter watchdog(m_timeout);
        GError* error = nullptr;
        const gboolean done = secret_password_store_sync(
            sealKeySchema(), SECRET_COLLECTION_DEFAULT, "Nuv password sealing key", encoded,
            watchdog.cancellable(), &error, "name", m_itemName.constData(), nullptr);
        g_clear_error(&error);
        noteIfOutOfTime(watchdog.cancellable());
        return done != FALSE;
    });
    // The text is as secret as the key itself, so it is wiped whether or not the keyring took it.
    sodium_memzero(encoded, sizeof encoded);
    return stored;
}

} // namespace nuv
