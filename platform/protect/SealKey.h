// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace nuv {

// Starts libsodium once for the process; raises FrameworkError when it cannot start.
void ensureSodium();

// A 256-bit sealing key in guarded memory, wiped when it is released.
class SealKey
{
public:
    static constexpr std::size_t Size = 32;

    SealKey(); // all zero, to be filled through data()
    ~SealKey();
    SealKey(SealKey&& other) noexcept;
    SealKey& operator=(SealKey&& other) noexcept;
    SealKey(const SealKey&) = delete;
    SealKey& operator=(const SealKey&) = delete;

    static SealKey random();

    unsigned char* data() { return m_bytes; }
    const unsigned char* data() const { return m_bytes; }

private:
    unsigned char* m_bytes;
};

} // namespace nuv
