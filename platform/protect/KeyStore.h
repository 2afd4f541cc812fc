#pragma once

#include "platform/protect/SealKey.h"

#include <optional>

namespace nuv {

// A place that keeps the current user's sealing key.
class KeyStore
{
public:
    virtual ~KeyStore() = default;

    // The key kept here; nullopt when there is none or the place cannot be reached.
    virtual std::optional<SealKey> loadKey() = 0;
    // Keeps key here; false when the place refuses it or cannot be reached.
    virtual bool storeKey(const SealKey& key) = 0;
};

} // namespace nuv
