// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/ErrorList.h"

#include "platform/core/FrameworkError.h"

#include <QStringList>

namespace nuv::pop3 {

// Turns a list of descriptions into error entries, kept in the given order and read back by
// 1-based index.
ErrorList::ErrorList(const QStringList& descriptions)
{
    for (const QString& description : descriptions)
        m_entries.append({description});
}

const ErrorEntry& ErrorList::Item(int i) const
{
    // With no entries every index throws, 1 included.
    if (i < 1 || i > m_entries.size())
        throw FrameworkError(QStringLiteral("Error index %1 is out of range").arg(i));
    return m_entries[i - 1];
}

} // namespace nuv::pop3
