// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/protect/SealKey.h"

#include "platform/core/FrameworkError.h"

#include <new>
#include <sodium.h>
#include <utility>

namespace nuv {

// Keeps a sealing key in one libsodium allocation that passes from owner to owner; the library is
// started before any allocation, and a failed start throws again on every later call.
void ensureSodium()
{
    static const int started = sodium_init();
    if (started < 0)
        throw FrameworkError(QStringLiteral("The cryptography library could not be started"));
}

SealKey::SealKey()
{
    ensureSodium();
    m_bytes = static_cast<unsigned char*>(sodium_malloc(Size));
    if (m_bytes == nullptr)
        throw std::bad_alloc();
    sodium_memzero(m_bytes, Size);
}

SealKey::~SealKey()
{
    sodium_free(m_bytes);
}

// The source is left with null, which sodium_free accepts.
SealKey::SealKey(SealKey&& other) noexcept : m_bytes(std::exchange(other.m_bytes, nullptr)) {}

SealKey& SealKey::operator=(SealKey&& other) noexcept
{
    // The old buffer goes to other, whose destructor wipes and frees it.
    std::swap(m_bytes, other.m_bytes);
    return *this;
}

SealKey SealKey::random()
{
    SealKey key;
    randombytes_buf(key.m_bytes, Size);
    return key;
}

} // namespace nuv
