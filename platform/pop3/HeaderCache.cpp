// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/HeaderCache.h"

namespace nuv::pop3 {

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
    const auto found = m_entries.constFind(uniqueId);
    return found == m_entries.cend() || found->size != size ? nullptr : &found->entry;
}

void HeaderCache::keep(const QByteArray& uniqueId, qint64 size, Entry entry)
{
    if (!uniqueId.isEmpty() && size >= 0)
        m_entries.insert(uniqueId, {std::move(entry), size, m_listing});
}

void HeaderCache::keepOnlyListed(const QList<QByteArray>& ids, const QList<qint64>& sizes)
{
    // What is kept from now on is of the messages listed: room for all at once, so that a
    // first check does not grow the table step by step.
    m_entries.reserve(ids.size());
    if (m_entries.isEmpty())
        return;
    // Stamped rather than collected into a set: no key is built, nothing is allocated.
    ++m_listing;
    for (qsizetype i = 0; i < ids.size() && i < sizes.size(); ++i) {
        const auto found = m_entries.find(ids[i]);
        if (found != m_entries.end() && found->size == sizes[i])
            found->listing = m_listing;
    }
    m_entries.removeIf([this](const auto& kept) { return kept.value().listing != m_listing; });
}

} // namespace nuv::pop3
