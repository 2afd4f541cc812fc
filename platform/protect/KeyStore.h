// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/protect/SealKey.h"

#include <QString>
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
    // Why the last loadKey or storeKey would not use a place that is there, in words for the
    // user (a key file that others can read, say); empty when it was not refused.
    virtual QString refusal() const { return {}; }
};

} // namespace nuv
