// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/HeaderCache.h"

#include <QSet>

namespace nuv::pop3 {

QByteArray HeaderCache::key(const QByteArray& uniqueId, qint64 size)
{
    return uniqueId + ' ' + QByteArray::number(size);
}

void HeaderCache::useFor(const QString& server, const QString& user)
{
    if (server == m_server && user == m_user)
        return;
    m_entries.clear();
    m_server = server;
    m_user = user;
}

const HeaderCache::Entry* HeaderCache::find(const QByteArray& uniqueId, qint64 size) const
{
    if (uniqueId.isEmpty() || size < 0)
        return nullptr;
    const auto found = m_entries.constFind(key(uniqueId, size));
    return found == m_entries.cend() ? nullptr : &found.value();
}

void HeaderCache::keep(const QByteArray& uniqueId, qint64 size, Entry entry)
{
    if (!uniqueId.isEmpty() && size >= 0)
        m_entries.insert(key(uniqueId, size), std::move(entry));
}

void HeaderCache::keepOnlyListed(const QList<QByteArray>& ids, const QList<qint64>& sizes)
{
    if (m_entries.isEmpty())
        return;
    QSet<QByteArray> listed;
    listed.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size() && i < sizes.size(); ++i) {
        if (!ids[i].isEmpty() && sizes[i] >= 0)
            listed.insert(key(ids[i], sizes[i]));
    }
    m_entries.removeIf([&](const auto& entry) { return !listed.contains(entry.key()); });
}

} // namespace nuv::pop3
