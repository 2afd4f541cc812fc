// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv {

// Held while a new sealing key is made and stored. Two programs of one user that found no
// key at the same moment would otherwise each store one, and the key stored last would
// leave the other's sealed values unreadable. The lock is an advisory lock on a file in
// the user's runtime directory, which every program of that user's session shares. A lock
// that cannot be had is not waited for: making the key then goes on without it.
class KeyCreationLock
{
public:
    explicit KeyCreationLock(const QString& path = defaultPath());
    ~KeyCreationLock();
    KeyCreationLock(const KeyCreationLock&) = delete;
    KeyCreationLock& operator=(const KeyCreationLock&) = delete;

    static QString defaultPath();

private:
    int m_fd = -1;
};

} // namespace nuv
